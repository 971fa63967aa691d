// Stores, auction, storage, crafting and presents, checked against the server's own records.

#include <atomic>

#include "FeatureRecords.h"
#include "gameserver_server/Store.h"

#include <chrono>  // the day between name-tag purchases

namespace servers::game::feature {

namespace {

struct Item {
  std::string name;
  std::int32_t count = 0;
};

std::optional<Item> findItem(const Store& store, std::string_view scope, std::string_view sn) {
  auto text = getText(store, scope, sn);
  if (!text) return std::nullopt;
  auto parts = split(*text, '|');
  if (parts.size() != 2) return std::nullopt;
  return Item{parts[0], std::atoi(parts[1].c_str())};
}

void putItem(Store& store, std::string_view scope, std::string_view sn, const Item& item) {
  if (item.count <= 0) {
    store.erase(scope, sn);
  } else {
    putText(store, scope, sn, item.name + "|" + std::to_string(item.count));
  }
}

struct Article {
  std::string currency;
  std::int32_t price = 0;
};

std::optional<Article> article(const Store& store, std::string_view name) {
  auto text = getText(store, "catalog", name);
  if (!text) return std::nullopt;
  auto parts = split(*text, '|');
  if (parts.size() != 2) return std::nullopt;
  return Article{parts[0], std::atoi(parts[1].c_str())};
}

// Serials the server makes itself.
std::string newSerial(std::string_view user, std::string_view name) {
  static std::atomic<std::uint64_t> next{1};
  return std::string(user) + ",srv" + std::to_string(next++) + "," + std::string(name);
}

// The item the player sells under a serial. A serial the client made ("<player>,<uuid>,<name>") is
// bound here to a kind the player holds without serial; any other unknown serial is not the player's.
std::optional<Item> ownedForSale(Store& store, std::string_view user, std::string_view sn, std::string_view name) {
  std::string inv = scoped("inv", user);
  if (auto item = findItem(store, inv, sn)) return item;
  auto parts = split(sn, ',');
  if (parts.size() != 3 || parts[0] != user || parts[1].size() != 36 || parts[2] != name) return std::nullopt;
  std::string unserialed = "?" + std::string(name);
  auto held = findItem(store, inv, unserialed);
  if (!held) return std::nullopt;
  Item one{held->name, 1};
  held->count -= 1;
  putItem(store, inv, unserialed, *held);
  putItem(store, inv, sn, one);
  return one;
}

bool validCount(std::int32_t count) { return count >= 1 && count <= 999; }

// Each purchase is kept under its own serial: a player's records stop growing at this many entries.
constexpr std::size_t MAX_OWNED_ENTRIES = 2000;
// Name tags sell 50 to 150 at a time, once a day per player.
const char* const NAME_TAG = "Name Tag";
constexpr std::int32_t NAME_TAG_MIN = 50, NAME_TAG_MAX = 150;
constexpr std::int64_t NAME_TAG_GAP_MS = 86'400'000;
// The queued action message that hands the client an item change.
constexpr std::int32_t PICKUP_ITEM = 5;

}  // namespace

void registerEconomyHandlers(GameServer& server) {
  Store& store = server.store();

  answer(server, 124, [&store](const Request&) {
    std::vector<std::string> names, currencies;
    std::vector<std::int32_t> prices;
    for (const std::string& name : store.keys("catalog")) {
      if (auto a = article(store, name)) {
        names.push_back(name);
        currencies.push_back(a->currency);
        prices.push_back(a->price);
      }
    }
    gs::Object o;
    o.putTextArray("items", names).putTextArray("currencies", currencies).putIntArray("prices", prices);
    return o;
  }, false);

  // The price is the server's catalog price, never one the client names.
  answer(server, 75, [&store, &server](const Request& r) {
    const std::string* itemId = r.params.getText("itemId");
    std::int32_t count = r.params.getInt("count").value_or(0);
    if (!itemId || !validCount(count)) return status(false, "badRequest");
    auto a = article(store, *itemId);
    if (!a) return status(false, "unknownItem");
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const bool nameTags = *itemId == NAME_TAG;
    if (nameTags) {
      if (count < NAME_TAG_MIN || count > NAME_TAG_MAX) return status(false, "nameTagPurchaseCountLimit");
      auto last = getText(store, "nameTagBought", r.userName);
      if (last && now - std::atoll(last->c_str()) < NAME_TAG_GAP_MS) return status(false, "nameTagPurchaseTimeLimit");
    }
    std::int64_t cost = std::int64_t(a->price) * count;
    std::int64_t wallet = records::money(store, r.userName, a->currency);
    if (wallet < cost) return status(false, "notEnoughMoney");
    if (store.keys(scoped("inv", r.userName)).size() >= MAX_OWNED_ENTRIES) return status(false, "inventoryFull");
    records::setMoney(store, r.userName, a->currency, wallet - cost);
    if (nameTags) putText(store, "nameTagBought", r.userName, std::to_string(now));
    std::string sn = newSerial(r.userName, *itemId);
    records::giveItem(store, r.userName, sn, *itemId, count);
    // The client applies the change when it fetches its queued messages; that ends its purchase.
    server.queueActionMessage(r.userName, PICKUP_ITEM, *itemId + "|" + std::to_string(count));
    gs::Object o = status(true);
    o.putText("sn", sn).putText("currency", a->currency).putInt("paid", std::int32_t(cost));
    return o;
  }, true);

  answer(server, 76, [&store, &server](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    const std::string* name = r.params.getText("itemName");
    std::int32_t count = r.params.getInt("count").value_or(0);
    if (!sn || !name || !validCount(count)) return status(false, "badRequest");
    auto item = ownedForSale(store, r.userName, *sn, *name);
    if (!item || item->count < count) return status(false, "notOwner");
    auto a = article(store, item->name);
    std::int32_t each = a ? a->price / 2 : 1;
    std::string currency = a ? a->currency : "$";
    item->count -= count;
    putItem(store, scoped("inv", r.userName), *sn, *item);
    records::setMoney(store, r.userName, currency, records::money(store, r.userName, currency) + std::int64_t(each) * count);
    server.queueActionMessage(r.userName, PICKUP_ITEM, "remove|" + *sn + "|" + std::to_string(count));
    gs::Object o = status(true);
    o.putInt("got", each * count);
    return o;
  }, true);

  // Listings: an auction house by its store id, or the player's storage.
  answer(server, 73, [&store](const Request& r) {
    const std::string* type = r.params.getText("type");
    std::vector<std::string> rows;
    if (type && *type == "auction") {
      const std::string* storeId = r.params.getText("storeId");
      std::string scope = scoped("auction", storeId ? *storeId : "");
      for (const std::string& sn : store.keys(scope)) {
        if (auto row = getText(store, scope, sn)) rows.push_back(sn + "|" + *row);
      }
    } else if (type && *type == "storage") {
      std::string scope = scoped("storage", r.userName);
      for (const std::string& sn : store.keys(scope)) {
        if (auto row = getText(store, scope, sn)) rows.push_back(sn + "|" + *row);
      }
    }
    gs::Object o;
    o.putTextArray("items", rows).putInt("pageNumber", r.params.getInt("pageNumber").value_or(0));
    return o;
  }, false);

  // Listed at the asked price; the tax is the server's (a tenth), not the "priceAfterTax" claimed.
  answer(server, 71, [&store](const Request& r) {
    const std::string* storeId = r.params.getText("storeId");
    const std::string* sn = r.params.getText("itemId");
    const std::string* currency = r.params.getText("currency");
    std::int32_t price = r.params.getInt("price").value_or(0);
    std::int32_t count = r.params.getInt("count").value_or(0);
    if (!storeId || storeId->empty() || !sn || !currency || price <= 0 || !validCount(count))
      return status(false, "badRequest");
    if (*currency != "$" && *currency != "Tags" && *currency != "VIPs") return status(false, "badCurrency");
    std::string inv = scoped("inv", r.userName);
    auto item = findItem(store, inv, *sn);
    if (!item || item->count < count) return status(false, "notOwner");
    item->count -= count;
    putItem(store, inv, *sn, *item);
    std::int32_t net = price - price / 10;
    putText(store, scoped("auction", *storeId), *sn,
            r.userName + "|" + item->name + "|" + *currency + "|" + std::to_string(price) + "|" + std::to_string(count) +
                "|" + std::to_string(net));
    return status(true);
  }, true);

  answer(server, 72, [&store](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    const std::string* storeId = r.params.getText("storeId");
    if (!sn || !storeId) return status(false, "badRequest");
    std::string scope = scoped("auction", *storeId);
    auto row = getText(store, scope, *sn);
    if (!row) return status(false, "sold");
    auto f = split(*row, '|');
    if (f.size() != 6) return status(false, "sold");
    const std::string &seller = f[0], &name = f[1], &currency = f[2];
    std::int64_t price = std::atoll(f[3].c_str()), net = std::atoll(f[5].c_str());
    std::int32_t count = std::atoi(f[4].c_str());
    if (seller == r.userName) return status(false, "ownItem");
    std::int64_t wallet = records::money(store, r.userName, currency);
    if (wallet < price) return status(false, "notEnoughMoney");
    records::setMoney(store, r.userName, currency, wallet - price);
    records::setMoney(store, seller, currency, records::money(store, seller, currency) + net);
    store.erase(scope, *sn);
    records::giveItem(store, r.userName, *sn, name, count);
    return status(true);
  }, true);

  answer(server, 98, [&store](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    std::int32_t count = r.params.getInt("count").value_or(0);
    if (!sn || !validCount(count)) return status(false, "badRequest");
    std::string inv = scoped("inv", r.userName), storage = scoped("storage", r.userName);
    auto item = findItem(store, inv, *sn);
    if (!item || item->count < count) return status(false, "notOwner");
    item->count -= count;
    putItem(store, inv, *sn, *item);
    Item stored = findItem(store, storage, *sn).value_or(Item{item->name, 0});
    stored.count += count;
    putItem(store, storage, *sn, stored);
    return status(true);
  }, true);

  answer(server, 99, [&store](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    if (!sn) return status(false, "badRequest");
    std::string storage = scoped("storage", r.userName), inv = scoped("inv", r.userName);
    auto stored = findItem(store, storage, *sn);
    if (!stored) return status(false, "notStored");
    store.erase(storage, *sn);
    Item held = findItem(store, inv, *sn).value_or(Item{stored->name, 0});
    held.count += stored->count;
    putItem(store, inv, *sn, held);
    return status(true);
  }, true);

  answer(server, 97, [&store](const Request& r) {
    const std::string* name = r.params.getText("itemId");
    if (!name) return status(false, "badRequest");
    if (!getText(store, "recipes", *name)) return status(false, "unknownRecipe");
    std::string sn = newSerial(r.userName, *name);
    records::giveItem(store, r.userName, sn, *name, 1);
    gs::Object o = status(true);
    o.putText("sn", sn);
    return o;
  }, true);

  // A present the player owns; what it holds is the server's record ("present" scope), given once.
  answer(server, 137, [&store](const Request& r) {
    const std::string* p = r.params.getText("p");
    if (!p) return status(false, "badRequest");
    std::string inv = scoped("inv", r.userName);
    if (!findItem(store, inv, *p)) return status(false, "notOwner");
    auto content = getText(store, "present", *p);
    store.erase(inv, *p);
    gs::Object o = status(true);
    if (!content) {
      o.putBool("isEmpty", true);
      return o;
    }
    store.erase("present", *p);
    auto f = split(*content, '|');
    if (f.size() == 3) records::giveItem(store, r.userName, f[0], f[1], std::atoi(f[2].c_str()));
    o.putBool("isEmpty", false);
    return o;
  }, true);

  // Wrapping: the item must be the player's; it leaves the inventory into the present's record.
  server.onRequest(138, [&store](const Request& r) {
    const std::string* p = r.params.getText("p");
    const std::string* i = r.params.getText("i");
    std::int32_t count = r.params.getInt("c").value_or(0);
    if (!p || !i || !validCount(count)) return;
    std::string inv = scoped("inv", r.userName);
    auto present = findItem(store, inv, *p);
    auto item = findItem(store, inv, *i);
    if (!present || !item || item->count < count || getText(store, "present", *p)) return;
    item->count -= count;
    putItem(store, inv, *i, *item);
    putText(store, "present", *p, *i + "|" + item->name + "|" + std::to_string(count));
  });
}

}  // namespace servers::game::feature
