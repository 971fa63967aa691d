// The quick sale: the pick in the inventory, the sale price as the count changes, the checks before the
// sale, the confirmation and the sale request.

#include "economy/QuickSellUI.h"
#include "economy/ComputerUIPages.h"

#include "core/ZELUtil.h"
#include "economy/AuctionBuyUI.h"
#include "economy/NamedWidgets.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/MessageUI.h"

#include <engine/Log.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

#include <cmath>
#include <memory>

namespace game {

namespace {

// Returns nothing, which lets a check report and leave in one statement: return tell(...). Without
// a ZELUtil instance the text is dropped.
void tell(const std::string& text) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(text, true);
}

} // namespace

// ---- the pick

const char* QuickSellUI::refusalOf(const VorlikItem& picked) {
    // Items that are not equipment skip the repair test; equipment has to be fixable as well as
    // pass both flags.
    const auto* equipment = dynamic_cast<const EquipmentItem*>(&picked);
    const bool sellable = (!equipment || equipment->isFixable()) && picked.isAuctionable && picked.canBeSold;
    return sellable ? nullptr : "cannotSellItem";
}

void QuickSellUI::Sell() {
    InventoryUI_New* inventory = pickInventoryItem(&QuickSellUI::refusalOf, [](VorlikItem& item) {
        if (auto* screen = ZELUtil::findOrCreate<QuickSellUI>()) screen->setItem(item);
    });
    if (!inventory) return;
    // The message may be dismissed after the inventory is gone, so its callback holds a handle and
    // refreshes just a living inventory.
    const engine::Ref<InventoryUI_New> picker(inventory);
    if (ZELUtil* util = ZELUtil::getInstance())
        util->showMessage(std::string("auctionSellTut"), [picker] {
            if (InventoryUI_New* inv = picker.get()) inv->refresh();
        }, true, true);
}

// ---- the screen

void QuickSellUI::awake() {
    AbstractUI::awake();
    bindWidgets();
}

// Looks up just the widgets that are still unset, so fields filled in beforehand win and repeated
// calls are harmless.
void QuickSellUI::bindWidgets() {
    if (!sellingInfoText) sellingInfoText = findNamedUnder<ui::Text>(gameObject(), "SellingInfoText");
    if (!countInput) countInput = findNamedUnder<ui::InputField>(gameObject(), "CountInput");
}

void QuickSellUI::setItem(VorlikItem& picked) {
    // Binding here too means this method does not depend on awake() having run.
    bindWidgets();
    // This is the live item, not a copy, so the later checks see the stack as it is at that
    // moment.
    item = &picked;
    showSaleText();
    // An item that does not stack is sold singly: the field shows 1 and is locked against typing.
    if (!dynamic_cast<GroupedItem*>(&picked))
        if (ui::InputField* input = countInput.get()) {
            input->setText("1");
            input->interactable = false;
        }
}

std::string QuickSellUI::getSalePriceText(const VorlikItem& forItem) const {
    const int tags = forItem.getNameTagsRequired();
    const int vips = forItem.getVipTokensRequired();
    // The first price set wins: with 2 name tags and 5 VIP tokens the result is based on 2, and
    // the suffix below follows the same order.
    const int price = tags >= 1 ? tags : vips >= 1 ? vips : forItem.getPrice();
    // Single precision on purpose: the amounts the player was always shown.
    const float each = forItem.sellItemAtPercent * static_cast<float>(price);
    // The fraction is cut after multiplying by the count, not per piece. With a price of 15, a
    // share of 0.5 and a count of 3, 22.5 becomes 22, whereas cutting each piece first would give
    // 21.
    const auto amount = static_cast<std::int64_t>(std::trunc(each * static_cast<float>(count)));
    if (tags >= 1) return std::to_string(amount) + " Tags";
    if (vips >= 1) return std::to_string(amount) + " VIPs";
    return "$" + std::to_string(amount);
}

void QuickSellUI::showSaleText() {
    const VorlikItem* shown = item.get();
    ui::Text* info = sellingInfoText.get();
    if (!shown || !info) return;
    info->setText(MessageUI::translateWithArg(SALE_TEXT_KEY, getSalePriceText(*shown)));
}

// Keeps `count` at 1 or more for the price text. The sale itself parses the field again and does
// not use `count`.
void QuickSellUI::OnUpdateCountInput() {
    ui::InputField* input = countInput.get();
    // A missing field reads as empty text, so the last branch, which writes to the field, is
    // reached just when there is one.
    const std::string typed = input ? input->text() : std::string();
    if (typed.empty()) {
        // The field stays empty here, so the player can clear it and type a new number while the
        // price shows one piece.
        count = 1;
    } else if (const std::optional<std::int32_t> n = parseWholeNumber(typed); n && *n > 1) {
        count = *n;
    } else {
        // "0", "-3", "abc" and "1" all end here.
        count = 1;
        input->setText("1");  // its change comes back here once, with "1"
    }
    showSaleText();
}

// The checks run from the count to the item to the stack, and the first failure stops the sale
// with its own message.
void QuickSellUI::OnClickSell() {
    if (!isInputable()) return;
    VorlikItem* selling = item.get();
    if (!selling) return;
    ui::InputField* input = countInput.get();
    // An empty field is filled in, so the player sees the 1 that is about to be sold.
    if (input && input->text().empty()) input->setText("1");
    const std::optional<std::int32_t> n = input ? parseWholeNumber(input->text()) : std::optional<std::int32_t>(1);
    // Text that is no whole number ends the click silently, while a parsed number of zero or less
    // gets a message.
    if (!n) return;
    if (*n <= 0) return tell(BAD_COUNT_TEXT);
    if (selling->limitedEdition) return tell("limitedEditionCannotSell");
    if (!selling->canBeSold) return tell("itemCannotBeSold");
    if (std::optional<std::string> why = selling->checkCanSell()) return tell(*why);
    // Selling the full stack is allowed: with 5 held, 5 passes and 6 is refused.
    if (const auto* stack = dynamic_cast<const GroupedItem*>(selling); stack && stack->getCount() < *n)
        return tell("youDontHaveThatManyToSell");
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The dialog can outlast the screen, so the answer goes through a handle and does nothing once
    // the screen is gone.
    auto yes = [self = engine::Ref<QuickSellUI>(this)] {
        if (QuickSellUI* screen = self.get()) screen->confirmed();
    };
    if (selling->upgradedItem) {
        util->showConfirmation(std::vector<std::string>{"sellUpgradedItemWarning1", "sellUpgradedItemWarning2"}, yes,
                               nullptr)
            .setBlocking(true)
            .setTitle(std::string("Warning"));
    } else {
        util->showConfirmation(std::string(CONFIRM_TEXT), yes, nullptr).setBlocking(true);
    }
}

// Runs after the dialog, when things may have changed, so item, connection and count are read
// afresh instead of being carried over from the click.
void QuickSellUI::confirmed() {
    VorlikItem* selling = item.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!selling || !hub) {
        engine::Log::warning("quick sale without an item or a connection");
        return;
    }
    const ui::InputField* input = countInput.get();
    const std::string typed = input ? input->text() : std::string();
    // An empty or missing field means 1, the same reading as in OnClickSell().
    const std::optional<std::int32_t> n = typed.empty() ? std::optional<std::int32_t>(1) : parseWholeNumber(typed);
    if (!n || *n <= 0) return;
    // Blocks a second sale while the first is pending, because OnClickSell() returns at once on a
    // locked screen.
    setInputable(false);
    hub->sellToStore(selling, *n, [self = engine::Ref<QuickSellUI>(this)](bool timedOut, const gs::Object* answer) {
        QuickSellUI* screen = self.get();
        if (!screen) return;
        // Unlocks before looking at the outcome, so a timeout or refusal leaves a usable screen.
        screen->setInputable(true);
        if (timedOut || !answer) return;
        // Only a sale the server took counts as one; a refused one leaves the screen as it was.
        if (!answer->getBool("status").value_or(false)) {
            // The reason is optional in the answer; without one the log line ends after the colon.
            const std::string* why = answer->getText("err");
            engine::Log::warning("quick sale refused: " + (why ? *why : std::string()));
            return;
        }
        PlatformServices::logEvent("QuickSell_Sold");
        screen->closeAndReOpenPreviousUI();
    });
}

bool QuickSellUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "OnUpdateCountInput") OnUpdateCountInput();
    else if (message == "OnClickSell") OnClickSell();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- the dealer

void QuickSellNPCInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)interactor;
    if (action == SELL) QuickSellUI::Sell();
}

} // namespace game
