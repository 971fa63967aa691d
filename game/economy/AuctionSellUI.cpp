// The auction sale screen: a copy of the player's item, price, currency and count, and the listing request.

#include "economy/AuctionSellUI.h"

#include <limits>

#include "core/ZELUtil.h"
#include "economy/AuctionBuyUI.h"
#include "economy/NamedWidgets.h"
#include "economy/PickedItemCopy.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/GenericListUI.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <fmt/format.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace game {

namespace {

PopupRef tell(const std::string& key) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return {};
    return util->showMessage(std::vector<std::string>{key}, nullptr, true, false, std::nullopt);
}

void setText(const engine::Ref<ui::Text>& label, const std::string& text) {
    if (ui::Text* t = label.get()) t->setText(text);
}

} // namespace

// Two references are kept: the player's own item, which is asked whether it can be sold, and the
// copy, which is displayed and takes the chosen count. If no copy comes back, item keeps its
// earlier value.
void AuctionSellUI::setItem(VorlikItem& picked) {
    sourceItem = &picked;
    if (VorlikItem* shown = copyPickedItem(*this, picked)) item = shown;
}

void AuctionSellUI::bindWidgets() {
    engine::GameObject& root = gameObject();
    priceInput = findNamedUnder<ui::InputField>(root, "CostInput");
    itemLabel = findNamedUnder<ui::Text>(root, "ItemValue");
    taxLabel = findNamedUnder<ui::Text>(root, "TaxValue");
    countInput = findNamedUnder<ui::InputField>(root, "CountInput");
    statsLabel = findNamedUnder<ui::Text>(root, "StatsValue");
    currencyList = findNamedUnder<ui::Dropdown>(root, "CurrencyPopup");
}

// The widgets are bound before the item check, and showPickedItem needs them bound because it is
// handed the label and field pointers.
void AuctionSellUI::start() {
    PlatformServices::logEvent("AuctionSellUI");
    bindWidgets();
    VorlikItem* shown = item.get();
    if (!shown) {
        engine::Log::warning("sale screen without an item");
        return;
    }
    showPickedItem(*this, *shown, itemLabel.get(), statsLabel.get(), countInput.get());
}

// A missing list answers with the same prefix as an unchosen entry, so callers need one test for
// both.
std::string AuctionSellUI::chosenCurrency() const {
    const ui::Dropdown* list = currencyList.get();
    return list ? list->selectedText() : std::string(NO_CURRENCY_PREFIX);
}

// A price of 15 becomes 16.5 and is cut to 16; a price of 1 stays 1. Negative prices are cut
// toward zero too, so -5 gives -5, which the sell click refuses.
int AuctionSellUI::getPriceAfterTax() const {
    const ui::InputField* input = priceInput.get();
    const std::optional<std::int32_t> price = input ? parseWholeNumber(input->text()) : std::nullopt;
    if (!price) return 0;
    // A price near the top of the range would pass it with the tax: the figure stops at the largest int.
    const float withTax = static_cast<float>(*price) * 1.1f;
    constexpr float LARGEST = 2147483520.0f;  // the largest float below 2^31
    // Converting a float outside the int range is undefined in C++, so the limit is tested before
    // the cast. A price of 2000000000 would come to about 2200000000 and gives the largest int
    // instead.
    return withTax >= LARGEST ? std::numeric_limits<int>::max() : static_cast<int>(withTax);
}

// The tax label is refreshed from the current text on each update. With a blank price or no
// currency chosen it keeps its last content; with 15 typed it shows 16 and the currency name.
void AuctionSellUI::update() {
    const ui::InputField* input = priceInput.get();
    if (!input || input->text().find_first_not_of(" \t\r\n\v\f") == std::string::npos) return;
    const std::string currency = chosenCurrency();
    if (currency.starts_with(NO_CURRENCY_PREFIX)) return;
    setText(taxLabel, fmt::format("{} {}", getPriceAfterTax(), currency));
}

void AuctionSellUI::onSellClicked() {
    if (!isInputable()) return;
    VorlikItem* source = sourceItem.get();
    VorlikItem* shown = item.get();
    if (!source || !shown) return;
    // Asked of the player's own item, not of the copy.
    if (std::optional<std::string> why = source->checkCanSell()) return (void)tell(*why);
    // A missing field is treated like unreadable text.
    const std::optional<std::int32_t> count = countInput ? parseWholeNumber(countInput->text()) : std::nullopt;
    const std::optional<std::int32_t> price = priceInput ? parseWholeNumber(priceInput->text()) : std::nullopt;
    // Text that is no whole number stops the sale without a word.
    if (!count || !price) return;
    const int afterTax = getPriceAfterTax();
    // Tests the taxed figure, which also catches a price of zero and negative prices, since
    // neither can reach 1 after the cut.
    if (afterTax < 1) return (void)tell("auctionSellTooLow");
    if (chosenCurrency().starts_with(NO_CURRENCY_PREFIX)) return (void)tell("pleaseSelectCurrency");
    if (*count <= 0) return (void)tell("pleaseEnterCount");
    // Only stacks have a count to compare; the copy then takes the number on sale, and the
    // player's own stack isn't changed here.
    if (auto* stack = dynamic_cast<GroupedItem*>(shown)) {
        if (stack->getCount() < *count) return (void)tell("youDontHaveThatManyToSell");
        stack->setCount(*count);
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Price, taxed price and count are copied into the callback, so typing after the click doesn't
    // alter those three. The reference covers a screen that closes before the player confirms.
    util->showConfirmation(std::vector<std::string>{"auctionSellConf1", "auctionSellConf2"},
                           [self = engine::Ref<AuctionSellUI>(this), p = *price, afterTax, c = *count] {
                               if (AuctionSellUI* screen = self.get()) screen->send(p, afterTax, c);
                           },
                           nullptr)
        .setBlocking(true);
}

// Runs after the confirmation, so the player and the connection are fetched anew, and a lost
// connection ends the sale with a log line.
void AuctionSellUI::send(int price, int priceAfterTax, int count) {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) {
        engine::Log::warning("sale without a connection");
        return;
    }
    // Locked only once the connection is known to exist, because the answer handler is what
    // unlocks the screen again.
    setInputable(false);
    // The request carries both the player's own item and the copy, together with the price before
    // and after tax.
    hub->sellToAuction(sourceItem.get(), item.get(), chosenCurrency(), price, priceAfterTax, count,
                       [self = engine::Ref<AuctionSellUI>(this)](bool timedOut, const gs::Object* answer) {
                           AuctionSellUI* screen = self.get();
                           if (!screen) return;
                           screen->setInputable(true);
                           // A timeout or an empty answer leaves the screen open with its input
                           // restored.
                           if (timedOut || !answer) return;
                           // A refused listing keeps the screen, so the player can change it.
                           if (!answer->getBool("status").value_or(false)) {
                               tell("somethingWrong");
                               return;
                           }
                           // The last use of the screen in this handler; the event after it needs
                           // nothing from it.
                           screen->closeAndReOpenPreviousUI();
                           PlatformServices::logEvent("AuctionSellUI_Posted");
                       });
}

bool AuctionSellUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSellClicked") onSellClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
