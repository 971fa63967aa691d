/*
 * Drives a screen that lists items as rows and shows the details of a picked one. Derived screens
 * supply the items, prices, counts and row bindings; refreshItemList sorts and filters the items
 * and rebuilds the rows, and the category messages set the filter and call it again. A picked item
 * is remembered as selectedItem, shown in the description panel and handed on when confirmed.
 * awake must run first, as it finds the labels, panel and camera that the other methods reach
 * through references. Closing can save the player before the previous screen returns.
 */
#include "economy/AbstractInventoryUI.h"
#include "player/PlayerObject.h"

#include "core/ZELUtil.h"
#include "economy/StorePlaceholder.h"
#include "economy/StoreUIItemSet.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GenericQuestsManager.h"
#include "ui/MessageUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Scene.h>
#include <engine/world/Camera.h>
#include <engine/world/Input.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include <algorithm>

namespace game {

namespace {

// Searches depth first and does not test the root itself. If the first child contains a match and
// the second child is one, the match inside the first child wins.
engine::Transform* findDeep(const engine::Transform& root, std::string_view name) {
    for (engine::Transform* child : root.children()) {
        if (child->gameObject().name() == name) return child;
        if (engine::Transform* found = findDeep(*child, name)) return found;
    }
    return nullptr;
}

ui::UILabel* labelNamed(const engine::Transform& root, std::string_view name) {
    engine::Transform* t = findDeep(root, name);
    return t ? t->gameObject().getComponentInChildren<ui::UILabel>(true) : nullptr;
}

// Passes the text through translation, so it serves prices and counts; item names are set directly
// on their labels instead. A missing label is ignored.
void setLabel(ui::UILabel* label, const std::string& text) {
    if (label) label->setText(MessageUI::translate(text));
}

} // namespace

// VorlikItem is polymorphic, so typeid gives the item's actual class, not the class of the
// reference.
bool ItemType::holdsSectionOf(const VorlikItem& item) const {
    // The section is the item's own class unless it is filed under misc, whose section is `EquipmentItem`.
    if (item.getSectionType() == typeid(item)) return admits(item);
    return coversEquipment;
}

AbstractInventoryUI::AbstractInventoryUI() {
    hidePreviousUI = true;
    isDisablePrevious3DObjects = true;
}

engine::GameObject* AbstractInventoryUI::findUnder(std::string_view name) const {
    engine::Transform* t = findDeep(transform(), name);
    return t ? &t->gameObject() : nullptr;
}

// ---- engine steps

void AbstractInventoryUI::awake() {
    AbstractUI::awake();
    player = playerIn(engine().find("Player"));
    introLabel = findUnder("StoreIntroLabel");
    titleLabel = findUnder("StoreTitleLabel");
    engine::GameObject* panel = findUnder("DescriptionPanel");
    // The panel is looked up before it is hidden below, and the reference is kept because
    // isDescriptionShown reads the panel's active state to tell which view is open.
    descriptionPanel = panel ? panel->getComponent<ui::UIPanel>() : nullptr;
    scrollCamera = findUnder("StoreScrollCamera");
    if (panel) panel->setActive(false);
    ZELUtil::stopPlayerRunning();
    // Remembered so that refreshItemList can return the list to its top after a change of
    // category.
    if (engine::GameObject* cam = scrollCamera.get()) cameraStartPosition = cam->transform().position();
}

// Escape goes back one level at a time: the first press leaves the details, the next one closes
// the screen.
void AbstractInventoryUI::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    if (isDescriptionShown()) hideItemDetails();
    else close();
}

void AbstractInventoryUI::onDestroy() {
    AbstractUI::onDestroy();
    ZELUtil::resetTimeScale();
}

bool AbstractInventoryUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == VorlikItem::SELECT_ITEM_MESSAGE) {
        // The pointer form of any_cast gives null for an argument of another type instead of
        // throwing. Such a message, or one whose item is gone, still counts as handled but selects
        // nothing.
        const auto* picked = std::any_cast<engine::Ref<VorlikItem>>(&arg);
        if (VorlikItem* item = picked ? picked->get() : nullptr) selectItem(*item);
        return true;
    }
    if (message == "filterWeapons") filterWeapons();
    else if (message == "filterArmor") filterArmor();
    else if (message == "filterMisc") filterMisc();
    else if (message == "confirmSelectItem") confirmSelectItem();
    else if (message == "hideItemDetails") hideItemDetails();
    else if (message == "close") close();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- categories

void AbstractInventoryUI::filterWeapons() {
    typeFilter = std::vector<ItemType>{ItemType::of<Weapon>()};
    excludeTypes = false;
    refreshItemList(true);
}

void AbstractInventoryUI::filterArmor() {
    typeFilter = std::vector<ItemType>{ItemType::of<Armor>()};
    excludeTypes = false;
    refreshItemList(true);
}

// Misc is defined by exclusion: whatever neither the weapon nor the armor type holds. A new
// category with its own filter would therefore have to be added here too, or its items would show
// in both.
void AbstractInventoryUI::filterMisc() {
    typeFilter = std::vector<ItemType>{ItemType::of<Weapon>(), ItemType::of<Armor>()};
    excludeTypes = true;
    refreshItemList(true);
}

// Without a filter everything passes. Items of the promo set and the one named by the quests'
// retro value pass under any category, so these checks have to stay ahead of the type tests.
bool AbstractInventoryUI::passesCategory(const VorlikItem& item) const {
    if (!typeFilter) return true;
    if (const StoreUIItemSet* promo = promoItemSet.get(); promo && promo->contains(item)) return true;
    if (GenericQuestsManager::retro && item.name() == *GenericQuestsManager::retro) return true;
    const std::vector<ItemType>& types = *typeFilter;
    if (excludeTypes)
        return std::none_of(types.begin(), types.end(), [&](const ItemType& t) { return t.holdsSectionOf(item); });
    // An item must be held by all listed types, which equals plain membership for the one-entry
    // lists of filterWeapons and filterArmor. A list of two separate categories would let through
    // only items that belong to both.
    return std::all_of(types.begin(), types.end(), [&](const ItemType& t) { return t.holdsSectionOf(item); });
}

// ---- the list

std::vector<VorlikItem*> AbstractInventoryUI::filterItems(std::vector<VorlikItem*> items) {
    // Store order takes precedence when both flags are set, and with neither the items keep the
    // order of getItems. The stable sort also keeps that order between items that compare equal.
    if (sortByOrder)
        std::stable_sort(items.begin(), items.end(), [](const VorlikItem* a, const VorlikItem* b) {
            return ZELUtil::compareByStoreOrder(*a, *b) < 0;
        });
    else if (sortByPrice)
        std::stable_sort(items.begin(), items.end(), [](const VorlikItem* a, const VorlikItem* b) {
            return ZELUtil::compareByPrice(*a, *b) < 0;
        });
    return items;
}

// Rebuilds the whole list: old rows out, items fetched, sorted and filtered, one row made for each
// that remains, then the table laid out. Without the table nothing is touched; a missing camera or
// view only skips the steps that need it.
void AbstractInventoryUI::refreshItemList(bool resetCamera) {
    engine::GameObject* camObject = scrollCamera.get();
    engine::Camera* camera = camObject ? camObject->getComponent<engine::Camera>() : nullptr;
    ui::UIDraggableCamera* drag = camObject ? camObject->getComponent<ui::UIDraggableCamera>() : nullptr;
    engine::GameObject* view = findUnder("View UI");
    engine::GameObject* table = findUnder("StoreItemList");
    if (!table) {
        engine::Log::warning("item list screen without StoreItemList");
        return;
    }
    // Detached at once: the table lays out what it still holds before the destroyed rows are gone.
    for (engine::Transform* row : table->transform().children()) engine().destroy(&row->gameObject());
    table->transform().detachChildren();

    std::vector<VorlikItem*> items = getItems();
    // Nulls go before the sort because its comparisons dereference both items.
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    items = filterItems(std::move(items));

    rowCount_ = 0;
    for (VorlikItem* item : items) {
        if (!item || !isItemShown(*item) || !passesCategory(*item)) continue;
        engine::GameObject* row = ZELUtil::instantiate(ROW_TEMPLATE);
        if (!row) {
            engine::Log::warning(std::string("no row template ") + ROW_TEMPLATE);
            break;
        }
        row->transform().setParent(&table->transform(), false);
        if (drag && view) drag->rootForBounds = view;
        if (auto* dragRow = row->getComponent<ui::UIDragCamera>()) dragRow->draggableCamera = drag;

        engine::Transform* holder = findDeep(row->transform(), item->getPlaceholderName());
        engine::GameObject* preview =
            holder ? StorePlaceholder::createItemPreview(*item, *holder, UI_ITEM_LAYER) : nullptr;
        if (!preview) {
            // A row whose item cannot be shown is left out.
            engine::Log::warning("no preview for the row of " + item->name());
            // Detached before being destroyed for the same reason as the old rows: the layout
            // below would otherwise still leave a place for it.
            row->transform().setParent(nullptr, false);
            engine().destroy(row);
            continue;
        }
        if (auto* button = row->getComponent<ui::UIButtonMessage>()) {
            bindRowButton(*button, *preview, item->gameObject());
            // Assigned after bindRowButton, so this function name stands whatever the binding put
            // there.
            button->functionName = rowClickFunctionName();
        }
        setLabel(labelNamed(row->transform(), "PriceLabel"), priceText(*item));
        if (ui::UILabel* count = labelNamed(row->transform(), "CountLabel")) {
            // No value switches the label off, while an empty string still counts as a value and
            // leaves it on.
            const std::optional<std::string> text = countText(*item);
            count->setEnabled(text.has_value());
            if (text) setLabel(count, *text);
        }
        if (ui::UILabel* name = labelNamed(row->transform(), "ItemNameLabel")) name->setText(item->getDisplayName());
        // Counts finished rows, not items: of five items, with one filtered out and one lacking a
        // preview, it ends at 3.
        ++rowCount_;
    }

    // Runs after the loop so that the layout sees the finished set of rows.
    if (auto* layout = table->getComponent<ui::UITable>()) layout->reposition();
    setIntroVisible(true);
    // A zero start position stands for none recorded in awake, so the camera is then left where it
    // is.
    if (resetCamera && camObject && cameraStartPosition != glm::vec3(0.0f))
        camObject->transform().setPosition(cameraStartPosition);
    // An empty list has nothing to scroll or draw, so its camera is switched off until a refresh
    // produces a row.
    if (camera) camera->setEnabled(rowCount_ > 0);
}

// ---- details

void AbstractInventoryUI::selectItem(VorlikItem& item) {
    // An installed handler replaces the details view altogether, and selectedItem keeps its
    // earlier value.
    if (onOverridedSelectItem) {
        onOverridedSelectItem(item);
        return;
    }
    selectedItem = &item;
    showItemDetails();
}

// Switches to the details view before checking the item, so an item that has gone leaves the panel
// open with its earlier texts.
void AbstractInventoryUI::showItemDetails() {
    if (engine::GameObject* cam = scrollCamera.get()) cam->setActive(false);
    setIntroVisible(false);
    if (ui::UIPanel* panel = descriptionPanel.get()) panel->gameObject().setActive(true);
    VorlikItem* item = selectedItem.get();
    if (!item) return;
    if (ui::UILabel* name = labelNamed(transform(), "ItemName")) name->setText(item->getDisplayName());
    if (engine::GameObject* bar = findUnder("Scroll Bar"))
        if (auto* scroll = bar->getComponent<ui::UIScrollBar>()) scroll->setValue(0);
    if (ui::UILabel* description = labelNamed(transform(), "ItemDescription")) {
        // The width is converted to the label's own units and set before the text, so that the
        // text is wrapped to it.
        description->maxLineWidth = ZELUtil::toUiUnits(description->transform(), DESCRIPTION_WIDTH);
        description->setText(item->getInfoText());
    }
}

void AbstractInventoryUI::hideItemDetails() {
    // While input is blocked the request is dropped, so the details stay open and Escape has to be
    // pressed again.
    if (!isInputable()) return;
    setIntroVisible(true);
    if (engine::GameObject* cam = scrollCamera.get()) cam->setActive(true);
    if (ui::UIPanel* panel = descriptionPanel.get()) panel->gameObject().setActive(false);
}

bool AbstractInventoryUI::isDescriptionShown() const {
    const ui::UIPanel* panel = descriptionPanel.get();
    return panel && panel->gameObject().activeSelf();
}

// The item is null when nothing was picked or the picked one is gone, so onItemClicked has to cope
// with null.
void AbstractInventoryUI::confirmSelectItem() { onItemClicked(selectedItem.get()); }

void AbstractInventoryUI::setIntroVisible(bool show) { ZELUtil::setActive(introLabel.get(), show); }

void AbstractInventoryUI::setIntroLabel(const std::string& text) {
    if (engine::GameObject* o = introLabel.get())
        if (auto* label = o->getComponentInChildren<ui::UILabel>(true)) label->setText(text);
}

void AbstractInventoryUI::setTitleLabel(const std::string& text) {
    if (engine::GameObject* o = titleLabel.get())
        if (auto* label = o->getComponentInChildren<ui::UILabel>(true)) label->setText(text);
}

std::string AbstractInventoryUI::getTitleText() const {
    const engine::GameObject* o = titleLabel.get();
    const auto* label = o ? o->getComponentInChildren<ui::UILabel>(true) : nullptr;
    return label ? label->text() : std::string();
}

// ---- closing

void AbstractInventoryUI::close() { close(true); }

// Publishing and saving come before the screen closes, and both need network mode and a living
// player. Without an active scene the save is given no scene name.
void AbstractInventoryUI::close(bool save) {
    if (save && NetworkCore::isNetworkMode) {
        if (PlayerAttackComponent* p = player.get()) {
            if (NetworkCore* hub = p->getNetworkCore()) hub->publishPlayerState();
            const engine::Scene* scene = engine().scenes().activeScene();
            p->save(scene ? std::optional<std::string>(scene->name()) : std::nullopt, nullptr, true);
        }
    }
    closeAndReOpenPreviousUI();
}

} // namespace game
