// The listing screen: one market offer, the client's checks in order, a confirmation and the purchase.

#include "economy/AuctionBuyUI.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "economy/NamedWidgets.h"
#include "economy/StorePlaceholder.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "social/PlayerInfoUI.h"
#include "ui/GenericListUI.h"

#include <engine/Log.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

#include <charconv>

namespace game {

// Surrounding whitespace is cut first, then the rest has to be one decimal number: " 12 " gives
// 12, while "12x", "1.5" and blank text give none. A leading minus is read, so the result can be
// negative; a leading plus is not. A number beyond the 32-bit range gives none instead of
// wrapping.
std::optional<std::int32_t> parseWholeNumber(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    std::int32_t value = 0;
    const char* begin = text.data() + first;
    // One past the last kept character: for " 12 " first is 1 and last is 2, so the range covers
    // just the two digits.
    const char* end = text.data() + last + 1;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars stops without an error at the first character it can't use, so the end pointer
    // has to be compared too; otherwise "12x" would pass as 12.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

namespace {

// Gives an empty reference when there is no ZELUtil instance. Callers cast the result to void so
// that a check can report and leave in one statement.
PopupRef tell(const std::string& key, bool pause = false, std::optional<std::string> argument = std::nullopt) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return {};
    return util->showMessage(std::vector<std::string>{key}, nullptr, true, pause, std::move(argument));
}

// A label the screen's template lacks is skipped, so the same code serves layouts without every
// field.
void setText(const engine::Ref<ui::Text>& label, const std::string& text) {
    if (ui::Text* t = label.get()) t->setText(text);
}

void setShown(const engine::Ref<ui::Text>& label, bool on) {
    if (ui::Text* t = label.get()) t->gameObject().setActive(on);
}

// Makes the item's preview under every placeholder of the screen named for it.
void makePreviews(engine::GameObject& root, VorlikItem& item) {
    const std::string placeholder = item.getPlaceholderName();
    for (StorePlaceholder* p : root.getComponentsInChildren<StorePlaceholder>(true))
        if (p->gameObject().name() == placeholder)
            StorePlaceholder::createItemPreview(item, p->transform(), ButtonListItem::ICON_LAYER);
}

} // namespace

// Has to run before start, which reads these values into the labels. It clears the dynamic store
// id, so an opener that wants one must assign it after this call.
void AuctionBuyUI::setItem(VorlikItem& offer, const std::string& price, const std::string& currencyName,
                           const std::string& dateText, const std::string& sellerName, OfferKind kind) {
    item = &offer;
    dynamicStoreId.reset();
    // Price text that is no whole number, such as "12.5", leaves a cost of 0.
    setCost(parseWholeNumber(price).value_or(0));
    currency = currencyName;
    date = dateText;
    seller = sellerName;
    offerKind = kind;
}

// Only a stack of two or more gets a number: a count of 3 gives "3 " before the name, a count of 1
// or an unstacked item gives nothing.
std::string AuctionBuyUI::namePrefix() const {
    const GroupedItem* stack = groupedItem.get();
    return stack && stack->getCount() >= 2 ? std::to_string(stack->getCount()) + " " : std::string();
}

// Without an item the method leaves before any widget is bound, so the label references stay as
// they were and the helpers that take them must cope with empty ones.
void AuctionBuyUI::start() {
    VorlikItem* offer = item.get();
    if (!offer) {
        engine::Log::warning("listing screen without an item");
        return;
    }
    PlatformServices::logEvent("BrowseItem");
    PlatformServices::trackOnServer("BrowseItem: " + offer->gameObject().name());
    engine::GameObject& root = gameObject();
    itemLabel = findNamedUnder<ui::Text>(root, "ItemValue");
    statsLabel = findNamedUnder<ui::Text>(root, "StatsValue");
    costLabel = findNamedUnder<ui::Text>(root, "CostValue");
    dateCaption = findNamedUnder<ui::Text>(root, "DateLabel");
    dateLabel = findNamedUnder<ui::Text>(root, "DateValue");
    sellerLabel = findNamedUnder<ui::Text>(root, "SellerValue");
    countCaption = findNamedUnder<ui::Text>(root, "AucCountLabel");
    countInput = findNamedUnder<ui::InputField>(root, "AucCountInput");
    // The field holds "1" even where it is hidden below, because the buy click still reads its
    // text; an auction listing is thus bought with a count of one.
    if (ui::InputField* input = countInput.get()) input->setText("1");
    // Must be set before the item label is written, since namePrefix reads the stack from here. It
    // is null for items that don't stack.
    groupedItem = dynamic_cast<GroupedItem*>(offer);
    // A count can be chosen only for a stackable item in the static store; in the other cases the
    // caption and the field are both hidden.
    if (!(groupedItem && ComputerUI::isStaticStore)) {
        setShown(countCaption, false);
        if (ui::InputField* input = countInput.get()) input->gameObject().setActive(false);
    }
    setText(itemLabel, namePrefix() + offer->getDisplayName());
    setText(statsLabel, offer->getInfoText());
    setText(costLabel, std::to_string(getCost()) + " " + currency);
    setText(dateLabel, date);
    setText(sellerLabel, seller);
    if (ComputerUI::isStaticStore) {
        setShown(dateCaption, false);
        setShown(dateLabel, false);
    }
    makePreviews(root, *offer);
}

// Follows the typed count while the static store is open, so price and name change with the text.
// Auction listings keep the labels written by start.
void AuctionBuyUI::update() {
    if (!ComputerUI::isStaticStore) return;
    GroupedItem* stack = groupedItem.get();
    ui::InputField* input = countInput.get();
    if (!stack || !input) return;
    const std::optional<std::int32_t> n = parseWholeNumber(input->text());
    // Half-typed or empty text keeps the last valid count and labels.
    if (!n) return;
    // The count goes into the stack before the labels are written, because namePrefix reads it
    // back; the purchase check on the buy click reads it as well.
    stack->setCount(*n);
    // The product is taken in 64 bits: 50000 pieces at 50000 each make 2500000000, more than a
    // 32-bit int holds.
    setText(costLabel, std::to_string(std::int64_t(*n) * getCost()) + " " + currency);
    setText(itemLabel, namePrefix() + stack->getDisplayName());
}

// Both conditions count: a listing kind shown while the static store is open still goes through
// the store purchase.
bool AuctionBuyUI::boughtAtAuction() const {
    return offerKind == OfferKind::AuctionListing && !ComputerUI::isStaticStore;
}

// Each failed check ends the click with its own message or offer, so the player sees one reason at
// a time. Nothing is sent from here; the request waits for the confirmation.
void AuctionBuyUI::onBuyClicked() {
    if (!isInputable()) return;
    VorlikItem* offer = item.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!offer || !player) return;
    if (player->getEquipmentLevel() < offer->getLevel()) return (void)tell("levelRequiredForPurchase");
    if (player->getTier() < offer->getTier()) return (void)tell("tierRequiredForItem");
    if (!offer->canBeCarriedBy(*player)) return (void)tell("needBackPack", true, offer->gameObject().name());
    const GroupedItem* stack = groupedItem.get();
    // A returned text is the key of the refusal; none means the item may be bought. An item that
    // isn't a stack is checked as one piece.
    if (std::optional<std::string> why = offer->checkCanBuy(*player, stack ? stack->getCount() : 1))
        return (void)tell(*why);
    // A screen without a count field buys one piece, whereas a field with unreadable text ends the
    // click silently.
    const std::optional<std::int32_t> n =
        parseWholeNumber(countInput ? countInput->text() : std::string("1"));
    if (!n) return;
    const std::int64_t total = std::int64_t(getCost()) * *n;
    // The currency is matched by its display name. Lunch money is compared as a balance, tags and
    // tokens as the size of the carried stack, where having no stack is the same as having too
    // few.
    if (currency == "Lunch Money") {
        if (player->getLunchMoney() < total) return ZELUtil::offerMoreMoney();
    } else if (currency == "Name Tag") {
        const NameTag* tags = player->getItemOfType<NameTag>();
        if (!tags || tags->getCount() < total) return ZELUtil::showTagsRequiredMessage();
    } else if (currency == "VIP Token") {
        const VipToken* tokens = player->getItemOfType<VipToken>();
        if (!tokens || tokens->getCount() < total) return ZELUtil::offerMoreVipTokens();
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    const int count = *n;
    // The callback keeps a reference and not the raw pointer, because the screen may be gone by
    // the time the player confirms. The count is fixed at the click.
    util->showConfirmation(std::string("confirmAuctionBuy"),
                           [self = engine::Ref<AuctionBuyUI>(this), count] {
                               if (AuctionBuyUI* screen = self.get()) screen->buy(count);
                           },
                           nullptr)
        .setBlocking(true)
        .setTitle(std::string("Buy this?"));
}

// Item, player and connection are looked up again, since time has passed since the click that
// opened the confirmation.
void AuctionBuyUI::buy(int count) {
    VorlikItem* offer = item.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!offer || !hub) {
        engine::Log::warning("purchase without an item or a connection");
        return;
    }
    // Blocks further buy clicks while the request is out; both answer handlers lift it first, also
    // after a timeout, so the player can try again.
    setInputable(false);
    const engine::Ref<AuctionBuyUI> self(this);
    if (boughtAtAuction()) {
        hub->buyFromAuction(offer->sn.value_or(""), [self](bool timedOut, const gs::Object* answer) {
            AuctionBuyUI* screen = self.get();
            if (!screen) return;
            screen->setInputable(true);
            if (timedOut || !answer) return;
            // An answer without a status counts as a refusal, and the screen then stays open.
            if (!answer->getBool("status").value_or(false)) {
                tell("auctionItemGone");
                return;
            }
            PlatformServices::logEvent("BuyItem_Market");
            // The list it was opened from goes too.
            const engine::Ref<AbstractUI> from = screen->previousUI;
            // The opener's reference was taken beforehand, so nothing of this screen is read once
            // it has closed.
            screen->closeAndReOpenPreviousUI();
            // Steps back one more level only when the opener was a list and still exists.
            if (auto* list = dynamic_cast<GenericListUI*>(from.get()); list && exists(from)) list->closeAndReOpenPreviousUI();
        });
        return;
    }
    // Only a store offer passes its dynamic store on; a listing that ends up here is sent without
    // one.
    std::optional<std::string> dynamicStore = offerKind == OfferKind::StoreOffer ? dynamicStoreId : std::nullopt;
    // The store is asked by object name and count, while the auction path above names one listing
    // by its sn.
    hub->buyFromStore(offer->gameObject().name(), count, [self](bool timedOut, const gs::Object* answer) {
        AuctionBuyUI* screen = self.get();
        if (!screen) return;
        screen->setInputable(true);
        if (timedOut || !answer) return;
        // Only a purchase the server took counts as one.
        if (answer->getBool("status").value_or(false)) PlatformServices::logEvent("BuyItem_Store");
        else tell("storeItemNotReady");
        // Accepted and refused purchases both close the screen; only a timeout or a missing answer
        // keeps it open.
        screen->closeAndReOpenPreviousUI();
    }, std::move(dynamicStore));
}

void AuctionBuyUI::onInfoClicked() {
    if (!isInputable()) return;
    if (auto* profile = ZELUtil::findOrCreate<PlayerInfoUI>()) profile->setPlayerName(seller);
}

// True means the message was handled here; unknown names go on to the base class.
bool AuctionBuyUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onBuyClicked") onBuyClicked();
    else if (message == "onInfoClicked") onInfoClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
