// The crafting screen: a recipe's item and materials, scaled to the player's level where the item allows it.

#include "economy/CraftingUI.h"

#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "economy/StorePlaceholder.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/MessageUI.h"

#include <engine/Log.h>
#include <ui/Graphics.h>

#include <cmath>
#include <typeinfo>

namespace game {

namespace {

// Cuts spaces, tabs and line ends from both ends; text made of nothing else gives an empty string.
// scaledRecipe uses it on both sides of "=", so "Wood = 3" reads like "Wood=3".
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text. Replacing "," by ", " would otherwise find its
    // own comma again and never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void setText(const engine::Ref<ui::Text>& label, const std::string& text) {
    // A label that start() did not find leaves its reference empty, and its text is then skipped.
    if (ui::Text* t = label.get()) t->setText(text);
}

PopupRef tell(const std::string& key, bool pause = false, std::optional<std::string> argument = std::nullopt) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return {};
    return util->showMessage(std::vector<std::string>{key}, nullptr, true, pause, std::move(argument));
}

} // namespace

std::string scaledRecipe(const std::string& recipe, int itemLevel, int playerLevel, float upscaleMult) {
    // An item level of 0 or less would make the division meaningless, so the ratio is 1 there; the
    // multiplier below still applies when the player's level is higher.
    double factor = itemLevel > 0 ? double(playerLevel) / double(itemLevel) : 1.0;
    // A player below the item's level pays the full recipe, never a reduced one.
    if (playerLevel < itemLevel) factor = 1;
    // Level 10 made at level 15 with a multiplier of 1.5 gives 1.5 * 1.5 = 2.25, so
    // "Wood=3,Iron=1" becomes 6.75 and 2.25, cut to "Wood=6, Iron=2".
    if (itemLevel < playerLevel) factor *= upscaleMult;
    std::string out;
    std::size_t start = 0;
    while (start <= recipe.size()) {
        std::size_t end = recipe.find(',', start);
        // The last entry has no comma behind it. Ending it at the text's size puts the next start
        // one past the size, which ends the loop.
        if (end == std::string::npos) end = recipe.size();
        const std::string entry = recipe.substr(start, end - start);
        const std::size_t eq = entry.find('=');
        const std::string name = trimmed(entry.substr(0, eq));
        long long n = 0;
        if (eq != std::string::npos) {
            // std::stoll throws on text without a leading number and on one out of range. The
            // entry then keeps n = 0 and goes on with the minimum of 1, so one bad entry does not
            // lose the rest.
            try {
                n = std::stoll(trimmed(entry.substr(eq + 1)));
            } catch (const std::exception&) {
                engine::Log::warning("recipe entry without a count: " + entry);
            }
        }
        long long amount = static_cast<long long>(std::trunc(factor * double(n)));
        if (amount == 0) amount = 1;
        if (!out.empty()) out += ", ";
        out += name + "=" + std::to_string(amount);
        start = end + 1;
    }
    return out;
}

bool CraftingUI::scalableKind(const VorlikItem& made) {
    // typeid on a reference to a polymorphic object yields its run-time class, so a further class
    // derived from Weapon does not match, while the cast to Armor accepts derived classes.
    const std::type_info& kind = typeid(made);
    return dynamic_cast<const Armor*>(&made) || kind == typeid(Weapon) || kind == typeid(LaunchingWeapon);
}

// Only stores the values. It has to run before start(), which fills the labels and previews from
// them and gives up with a warning when no item is set.
void CraftingUI::setRecipe(VorlikItem& made, std::string recipeText, int shownCount, bool noDownScale) {
    item = &made;
    recipe = std::move(recipeText);
    count = shownCount;
    disAllowDownScale = noDownScale;
}

void CraftingUI::start() {
    VorlikItem* made = item.get();
    if (!made) {
        engine::Log::warning("crafting screen without an item");
        return;
    }
    engine::GameObject& root = gameObject();
    itemLabel = findNamedUnder<ui::Text>(root, "ItemValue");
    statsLabel = findNamedUnder<ui::Text>(root, "StatsValue");
    recipeLabel = findNamedUnder<ui::Text>(root, "RecipeValue");
    refreshLabels();
    const std::string placeholder = made->getPlaceholderName();
    for (StorePlaceholder* p : root.getComponentsInChildren<StorePlaceholder>(true))
        if (p->gameObject().name() == placeholder)
            StorePlaceholder::createItemPreview(*made, p->transform(), ButtonListItem::ICON_LAYER);
    // onBuyClicked reads this to decide whether to offer the level options; until start() has run
    // it is false and the button goes straight to the checks.
    isScalable = scalableKind(*made);
}

// Runs from start() and again after each change of craftForMyLevel. The plain texts are written
// first, then replaced when the item is to be made at another level than its own.
void CraftingUI::refreshLabels() {
    VorlikItem* made = item.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!made || !player) return;
    const int a = made->getLevel();
    const int b = player->getLevel();
    setText(statsLabel, made->getInfoText());
    setText(itemLabel, (count > 1 ? std::to_string(count) + " " : std::string()) + made->getDisplayName());
    // Scaling works on a local copy. The stored recipe keeps its original counts, so switching
    // back to the original level needs no reverse calculation.
    std::string materials = recipe;
    if (a != b && craftForMyLevel) {
        materials = scaledRecipe(recipe, a, b, RemoteContent::getConfigFloat("scrapeUpscaleMult"));
        setText(statsLabel, made->getDescription() + "\n\n" + SCALED_COLOUR + MessageUI::translate("scaledItem") + "[-]");
        setText(itemLabel, made->gameObject().name() + " (lvl" + std::to_string(b) + ")");
    }
    setText(recipeLabel, replaced(replaced(materials, "=", " x "), ",", ", "));
}

void CraftingUI::onBuyClicked() {
    VorlikItem* made = item.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!made || !player) return;
    // With down-scaling disallowed, a level 30 item skips the options for a level 20 player and
    // goes straight to craft(); a player of level 30 or more still gets them.
    if (isScalable && (made->getLevel() <= player->getLevel() || !disAllowDownScale)) {
        auto* options = ZELUtil::instantiate<GenericListUI>(OPTIONS_TEMPLATE);
        if (!options) return;
        options->disablePaging = true;
        // The list keeps this callback for later, so it holds a Ref and checks it instead of
        // capturing a bare this.
        options->getItems = [self = engine::Ref<CraftingUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                                  GenericListUI* listUI) {
            if (CraftingUI* screen = self.get()) screen->getCraftOptions(std::move(callback), page, listUI);
        };
        return;
    }
    craft();
}

void CraftingUI::getCraftOptions(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    if (!listUI) return;
    const engine::Ref<CraftingUI> self(this);
    const engine::Ref<GenericListUI> list(listUI);
    // Builds the action of a level row: close the options list, store the choice, then redraw the
    // labels. Both screens are held by Ref because the action runs at a later click.
    const auto choose = [self, list](bool forMyLevel) {
        return [self, list, forMyLevel] {
            if (GenericListUI* l = list.get()) l->closeAndReOpenPreviousUI();
            if (CraftingUI* screen = self.get()) {
                screen->craftForMyLevel = forMyLevel;
                screen->refreshLabels();
            }
        };
    };
    std::vector<GenericListItem*> rows;
    const auto add = [&](const char* label, ButtonListItem::Action action) {
        auto* row = ZELUtil::instantiate<ButtonListItem>(OPTION_ROW_TEMPLATE);
        if (!row) return;
        row->setOwnerUI(listUI);
        row->setLabel(label, std::move(action));
        rows.push_back(row);
    };
    // Only the choice not in effect is offered, so this row works as a switch between the item's
    // level and the player's.
    if (craftForMyLevel) add("craftOriginal", choose(false));
    else add("craftForMyLevel", choose(true));
    add("Craft", [self, list] {
        if (GenericListUI* l = list.get()) l->closeAndReOpenPreviousUI();
        if (CraftingUI* screen = self.get()) screen->craft();
    });
    listUI->setXSpacing(80);
    listUI->setYPadding(40);
    listUI->setTitle("Options");
    if (callback) callback(rows);
}

// The checks run in order and the first refusal ends the attempt with one message, so the
// confirmation appears only when all have passed. Nothing is sent from here; onCraftConfirmed does
// that.
void CraftingUI::craft() {
    if (!isInputable()) return;
    VorlikItem* made = item.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!made || !player) return;
    if (player->getTier() < made->getTier()) return (void)tell("tierRequiredForItem");
    // An item made at the player's own level skips this check, since its original level no longer
    // counts.
    if (!craftForMyLevel && player->getEquipmentLevel() < made->getLevel()) return (void)tell("levelRequiredForPurchase");
    if (!made->canBeCarriedBy(*player)) return (void)tell("needBackPack", true, made->gameObject().name());
    // The returned text is itself the message key; an empty optional means there is no objection.
    if (std::optional<std::string> why = made->checkCanBuy(*player, 1)) return (void)tell(*why);
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::string("confirmCraftingItem"),
                           [self = engine::Ref<CraftingUI>(this)] {
                               if (CraftingUI* screen = self.get()) screen->onCraftConfirmed();
                           },
                           nullptr)
        .setBlocking(true)
        .setTitle(std::string("Craft this?"));
}

void CraftingUI::onCraftConfirmed() {
    VorlikItem* made = item.get();
    if (!made) return;
    // Input stays off until the answer arrives, and craft() returns at once while it is off, so a
    // second click cannot send a second request.
    setInputable(false);
    // The item is passed along only for a craft at the player's level; null asks for the item by
    // name alone.
    craft(made->gameObject().name(), craftForMyLevel ? made : nullptr);
}

void CraftingUI::craft(const std::string& itemName, VorlikItem* scaledItem) {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) {
        engine::Log::warning("craft without a connection");
        // onCraftConfirmed has already turned input off, and without a request no answer will turn
        // it on again.
        setInputable(true);
        return;
    }
    hub->craftItem(itemName, scaledItem, [self = engine::Ref<CraftingUI>(this)](bool timedOut, const gs::Object* answer) {
        if (CraftingUI* screen = self.get()) screen->onCraftAnswer(timedOut, answer);
    });
}

void CraftingUI::onCraftAnswer(bool timedOut, const gs::Object* answer) {
    // Comes before every early return, so the screen takes input again after a timeout or a
    // refusal too.
    setInputable(true);
    if (timedOut || !answer) return;
    // An answer without a "status" entry counts as a failure.
    if (!answer->getBool("status").value_or(false)) {
        tell("craftItemFailed");
        return;
    }
    PlatformServices::logEvent("craftItem");
    // The recipe list goes too, which leaves the player at the categories.
    const engine::Ref<AbstractUI> from = previousUI;
    closeAndReOpenPreviousUI();
    // Only a generic list that still exists is closed as well; a screen of another type that led
    // here stays open.
    if (auto* list = dynamic_cast<GenericListUI*>(from.get()); list && exists(from)) list->closeAndReOpenPreviousUI();
}

// Handles the two button messages and returns true for them; everything else goes to AbstractUI,
// whose result is passed on.
bool CraftingUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onBuyClicked") onBuyClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
