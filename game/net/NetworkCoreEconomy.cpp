// Stores, auction, storage, crafting and presents.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <random>

namespace game {

namespace {

// Absent, empty and whitespace-only texts all count as blank, since find_first_not_of also yields
// npos on an empty string. A serial of one space is therefore treated like no serial, and callers
// make a new one.
bool isBlank(const std::optional<std::string>& text) {
    return !text || text->find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

} // namespace

// The serial is three parts joined by commas: player name, a random version 4 UUID, item name. The
// UUID keeps two serials apart when the same player has several items of the same name.
std::string NetworkFeatures::makeSerial(std::string_view playerName, std::string_view itemName) {
    static std::mt19937_64 random{std::random_device{}()};
    std::uint64_t hi = random(), lo = random();
    // Clears bits 12 to 15 and sets them to 4. They become the first digit of the third group, so
    // that group reads 4xxx.
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    // Forces the top two bits to 10, which leaves 8, 9, a or b as the first digit of the fourth
    // group.
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 10
    static constexpr char HEX[] = "0123456789abcdef";
    std::string uuid;
    // Nibbles are counted from the most significant end. With fromNibble 12 and i 0 the shift is 4
    // * (15 - 12) = 12, which picks exactly the version digit set above.
    auto hex = [&](std::uint64_t v, int fromNibble, int count) {
        for (int i = 0; i < count; ++i) uuid.push_back(HEX[(v >> (4 * (15 - fromNibble - i))) & 0xF]);
    };
    // The five groups take 8 + 4 + 4 digits from hi and 4 + 12 from lo, so both words are used up
    // completely and the text is 36 characters with its hyphens.
    hex(hi, 0, 8);
    uuid.push_back('-');
    hex(hi, 8, 4);
    uuid.push_back('-');
    hex(hi, 12, 4);
    uuid.push_back('-');
    hex(lo, 0, 4);
    uuid.push_back('-');
    hex(lo, 4, 12);
    std::string serial(playerName);
    serial.append(",").append(uuid).append(",").append(itemName);
    return serial;
}

// A plain query: it is not marked Applies::Once, unlike the calls that move goods or money. The
// builder captures by value because requestWithResend may run it again after a time-out, long
// after this method has returned.
void NetworkFeatures::getDynStoreList(std::string storeId, std::int32_t index, ResponseCallback callback) {
    requestWithResend(trackedCall(building(NetworkCore::ACTION_DYN_STORE_LIST,
                                           [storeId, index](gs::Object& o) {
                                               o.putText("storeId", storeId).putInt("index", index);
                                           }),
                                  std::move(callback)));
}

// Applies::Once makes requestWithResend attach one request id and keep it through every
// repetition, so a purchase whose answer was late can be recognised as the same purchase.
void NetworkFeatures::buyFromStore(std::string itemId, std::int32_t count, ResponseCallback callback,
                                   std::optional<std::string> dynamicStoreId) {
    requestWithResend(trackedCall(building(NetworkCore::ACTION_BUY_FROM_STORE,
                                           [itemId, count, dynamicStoreId](gs::Object& o) {
                                               o.putText("itemId", itemId).putInt("count", count);
                                               // The field is left out altogether when no dynamic
                                               // store is named; an empty text would still be sent
                                               // as a field.
                                               if (dynamicStoreId) o.putText("storeId", *dynamicStoreId);
                                           }),
                                  std::move(callback), Applies::Once));
}

// Sells at once when the item already has a serial. Otherwise it writes a new serial into the
// item, saves the player, and sells from the callback of that save. The caller's callback travels
// along and ends up in doSellToStore.
void NetworkFeatures::sellToStore(VorlikItem* itemToSell, std::int32_t count, ResponseCallback callback) {
    if (!itemToSell) return;
    if (!isBlank(itemToSell->sn)) {
        doSellToStore(itemToSell, count, std::move(callback));
        return;
    }
    // The server must know the serial before it is asked to buy the item: save first, then sell.
    itemToSell->sn = makeSerial(hub().playerName, itemNameOf(*itemToSell));
    // The save finishes later, and the item can be destroyed in the meantime, so the lambda holds
    // a Ref and asks it again instead of keeping the raw pointer.
    engine::Ref<VorlikItem> item(itemToSell);
    auto sell = [this, item, count, callback = std::move(callback)](bool, const gs::Object*) {
        if (VorlikItem* live = item.get()) {
            // The lambda is not mutable, so its captured callback is const and is copied here
            // rather than moved.
            doSellToStore(live, count, callback);
        } else {
            engine::Log::warning("sale dropped: the item is gone");
        }
    };
    if (PlayerAttackComponent* player = ZELUtil::getPlayer()) {
        player->save(std::nullopt, std::move(sell));
    } else {
        engine::Log::warning("no local player to save; sale dropped");
    }
}

// The serial and name are read from the live item each time the request is built, not when the
// sale is asked for. A repetition after a time-out therefore sends the item's current serial, and
// the request is dropped once the item is gone.
void NetworkFeatures::doSellToStore(VorlikItem* item, std::int32_t count, ResponseCallback callback) {
    if (!item) return;
    requestWithResend(trackedCall(buildingFor(item, NetworkCore::ACTION_SELL_TO_STORE,
                                              [count](gs::Object& o, VorlikItem& it) {
                                                  o.putText("itemId", it.sn.value_or(""))
                                                      .putText("itemName", itemNameOf(it))
                                                      .putInt("count", count);
                                              }),
                                  std::move(callback), Applies::Once));
}

// All the other getAuctionItems overloads end here. They differ in which filters they fill in; the
// choice of fields to send is made in this one place.
void NetworkFeatures::getAuctionItems(std::string type, std::optional<std::string> searchString,
                                      std::int32_t auctionSortBy, std::int32_t pageNumber, bool noCache, bool flip,
                                      std::optional<std::string> typePrefix, ResponseCallback callback) {
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_GET_AUCTION_ITEMS, [=](gs::Object& o) {
        o.putText("type", type);
        // The store is named for the "auction" listing alone, and is read from ComputerUI when the
        // request is built rather than captured.
        if (type == "auction") o.putText("storeId", ComputerUI::storeId);
        // No search string and an empty one both mean no filter, which lets the overloads pass
        // either.
        if (searchString && !searchString->empty()) o.putText("searchString", *searchString);
        // 1 gives "date" and 2 gives "price"; any other number, such as 0, sends an empty sortBy
        // instead of leaving the field out.
        o.putText("sortBy", auctionSortBy == 1 ? "date" : auctionSortBy == 2 ? "price" : "");
        o.putInt("pageNumber", pageNumber);
        if (flip) o.putBool("flip", true);
        if (noCache) o.putBool("noCache", true);
        if (typePrefix) o.putText("typePrefix", *typePrefix);
    }), callback);
    // Only type, sort order, page and callback are held: the repetition is the plain listing.
    call.resend = [this, type, auctionSortBy, pageNumber, callback] {
        // Resolves to the short overload without a search string. It starts a new tracked call
        // that sets its own resend again, so further time-outs take this same path. The callback
        // is copied into the first call because this lambda needs it too.
        getAuctionItems(type, auctionSortBy, pageNumber, callback);
    };
    requestWithResend(std::move(call));
}

void NetworkFeatures::getAuctionItems(std::string type, std::int32_t auctionSortBy, std::int32_t pageNumber,
                                      bool noCache, bool flip, std::optional<std::string> typePrefix,
                                      ResponseCallback callback) {
    // The empty string stands for no search; the full overload leaves the field out for it.
    getAuctionItems(std::move(type), std::string(), auctionSortBy, pageNumber, noCache, flip, std::move(typePrefix),
                    std::move(callback));
}

void NetworkFeatures::getAuctionItems(std::string type, std::string searchString, std::int32_t auctionSortBy,
                                      std::int32_t pageNumber, ResponseCallback callback) {
    getAuctionItems(std::move(type), std::optional<std::string>(std::move(searchString)), auctionSortBy, pageNumber,
                    false, false, std::nullopt, std::move(callback));
}

void NetworkFeatures::getAuctionItems(std::string type, std::int32_t auctionSortBy, std::int32_t pageNumber,
                                      ResponseCallback callback) {
    getAuctionItems(std::move(type), std::optional<std::string>(), auctionSortBy, pageNumber, false, false,
                    std::nullopt, std::move(callback));
}

// Both prices are sent as the caller gives them; nothing is calculated or compared here, so they
// must already agree with what the player was shown.
void NetworkFeatures::doSellToAuction(VorlikItem* item, std::string currency, std::int32_t price,
                                      std::int32_t priceAfterTax, std::int32_t count, ResponseCallback callback) {
    if (!item) return;
    requestWithResend(trackedCall(buildingFor(item, NetworkCore::ACTION_SELL_TO_AUCTION,
                                              [currency, price, priceAfterTax, count](gs::Object& o, VorlikItem& it) {
                                                  // The store id is not captured: a repetition reads
                                                  // ComputerUI::storeId anew and names the store that
                                                  // is current at that moment.
                                                  o.putText("storeId", ComputerUI::storeId)
                                                      .putText("itemId", it.sn.value_or(""))
                                                      .putText("itemName", itemNameOf(it))
                                                      .putText("currency", currency)
                                                      .putInt("price", price)
                                                      .putInt("priceAfterTax", priceAfterTax)
                                                      .putInt("count", count);
                                              }),
                                  std::move(callback), Applies::Once));
}

// The first item is accepted but not read. The second one is listed, and its serial and name go
// into the request.
void NetworkFeatures::sellToAuction(VorlikItem* /*shownItem*/, VorlikItem* item, std::string currency,
                                    std::int32_t price, std::int32_t priceAfterTax, std::int32_t count,
                                    ResponseCallback callback) {
    doSellToAuction(item, std::move(currency), price, priceAfterTax, count, std::move(callback));
}

// Here itemId is a text handed in by the caller, so the request depends on no live object and uses
// building rather than buildingFor.
void NetworkFeatures::buyFromAuction(std::string itemId, ResponseCallback callback) {
    requestWithResend(trackedCall(building(NetworkCore::ACTION_BUY_FROM_AUCTION,
                                           [itemId](gs::Object& o) {
                                               o.putText("itemId", itemId).putText("storeId", ComputerUI::storeId);
                                           }),
                                  std::move(callback), Applies::Once));
}

void NetworkFeatures::moveToStorage(VorlikItem* item, std::int32_t count, ResponseCallback callback) {
    if (!item) return;
    TrackedCall call = trackedCall(buildingFor(item, NetworkCore::ACTION_MOVE_TO_STORAGE,
                                               [count](gs::Object& o, VorlikItem& it) {
                                                   o.putText("itemId", it.sn.value_or("")).putInt("count", count);
                                               }),
                                   std::move(callback), Applies::Once);
    // Runs when an answer arrives, before the caller's callback. A time-out does not reach it, so
    // a move that was sent three times and answered once is logged once.
    call.onAnswer = [](const gs::Object&) { PlatformServices::logEvent("moveToStorage"); };
    requestWithResend(std::move(call));
}

void NetworkFeatures::moveToStorage(VorlikItem* source, VorlikItem* item, std::int32_t count,
                                    ResponseCallback callback) {
    // An item that never had a serial (a pick-up the server handed out) gets one now: the server binds it to
    // the serial-less stack it holds, and the next save carries it.
    if (source && item && isBlank(source->sn)) {
        // Both objects must end up with the same serial: the request is built from item, while
        // source is the stack that had none. If source already has a serial, neither object is
        // touched. The check needs both pointers, so a null item gets no serial written and the
        // call below returns at once.
        source->sn = makeSerial(hub().playerName, itemNameOf(*source));
        item->sn = source->sn;
    }
    moveToStorage(item, count, std::move(callback));
}

void NetworkFeatures::getItemFromStorage(std::string itemId, ResponseCallback callback) {
    requestWithResend(trackedCall(building(NetworkCore::ACTION_GET_FROM_STORAGE,
                                           [itemId](gs::Object& o) { o.putText("itemId", itemId); }),
                                  std::move(callback), Applies::Once));
}

// The two builders send the same action and the same itemId. The one bound to an item also adds
// its class and, for an outfit, its conflicts.
void NetworkFeatures::craftItem(std::string itemName, VorlikItem* item, ResponseCallback callback) {
    // With an item named, the request also says what it is, and ends once the item is gone.
    RequestBuild build = item ? buildingFor(item, NetworkCore::ACTION_CRAFT_ITEM,
                                            [itemName](gs::Object& o, VorlikItem& it) {
                                                // The itemId field carries the name of what is
                                                // crafted here, not a serial as in the store and
                                                // storage requests.
                                                o.putText("itemId", itemName);
                                                putClassAndConflicts(o, it);
                                            })
                              : building(NetworkCore::ACTION_CRAFT_ITEM,
                                         [itemName](gs::Object& o) { o.putText("itemId", itemName); });
    requestWithResend(trackedCall(std::move(build), std::move(callback), Applies::Once));
}

// Works on two serial texts instead of item objects. As it is marked Applies::Once, a repetition
// carries the same request id.
void NetworkFeatures::usePresent(std::string sn, std::string sn2, ResponseCallback callback) {
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_USE_PRESENT,
                                            [sn, sn2](gs::Object& o) { o.putText("p", sn).putText("p2", sn2); }),
                                   std::move(callback), Applies::Once);
    // While logged out, requestWithResend stops before it draws an id or builds anything.
    call.onlyLoggedIn = true;
    requestWithResend(std::move(call));
}

// One-way over UDP: there is no callback and no repetition, and notify sends nothing while logged
// out.
void NetworkFeatures::openPresent(std::string sn) {
    gs::Object o = withCode(NetworkCore::ACTION_OPEN_PRESENT);
    o.putText("p", sn);
    notify(o, Transport::Udp, true);
}

// Goes the same one-way route as openPresent, so the caller gets no sign of whether the message
// arrived.
void NetworkFeatures::wrapPresent(std::string p, std::string p2, std::string itemSn, std::int32_t count) {
    gs::Object o = withCode(NetworkCore::ACTION_WRAP_PRESENT);
    o.putText("p", p).putText("p2", p2).putText("i", itemSn).putInt("c", count);
    notify(o, Transport::Udp, true);
}

} // namespace game
