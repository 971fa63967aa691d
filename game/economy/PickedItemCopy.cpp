/*
 * Gives the item screens a display copy to work on, so that labels, previews and a chosen stack
 * count do not touch the player's own item. A put screen copies the picked item, binds its widgets
 * to the copy and, at the button, asks countToPut for a valid count. List rows take another path:
 * an item is created by name, copied into the row's icon and given its saved record.
 */
#include "economy/PickedItemCopy.h"

#include "core/ZELUtil.h"
#include "economy/StorePlaceholder.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "economy/AuctionBuyUI.h"
#include "economy/NamedWidgets.h"
#include "ui/GenericListUI.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <engine/world/Physics.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace game {

VorlikItem* copyPickedItem(AbstractUI& screen, VorlikItem& picked) {
    engine::GameObject* copy = screen.engine().instantiate(picked.gameObject(), &screen.transform());
    if (!copy) {
        engine::Log::warning("no copy of " + picked.gameObject().name());
        return nullptr;
    }
    // Names the copy after the original, so texts built from the object name match.
    copy->setName(picked.gameObject().name());
    auto* body = copy->getComponent<engine::Rigidbody>();
    if (!body) body = &copy->addComponent<engine::Rigidbody>();
    // A kinematic body is not moved by gravity or collisions, so the copy stays where the screen
    // puts it; one is added if the item has none.
    body->setKinematic(true);
    VorlikItem* shown = copy->getComponent<VorlikItem>();
    if (!shown) return nullptr;
    ItemSerializer record;
    record.reset();
    // Saved and loaded under the same index 0, the only entry in the fresh record.
    picked.saveToItemList(0, record);
    shown->loadToItemList(0, record);
    return shown;
}

void showItemPreviews(AbstractUI& screen, VorlikItem& shown) {
    const std::string placeholder = shown.getPlaceholderName();
    for (StorePlaceholder* p : screen.gameObject().getComponentsInChildren<StorePlaceholder>(true))
        if (p->gameObject().name() == placeholder)
            StorePlaceholder::createItemPreview(shown, p->transform(), ButtonListItem::ICON_LAYER);
}

void showPickedItem(AbstractUI& screen, VorlikItem& shown, ui::Text* name, ui::Text* stats, ui::InputField* count) {
    if (name) name->setText(shown.getDisplayName());
    if (stats) stats->setText(shown.getInfoText());
    if (count) {
        if (dynamic_cast<GroupedItem*>(&shown)) {
            // chooseCount refuses 0 as too few, so the player has to enter a number for a stack; a
            // single item is fixed at 1.
            count->setText("0");
        } else {
            count->setText("1");
            count->interactable = false;
        }
    }
    showItemPreviews(screen, shown);
}

std::optional<int> chooseCount(VorlikItem& copy, const ui::InputField* input, const CountRules& rules) {
    // No input field and text that is no whole number end the same way, without a message.
    const std::optional<std::int32_t> c = input ? parseWholeNumber(input->text()) : std::nullopt;
    if (!c) return std::nullopt;
    if (*c < 1) {
        tellBlocking(rules.tooFew);
        return std::nullopt;
    }
    // With a limit of 50 and a stack of 30, 60 is refused here, 40 by the stack check below, and
    // 20 passes and becomes the copy's count.
    if (rules.most > 0 && *c > rules.most) {
        tellBlocking(rules.tooMany);
        return std::nullopt;
    }
    if (auto* stack = dynamic_cast<GroupedItem*>(&copy)) {
        if (stack->getCount() < *c) {
            tellBlocking("youDontHaveThatManyToStore");
            return std::nullopt;
        }
        stack->setCount(*c);
    }
    return *c;
}

const std::string* textEntry(const gs::Object& answer, std::string_view key, std::size_t i) {
    const std::vector<std::string>* values = answer.getTextArray(key);
    // Points into the answer's own array, so it is valid only as long as the answer is.
    return values && i < values->size() ? &(*values)[i] : nullptr;
}

ButtonListItem* savedItemRow(std::string_view rowTemplate, const std::string& name, const std::string& data,
                             GenericListUI& list, VorlikItem*& copy, const char* kind) {
    // Cleared first, so the caller finds null here after a failure.
    copy = nullptr;
    VorlikItem* made = instantiateItem(name, kind);
    if (!made) return nullptr;
    auto* row = ZELUtil::instantiate<ButtonListItem>(rowTemplate);
    if (!row) {
        // Without a row nothing would own the new item, so it is destroyed before leaving.
        made->engine().destroy(&made->gameObject());
        return nullptr;
    }
    row->setOwnerUI(&list);
    copy = row->setIconItem(*made);
    // The row shows its own copy, so the item made from the template has served its purpose
    // whether or not that copy succeeded.
    made->engine().destroy(&made->gameObject());
    if (!copy) {
        row->engine().destroy(&row->gameObject());
        return nullptr;
    }
    // An unreadable record is only logged; the row stays and shows the item without the saved
    // state. Empty data is skipped without a warning.
    if (!data.empty() && !ItemSerializer::applyRecord(*copy, data)) engine::Log::warning("unreadable record of a listed " + name);
    return row;
}

std::pair<std::string, std::string> stackTexts(const VorlikItem& item) {
    // A stack of 12 gives "12 " and "x12"; a stack of 1 and an item that does not stack give two
    // empty texts.
    if (const auto* stack = dynamic_cast<const GroupedItem*>(&item); stack && stack->getCount() >= 2)
        return {std::to_string(stack->getCount()) + " ", "x" + std::to_string(stack->getCount())};
    return {};
}

void tellBlocking(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

void bindPickedItemScreen(AbstractUI& screen, engine::Ref<ui::Text>& itemLabel, engine::Ref<ui::InputField>& countInput,
                          engine::Ref<ui::Text>& statsLabel, VorlikItem* shown, const char* missing) {
    engine::GameObject& root = screen.gameObject();
    itemLabel = findNamedUnder<ui::Text>(root, "ItemValue");
    countInput = findNamedUnder<ui::InputField>(root, "CountInput");
    statsLabel = findNamedUnder<ui::Text>(root, "StatsValue");
    // The widgets are bound even when there is no item, so the caller's references are set either
    // way.
    if (shown) showPickedItem(screen, *shown, itemLabel.get(), statsLabel.get(), countInput.get());
    else engine::Log::warning(missing);
}

std::optional<int> countToPut(const AbstractUI& screen, VorlikItem* source, VorlikItem* shown,
                              const ui::InputField* input, const CountRules& rules) {
    if (!screen.isInputable() || !source || !shown) return std::nullopt;
    // Asks the player's own item, not the copy, and does so before the count is read, so a refused
    // item never leads to a complaint about the number.
    if (std::optional<std::string> why = source->checkCanSell()) {
        tellBlocking(*why);
        return std::nullopt;
    }
    return chooseCount(*shown, input, rules);
}

} // namespace game
