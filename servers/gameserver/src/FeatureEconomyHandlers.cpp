// Stores, auction, storage, crafting and presents, checked against the server's own records.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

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
// The counter is kept with the records it names: serials handed out before a restart stay unique.
std::string newSerial(Store& store, std::string_view user, std::string_view name) {
  const std::uint64_t next = std::strtoull(getText(store, "serials", "next").value_or("1").c_str(), nullptr, 10);
  putText(store, "serials", "next", std::to_string(next + 1));
  return std::string(user) + ",srv" + std::to_string(next) + "," + std::string(name);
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
  if (!held) {
    // A placed piece of furniture is made anew whenever its home's layout is rebuilt, and the serial it was
    // bought under goes with the old object: one held under another serial of the same name stands for it.
    for (const std::string& key : store.keys(inv)) {
      auto other = findItem(store, inv, key);
      if (!other || other->name != name || other->count < 1) continue;
      unserialed = key;
      held = other;
      break;
    }
  }
  if (!held) return std::nullopt;
  Item one{held->name, 1};
  held->count -= 1;
  putItem(store, inv, unserialed, *held);
  putItem(store, inv, sn, one);
  return one;
}

// A stack the client named itself ("<player>,<uuid>,<name>") out of a kind the player holds without a serial:
// up to `count` of the held ones go under the client's serial.
std::optional<Item> bindClientSerial(Store& store, std::string_view user, std::string_view sn, std::int32_t count) {
  auto parts = split(sn, ',');
  if (parts.size() != 3 || parts[0] != user || parts[1].size() != 36 || parts[2].empty()) return std::nullopt;
  const std::string inv = scoped("inv", user), unserialed = "?" + parts[2];
  auto held = findItem(store, inv, unserialed);
  if (!held || held->count < 1) return std::nullopt;
  Item bound{held->name, std::min(held->count, std::max(count, 1))};
  held->count -= bound.count;
  putItem(store, inv, unserialed, *held);
  putItem(store, inv, sn, bound);
  return bound;
}

// The entry of a kind the player holds that an arriving stack of it joins: the first with pieces left and in no open
// trade (a traded stack's count is what the trade hands over).
std::optional<std::string> heldStack(const Store& store, std::string_view user, std::string_view name) {
  const std::string inv = scoped("inv", user);
  for (const std::string& key : store.keys(inv)) {
    if (records::inOpenTrade(store, user, key)) continue;
    if (auto item = findItem(store, inv, key); item && item->name == name && item->count > 0) return key;
  }
  return std::nullopt;
}

bool validCount(std::int32_t count) { return count >= 1 && count <= 999; }

constexpr std::int64_t SELL_SHARE_PERCENT = 85;  // what a store pays back of its price
// Each purchase is kept under its own serial: a player's records stop growing at this many entries.
constexpr std::size_t MAX_OWNED_ENTRIES = 2000;
// Name tags sell 50 to 150 at a time, once a day per player.
const char* const NAME_TAG = "Name Tag";
constexpr std::int32_t NAME_TAG_MIN = 50, NAME_TAG_MAX = 150;
constexpr std::int64_t NAME_TAG_GAP_MS = 86'400'000;
// What a wrapped box becomes.
const char* const PRESENT_GIFT = "PresentGift";
// The queued action message that hands the client an item change.
constexpr std::int32_t PICKUP_ITEM = 5;

// The auction's currencies: the texts the sale screen offers, and the server's own names.
std::optional<std::string> auctionCurrency(std::string_view text) {
  if (text == "Lunch Money" || text == "$") return std::string("$");
  if (text == "Name Tag" || text == "Tags") return std::string("Tags");
  if (text == "VIP Token" || text == "VIPs") return std::string("VIPs");
  return std::nullopt;
}

// The text the listing screen knows a currency by.
std::string currencyText(std::string_view currency) {
  if (currency == "Tags") return "Name Tag";
  if (currency == "VIPs") return "VIP Token";
  return "Lunch Money";
}

constexpr std::size_t MAX_LISTINGS_PER_STORE = 500;
constexpr std::size_t MAX_LISTINGS_PER_SELLER = 50;
constexpr std::size_t MAX_STORE_ID = 64;
constexpr std::int32_t MAX_PRICE = 100000000;
constexpr std::size_t AUCTION_PAGE_SIZE = 10;

struct Listing {
  std::string seller, name, currency;
  std::int32_t price = 0, count = 0, net = 0;
  std::int64_t posted = 0;  // milliseconds since the epoch
};

std::int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<Listing> listing(const Store& store, std::string_view scope, std::string_view sn) {
  auto text = getText(store, scope, sn);
  if (!text) return std::nullopt;
  auto f = split(*text, '|');
  if (f.size() != 7) return std::nullopt;
  return Listing{f[0], f[1], f[2], std::atoi(f[3].c_str()), std::atoi(f[4].c_str()), std::atoi(f[5].c_str()),
                 std::atoll(f[6].c_str())};
}

void putListing(Store& store, std::string_view scope, std::string_view sn, const Listing& l) {
  putText(store, scope, sn,
          l.seller + "|" + l.name + "|" + l.currency + "|" + std::to_string(l.price) + "|" + std::to_string(l.count) +
              "|" + std::to_string(l.net) + "|" + std::to_string(l.posted));
}

// The part of an item's saved record the server knows: its serial and count, at position 0.
std::string itemRecord(std::string_view sn, std::int32_t count) {
  nlohmann::json record;
  record["saveItemList0sn"] = std::string(sn);
  record["saveItemList0count"] = count;
  return record.dump();
}

// What the player's last save holds of the item of that serial (its weight, level, condition...), renumbered
// as the first item of a record; none when the save has no such item or it would be too big to keep.
constexpr std::size_t MAX_KEPT_RECORD = 16u << 10;
std::optional<std::string> savedItemFields(const Store& store, std::string_view user, std::string_view sn) {
  auto bytes = store.get("state", user);
  if (!bytes || sn.empty()) return std::nullopt;
  auto state = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!state.is_object()) return std::nullopt;
  constexpr std::string_view ITEM = "saveItemList";
  auto indexOf = [&](const std::string& key) -> std::string {
    if (!key.starts_with(ITEM) || !key.ends_with("sn") || key.size() <= ITEM.size() + 2) return {};
    std::string digits = key.substr(ITEM.size(), key.size() - ITEM.size() - 2);
    return std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }) ? digits : std::string();
  };
  std::string index;
  for (const auto& [key, value] : state.items()) {
    if (value.is_string() && value.get_ref<const std::string&>() == sn && !(index = indexOf(key)).empty()) break;
  }
  if (index.empty()) return std::nullopt;
  const std::string prefix = std::string(ITEM) + index;
  nlohmann::json fields = nlohmann::json::object();
  for (const auto& [key, value] : state.items()) {
    if (key.size() <= prefix.size() || !key.starts_with(prefix) || std::isdigit(static_cast<unsigned char>(key[prefix.size()])))
      continue;
    fields[std::string(ITEM) + "0" + key.substr(prefix.size())] = value;
  }
  std::string text = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > MAX_KEPT_RECORD) return std::nullopt;
  return text;
}

// A stored item's record: what the save held of it when it went in, with the serial and count the server
// holds; the serial and count alone when nothing was kept.
// Named `as` when it arrives in the bag under another entry's key; one held without serial names none.
std::string storedItemRecord(const Store& store, std::string_view user, std::string_view sn, std::int32_t count,
                             std::string_view as = {}) {
  if (as.empty()) as = sn;
  auto kept = getText(store, scoped("storedRecord", user), sn);
  auto record = kept ? nlohmann::json::parse(*kept, nullptr, false) : nlohmann::json();
  if (!record.is_object()) record = nlohmann::json::object();
  if (!as.empty() && as.front() == '?') record.erase("saveItemList0sn");
  else record["saveItemList0sn"] = std::string(as);
  record["saveItemList0count"] = count;
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dateText(std::int64_t millis) {
  std::time_t t = static_cast<std::time_t>(millis / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &tm);
  return out;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Fight statistics: "killcount_"/"diecount_" rank players by wins/losses of a kind, their losses/wins beside;
// "killedby_" + name lists whom that player beat, "killed_" + name who beat him, with the time of the last
// such fight. Most count first, or most recent first.
std::optional<gs::Object> fightPage(const Store& store, std::string_view type, const std::string* kind,
                                    bool byTime, std::int32_t page) {
  auto starts = [&](std::string_view p) { return type.substr(0, p.size()) == p; };
  const bool overall = type == "killcount_" || type == "diecount_";
  if (!overall && !starts("killedby_") && !starts("killed_")) return std::nullopt;
  const bool byWinner = type == "killcount_" || starts("killedby_");
  const std::string player = overall ? "" : std::string(type.substr(starts("killedby_") ? 9 : 7));
  // count: the fights a row ranks by; other: an overall row's fights on the other side.
  struct Tally { std::int64_t count = 0, other = 0, last = 0; };
  std::map<std::string, Tally> tally;
  for (const std::string& id : store.keys("fights")) {
    auto stored = getText(store, "fights", id);
    if (!stored) continue;
    auto f = nlohmann::json::parse(*stored, nullptr, false);
    if (!f.is_object()) continue;
    if (kind && f.value("kind", "") != *kind) continue;
    const std::string winner = f.value("winner", ""), loser = f.value("loser", "");
    std::string who;
    if (overall) {
      who = byWinner ? winner : loser;
      if (const std::string& against = byWinner ? loser : winner; !against.empty()) ++tally[against].other;
    } else if (byWinner && winner == player) {
      who = loser;
    } else if (!byWinner && loser == player) {
      who = winner;
    }
    if (who.empty()) continue;
    Tally& t = tally[who];
    ++t.count;
    t.last = std::max<std::int64_t>(t.last, f.value("at", std::int64_t{0}));
  }
  std::vector<std::pair<std::string, Tally>> rows;
  for (const auto& row : tally)
    if (row.second.count > 0) rows.push_back(row);
  std::stable_sort(rows.begin(), rows.end(), [byTime](const auto& a, const auto& b) {
    return byTime ? a.second.last > b.second.last : a.second.count > b.second.count;
  });
  std::vector<std::string> types, itemIds, pricesOrig, prices, currencies;
  const std::size_t first = page < 0 ? rows.size() : std::size_t(page) * AUCTION_PAGE_SIZE;
  for (std::size_t i = first; i < rows.size() && i < first + AUCTION_PAGE_SIZE; ++i) {
    const auto& [who, t] = rows[i];
    types.push_back(std::string(type) + ":" + who);
    itemIds.push_back(who);
    pricesOrig.push_back(std::to_string(t.count));
    prices.push_back(std::to_string(t.other));
    currencies.push_back(dateText(t.last));
  }
  gs::Object o;
  o.putTextArray("types", types)
      .putTextArray("itemIds", itemIds)
      .putTextArray("pricesOrig", pricesOrig)
      .putTextArray("prices", prices)
      .putTextArray("currencies", currencies)
      .putInt("pageNumber", page);
  return o;
}

// One page of the bounties, by target name.
gs::Object bountyPage(const Store& store, std::int32_t page) {
  std::vector<std::string> types, names, datas, prices, dates, itemIds, reasons, sellers;
  const std::vector<std::string> targets = store.keys("bounty");
  const std::size_t first = page < 0 ? targets.size() : std::size_t(page) * AUCTION_PAGE_SIZE;
  for (std::size_t i = first; i < targets.size() && i < first + AUCTION_PAGE_SIZE; ++i) {
    auto stored = getText(store, "bounty", targets[i]);
    if (!stored) continue;
    auto record = nlohmann::json::parse(*stored, nullptr, false);
    if (!record.is_object()) continue;
    types.push_back("bounty_");
    names.push_back(record.value("name", ""));
    datas.push_back(itemRecord(record.value("sn", ""), record.value("count", 0)));
    prices.push_back("0");
    dates.push_back("");
    itemIds.push_back(targets[i]);
    reasons.push_back(record.value("reason", ""));
    sellers.push_back(record.value("placer", ""));
  }
  gs::Object o;
  o.putTextArray("types", types)
      .putTextArray("names", names)
      .putTextArray("datas", datas)
      .putTextArray("prices", prices)
      .putTextArray("dates", dates)
      .putTextArray("itemIds", itemIds)
      .putTextArray("reasons", reasons)
      .putTextArray("sellers", sellers)
      .putIntArray("invCount", std::vector<std::int32_t>(types.size(), 0))
      .putInt("pageNumber", page);
  return o;
}

// The rows of a store page as the client's store screen reads them: one array a column.
struct StorePageRows {
  std::vector<std::string> types, names, datas, prices, currencies, dates, sellers, itemIds;
  template <class Currency>
  void add(const std::string& name, std::string data, std::int64_t price, Currency currency, std::string date,
           std::string seller, std::string itemId) {
    types.push_back("auction");
    names.push_back(name);
    datas.push_back(std::move(data));
    prices.push_back(std::to_string(price));
    currencies.push_back(currencyText(currency));
    dates.push_back(std::move(date));
    sellers.push_back(std::move(seller));
    itemIds.push_back(std::move(itemId));
  }
  gs::Object page(std::int32_t number) const {
    gs::Object o;
    o.putTextArray("types", types)
        .putTextArray("names", names)
        .putTextArray("datas", datas)
        .putTextArray("prices", prices)
        .putTextArray("currencies", currencies)
        .putTextArray("dates", dates)
        .putTextArray("sellers", sellers)
        .putTextArray("itemIds", itemIds)
        .putInt("pageNumber", number);
    return o;
  }
};

// One page of a store's listings: newest first, or cheapest first; the search matches item names.
gs::Object auctionPage(const Store& store, std::string_view storeId, std::string_view search, bool byPrice,
                       std::int32_t page) {
  std::string scope = scoped("auction", storeId);
  std::vector<std::pair<std::string, Listing>> rows;
  const std::string wanted = lowered(search);
  for (const std::string& sn : store.keys(scope)) {
    auto l = listing(store, scope, sn);
    if (!l) continue;
    if (!wanted.empty() && lowered(l->name).find(wanted) == std::string::npos) continue;
    rows.emplace_back(sn, *l);
  }
  std::stable_sort(rows.begin(), rows.end(), [byPrice](const auto& a, const auto& b) {
    if (byPrice && a.second.price != b.second.price) return a.second.price < b.second.price;
    return a.second.posted > b.second.posted;
  });
  StorePageRows out;
  const std::size_t first = page < 0 ? rows.size() : std::size_t(page) * AUCTION_PAGE_SIZE;
  for (std::size_t i = first; i < rows.size() && i < first + AUCTION_PAGE_SIZE; ++i) {
    const auto& [sn, l] = rows[i];
    out.add(l.name, itemRecord(sn, l.count), l.price, l.currency, dateText(l.posted), l.seller, sn);
  }
  return out.page(page);
}

// A fixed store's page: each of its articles at the catalog's price, never sold out; the store is the seller.
gs::Object fixedStorePage(const Store& store, std::string_view storeId, const std::vector<std::string>& articles,
                          std::int32_t page) {
  StorePageRows out;
  for (const std::string& name : page == 0 ? articles : std::vector<std::string>{}) {
    if (auto a = article(store, name)) out.add(name, itemRecord("", 1), a->price, a->currency, "", std::string(storeId), name);
  }
  return out.page(page);
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Takes amount of the named item from the entries that hold it, and tells the client what each lost.
void take(GameServer& server, const std::string& user, std::string_view name, std::int32_t amount) {
  Store& store = server.store();
  const std::string inv = scoped("inv", user);
  for (const std::string& sn : store.keys(inv)) {
    if (amount <= 0) return;
    if (records::inOpenTrade(store, user, sn)) continue;
    auto item = findItem(store, inv, sn);
    if (!item || item->name != name || item->count <= 0) continue;
    const std::int32_t used = std::min(amount, item->count);
    item->count -= used;
    amount -= used;
    putItem(store, inv, sn, *item);
    queueItemTaken(server, user, sn, name, used);
  }
}

// The server's multiplier of materials for a recipe made above its level (1 unless configured).
double upscaleMult(const Store& store) {
  auto text = getText(store, "config", "scrapeUpscaleMult");
  return text ? std::atof(text->c_str()) : 1.0;
}

// The saved record of a made item: serial, count, level and tier at position 0.
std::string madeRecord(std::string_view sn, std::int32_t level, std::int32_t tier) {
  nlohmann::json record;
  record["saveItemList0sn"] = std::string(sn);
  record["saveItemList0count"] = 1;
  record["saveItemList0level"] = level;
  record["saveItemList0tier"] = tier;
  return record.dump();
}

// One page of a crafting category's recipes: newest first ("date"), else in the server's index (by name).
std::optional<gs::Object> recipePage(const Store& store, std::string_view category, bool newest, std::int32_t page) {
  struct Row {
    std::string name;
    records::Recipe recipe;
    std::int32_t order = 0;
  };
  std::vector<Row> rows;
  for (const std::string& name : store.keys("recipes")) {
    auto r = records::recipe(store, name);
    auto text = getText(store, "recipes", name);
    if (!r || r->category != category || !text) continue;
    rows.push_back({name, *r, std::atoi(split(*text, '|').back().c_str())});
  }
  if (rows.empty()) return std::nullopt;  // not a crafting category
  std::stable_sort(rows.begin(), rows.end(), [newest](const Row& a, const Row& b) {
    return newest ? a.order > b.order : a.name < b.name;
  });
  std::vector<std::string> types, names, sellers, datas, dates, itemIds, prices;
  std::vector<std::int32_t> counts;
  const std::size_t first = page < 0 ? rows.size() : std::size_t(page) * AUCTION_PAGE_SIZE;
  for (std::size_t i = first; i < rows.size() && i < first + AUCTION_PAGE_SIZE; ++i) {
    const Row& row = rows[i];
    nlohmann::json record;
    record["saveItemList0level"] = row.recipe.level;
    record["saveItemList0tier"] = row.recipe.tier;
    types.emplace_back(category);
    names.push_back(row.name);
    sellers.push_back(record.dump());
    datas.push_back(row.recipe.materials);
    dates.push_back(row.recipe.noDownScale ? "1" : "0");
    counts.push_back(1);
    itemIds.push_back(row.name);
    prices.push_back("0");
  }
  gs::Object o;
  o.putTextArray("types", types).putTextArray("names", names).putTextArray("sellers", sellers)
      .putTextArray("datas", datas).putTextArray("dates", dates).putIntArray("invCount", counts)
      .putTextArray("itemIds", itemIds).putTextArray("prices", prices).putInt("pageNumber", page);
  return o;
}

// The player's locker, one page of parallel arrays: newest first, or by the storage index (the serials' order).
constexpr std::size_t STORAGE_PAGE_SIZE = 10;
constexpr std::size_t MAX_STORED_ENTRIES = 500;

gs::Object storagePage(const Store& store, std::string_view user, bool newestFirst, std::int32_t page) {
  const std::string scope = scoped("storage", user), when = scoped("storedAt", user);
  struct Row {
    std::string sn;
    Item item;
    std::int64_t at = 0;
  };
  std::vector<Row> all;
  for (const std::string& sn : store.keys(scope))
    if (auto item = findItem(store, scope, sn))
      all.push_back({sn, *item, std::atoll(getText(store, when, sn).value_or("0").c_str())});
  if (newestFirst)
    std::stable_sort(all.begin(), all.end(), [](const Row& a, const Row& b) { return a.at > b.at; });
  std::vector<std::string> types, names, datas, ids, dates, prices;
  const std::size_t from = page < 0 ? all.size() : std::size_t(page) * STORAGE_PAGE_SIZE;
  for (std::size_t i = from; i < all.size() && i < from + STORAGE_PAGE_SIZE; ++i) {
    types.push_back("storage");
    names.push_back(all[i].item.name);
    datas.push_back(storedItemRecord(store, user, all[i].sn, all[i].item.count));
    ids.push_back(all[i].sn);
    dates.push_back(dateText(all[i].at));
    prices.push_back("0");
  }
  gs::Object o;
  o.putTextArray("types", types).putTextArray("names", names).putTextArray("datas", datas).putTextArray("itemIds", ids)
      .putTextArray("dates", dates).putTextArray("prices", prices).putInt("pageNumber", page);
  return o;
}

}  // namespace

std::string giveArriving(Store& store, std::string_view user, std::string_view name, std::int32_t count,
                         const std::function<std::string()>& fresh) {
  std::optional<std::string> held = records::stacksAsOne(name) ? heldStack(store, user, name) : std::nullopt;
  if (held && records::itemCount(store, user, *held) > INT32_MAX - count) held.reset();
  const std::string key = held ? *held : fresh();
  records::giveItem(store, user, key, name, records::itemCount(store, user, key) + count);
  return key;
}

void registerEconomyHandlers(GameServer& server) {
  Store& store = server.store();
  records::openCatalog(store);

  // The price is the server's catalog price (or its dynamic offer's), never one the client names.
  answer(server, 75, [&store, &server](const Request& r) {
    const std::string* itemId = r.params.getText("itemId");
    std::int32_t count = r.params.getInt("count").value_or(0);
    if (!itemId || !validCount(count)) return status(false, "badRequest");
    if (auto offer = buyDynamicOffer(server, r, *itemId, count)) return *offer;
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
    const std::string sn = giveArriving(store, r.userName, *itemId, count, [&] { return newSerial(store, r.userName, *itemId); });
    // The client applies the change when it fetches its queued messages; that ends its purchase. An entry
    // without serial is told by its kind alone, as its losses are.
    server.queueActionMessage(r.userName, PICKUP_ITEM,
                              *itemId + "|" + std::to_string(count) + "|" +
                                  (sn.front() == '?' ? "{\"saveItemList0count\":" + std::to_string(count) + "}"
                                                     : itemRecord(sn, count)));
    queueCurrencyChange(server, r.userName, a->currency, -cost);
    gs::Object o = status(true);
    o.putText("sn", sn).putText("currency", a->currency).putInt("paid", std::int32_t(cost));
    return o;
  }, true);

  answer(server, 76, [&store, &server](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    const std::string* name = r.params.getText("itemName");
    std::int32_t count = r.params.getInt("count").value_or(0);
    if (!sn || !name || !validCount(count)) return status(false, "badRequest");
    if (records::inOpenTrade(store, r.userName, *sn)) return status(false, "inTrade");
    auto item = ownedForSale(store, r.userName, *sn, *name);
    if (!item || item->count < count) return status(false, "notOwner");
    auto a = article(store, item->name);
    // The store's share of the catalog price, as the store screen shows it: count times price times 85 %,
    // truncated. An item the catalog lacks fetches 1 a piece.
    const std::int64_t got = a ? std::int64_t(a->price) * count * SELL_SHARE_PERCENT / 100 : count;
    std::string currency = a ? a->currency : "$";
    item->count -= count;
    putItem(store, scoped("inv", r.userName), *sn, *item);
    records::setMoney(store, r.userName, currency, records::money(store, r.userName, currency) + got);
    server.queueActionMessage(r.userName, PICKUP_ITEM, "remove|" + *sn + "|" + std::to_string(count));
    queueCurrencyChange(server, r.userName, currency, got);
    gs::Object o = status(true);
    o.putInt("got", static_cast<std::int32_t>(got));
    return o;
  }, true);

  // A scene quest's money requirement: the server's own fee, taken from its wallet record; the price the
  // client shows must be that fee. The client takes the paid amount from its purse on the answer.
  answer(server, 480, [&store](const Request& r) {
    const std::string* quest = r.params.getText("quest");
    const std::optional<std::int32_t> price = r.params.getInt("price");
    if (!quest || !price) return status(false, "badRequest");
    auto fee = getText(store, "questFee", *quest);
    if (!fee) return status(false, "unknownQuest");
    const std::int64_t cost = std::atoll(fee->c_str());
    if (cost != *price) return status(false, "priceChanged");
    const std::int64_t wallet = records::money(store, r.userName, "$");
    if (wallet < cost) return status(false, "notEnoughMoney");
    records::setMoney(store, r.userName, "$", wallet - cost);
    gs::Object o = status(true);
    o.putInt("paid", std::int32_t(cost));
    return o;
  }, true);

  // Listings: an auction house by its store id (parallel arrays, one page), or the player's storage.
  answer(server, 73, [&store](const Request& r) {
    const std::string* type = r.params.getText("type");
    if (type && *type == "auction") {
      const std::string* storeId = r.params.getText("storeId");
      const std::string* search = r.params.getText("searchString");
      const std::string* sortBy = r.params.getText("sortBy");
      if (const auto* articles = storeId ? records::fixedStoreArticles(*storeId) : nullptr)
        return fixedStorePage(store, *storeId, *articles, r.params.getInt("pageNumber").value_or(0));
      return auctionPage(store, storeId ? *storeId : "", search ? *search : "", sortBy && *sortBy == "price",
                         r.params.getInt("pageNumber").value_or(0));
    }
    if (type && *type == "bounty_") return bountyPage(store, r.params.getInt("pageNumber").value_or(0));
    if (type) {
      const std::string* sortBy = r.params.getText("sortBy");
      if (auto stats = fightPage(store, *type, r.params.getText("typePrefix"), sortBy && *sortBy == "date",
                                 r.params.getInt("pageNumber").value_or(0)))
        return *stats;
    }
    if (type && *type != "storage") {
      const std::string* sortBy = r.params.getText("sortBy");
      if (auto page = recipePage(store, *type, sortBy && *sortBy == "date", r.params.getInt("pageNumber").value_or(0)))
        return *page;
    }
    if (type && *type == "storage") {
      const std::string* sortBy = r.params.getText("sortBy");
      return storagePage(store, r.userName, sortBy && *sortBy == "date", r.params.getInt("pageNumber").value_or(0));
    }
    gs::Object o;
    o.putTextArray("items", {}).putInt("pageNumber", r.params.getInt("pageNumber").value_or(0));
    return o;
  }, false);

  // Listed at the asked price; the tax is the server's (a tenth), not the "priceAfterTax" claimed. The item
  // leaves the seller's records and, through a queued item change, the seller's client.
  answer(server, 71, [&store, &server](const Request& r) {
    auto refused = [&server, &r](const char* why) {
      server.log("auction listing of " + r.userName + " refused: " + why);
      return status(false, why);
    };
    const std::string* storeId = r.params.getText("storeId");
    const std::string* sn = r.params.getText("itemId");
    const std::string* name = r.params.getText("itemName");
    const std::string* currencyText = r.params.getText("currency");
    std::int32_t price = r.params.getInt("price").value_or(0);
    std::int32_t count = r.params.getInt("count").value_or(0);
    // The empty id is the market of a place without a building of its own (the home base's computer).
    if (!storeId || storeId->size() > MAX_STORE_ID || !sn || sn->empty() || sn->find('|') != std::string::npos ||
        !currencyText || price <= 0 || price > MAX_PRICE || !validCount(count))
      return refused("badRequest");
    std::optional<std::string> currency = auctionCurrency(*currencyText);
    if (!currency) return refused("badCurrency");
    std::string scope = scoped("auction", *storeId);
    std::vector<std::string> listed = store.keys(scope);
    if (listed.size() >= MAX_LISTINGS_PER_STORE) return refused("auctionFull");
    if (std::find(listed.begin(), listed.end(), *sn) != listed.end()) return refused("alreadyListed");
    std::string inv = scoped("inv", r.userName);
    if (records::inOpenTrade(store, r.userName, *sn)) return status(false, "inTrade");
    auto item = name ? ownedForSale(store, r.userName, *sn, *name) : findItem(store, inv, *sn);
    if (!item || item->count < count) return refused("notOwner");
    std::size_t own = 0;
    for (const std::string& key : listed)
      if (auto l = listing(store, scope, key); l && l->seller == r.userName) ++own;
    if (own >= MAX_LISTINGS_PER_SELLER) return refused("tooManyListings");
    item->count -= count;
    putItem(store, inv, *sn, *item);
    Listing l{r.userName, item->name, *currency, price, count, price - price / 10, nowMillis()};
    putListing(store, scope, *sn, l);
    server.queueActionMessage(r.userName, PICKUP_ITEM, "remove|" + *sn + "|" + std::to_string(count));
    server.log("auction: " + r.userName + " lists " + std::to_string(count) + " " + item->name + " for " + *currency +
               " " + std::to_string(price));
    return status(true);
  }, true);

  answer(server, 72, [&store, &server](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    const std::string* storeId = r.params.getText("storeId");
    if (!sn || !storeId) return status(false, "badRequest");
    std::string scope = scoped("auction", *storeId);
    auto l = listing(store, scope, *sn);
    if (!l) return status(false, "sold");
    if (l->seller == r.userName) return status(false, "ownItem");
    if (store.keys(scoped("inv", r.userName)).size() >= MAX_OWNED_ENTRIES) return status(false, "inventoryFull");
    std::int64_t wallet = records::money(store, r.userName, l->currency);
    if (wallet < l->price) return status(false, "notEnoughMoney");
    records::setMoney(store, r.userName, l->currency, wallet - l->price);
    records::setMoney(store, l->seller, l->currency, records::money(store, l->seller, l->currency) + l->net);
    store.erase(scope, *sn);
    records::giveItem(store, r.userName, *sn, l->name, l->count);
    server.queueActionMessage(r.userName, PICKUP_ITEM,
                              l->name + "|" + std::to_string(l->count) + "|" + itemRecord(*sn, l->count));
    queueCurrencyChange(server, r.userName, l->currency, -std::int64_t(l->price));
    queueCurrencyChange(server, l->seller, l->currency, l->net);
    server.log("auction: " + r.userName + " buys " + std::to_string(l->count) + " " + l->name + " of " + l->seller +
               " for " + l->currency + " " + std::to_string(l->price));
    return status(true);
  }, true);

  answer(server, 98, [&store, &server](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    std::int32_t count = r.params.getInt("count").value_or(0);
    if (!sn || !validCount(count)) return status(false, "badRequest");
    std::string inv = scoped("inv", r.userName), storage = scoped("storage", r.userName);
    if (records::inOpenTrade(store, r.userName, *sn)) return status(false, "inTrade");
    auto item = findItem(store, inv, *sn);
    if (!item) item = bindClientSerial(store, r.userName, *sn, count);
    if (!item || item->count < count) return status(false, "notOwner");
    auto before = findItem(store, storage, *sn);
    if (!before && store.keys(storage).size() >= MAX_STORED_ENTRIES) return status(false, "storageFull");
    item->count -= count;
    putItem(store, inv, *sn, *item);
    Item stored = before.value_or(Item{item->name, 0});
    stored.count += count;
    putItem(store, storage, *sn, stored);
    // The save the item leaves next will no longer hold its state: the locker keeps it meanwhile.
    if (!before) {
      if (auto fields = savedItemFields(store, r.userName, *sn)) putText(store, scoped("storedRecord", r.userName), *sn, *fields);
      else store.erase(scoped("storedRecord", r.userName), *sn);
    }
    putText(store, scoped("storedAt", r.userName), *sn, std::to_string(nowMillis()));
    server.queueActionMessage(r.userName, PICKUP_ITEM, "remove|" + *sn + "|" + std::to_string(count));
    server.log(r.userName + " stored " + std::to_string(count) + " " + item->name + " in the locker");
    return status(true);
  }, true);

  answer(server, 99, [&store, &server](const Request& r) {
    const std::string* sn = r.params.getText("itemId");
    if (!sn) return status(false, "badRequest");
    const std::string storage = scoped("storage", r.userName);
    auto stored = findItem(store, storage, *sn);
    if (!stored) return status(false, "notStored");
    const std::string key = giveArriving(store, r.userName, stored->name, stored->count, [&] { return *sn; });
    const std::string record = storedItemRecord(store, r.userName, *sn, stored->count, key);
    store.erase(storage, *sn);
    store.erase(scoped("storedAt", r.userName), *sn);
    store.erase(scoped("storedRecord", r.userName), *sn);
    server.queueActionMessage(r.userName, PICKUP_ITEM, stored->name + "|" + std::to_string(stored->count) + "|" + record);
    server.log(r.userName + " took " + std::to_string(stored->count) + " " + stored->name + " out of the locker");
    return status(true);
  }, true);

  // Made only from materials the player holds, which it takes. A class named with the request asks for the
  // recipe's item at the player's level, with materials scaled by the server's own rule.
  answer(server, 97, [&store, &server](const Request& r) {
    const std::string* name = r.params.getText("itemId");
    if (!name) return status(false, "badRequest");
    auto recipe = records::recipe(store, *name);
    if (!recipe) return status(false, "unknownRecipe");
    const std::string* clz = r.params.getText("clz");
    if (!clz && r.params.contains("cfc")) return status(false, "badRequest");
    const std::int32_t playerLevel = records::level(store, r.userName);
    std::int32_t level = recipe->level;
    double factor = 1;
    if (clz) {
      if (recipe->itemClass.empty() || *clz != recipe->itemClass) return status(false, "notScalable");
      if (playerLevel < recipe->level && recipe->noDownScale) return status(false, "noDownScale");
      if (playerLevel > recipe->level && recipe->level > 0)
        factor = double(playerLevel) / double(recipe->level) * upscaleMult(store);
      level = playerLevel;
    }
    std::vector<std::pair<std::string, std::int32_t>> needs;
    for (const std::string& entry : split(recipe->materials, ',')) {
      auto kv = split(entry, '=');
      if (kv.size() != 2) continue;
      const std::int32_t n = std::atoi(kv[1].c_str());
      std::int32_t amount = static_cast<std::int32_t>(std::trunc(factor * n));
      if (amount < 1) amount = 1;
      needs.emplace_back(trim(kv[0]), amount);
    }
    for (const auto& [material, amount] : needs)
      if (records::heldCount(store, r.userName, material) < amount) return status(false, "missingMaterials");
    std::string used;
    for (const auto& [material, amount] : needs) {
      take(server, r.userName, material, amount);
      used += (used.empty() ? "" : ", ") + std::to_string(amount) + " " + material;
    }
    server.log("craft: " + r.userName + " makes " + *name + " at level " + std::to_string(level) + " of " + used);
    std::string sn = newSerial(store, r.userName, *name);
    records::giveItem(store, r.userName, sn, *name, 1);
    server.queueActionMessage(r.userName, PICKUP_ITEM,
                              *name + "|1|" + madeRecord(sn, level, recipe->tier));
    gs::Object o = status(true);
    o.putText("sn", sn);
    return o;
  }, true);

  // A present box the player owns: empty until wrapped. Using it changes nothing on the server.
  answer(server, 137, [&store](const Request& r) {
    const std::string* p = r.params.getText("p");
    if (!p) return status(false, "badRequest");
    // A box the player holds without serial (a grant) takes the serial its client gave it.
    if (!findItem(store, scoped("inv", r.userName), *p) && !bindClientSerial(store, r.userName, *p, 1))
      return status(false, "notOwner");
    gs::Object o = status(true);
    o.putBool("isEmpty", !getText(store, "present", *p));
    return o;
  }, true);

  // Wrapping: box and item must be the player's and the box empty; the item leaves the inventory into the
  // present's record and the box becomes a gift under the same serial.
  server.onRequest(138, [&store, &server](const Request& r) {
    const std::string* p = r.params.getText("p");
    const std::string* i = r.params.getText("i");
    std::int32_t count = r.params.getInt("c").value_or(0);
    if (!p || !i || *p == *i || !validCount(count)) return;
    auto refuse = [&](const std::string& why) {
      server.logRefusal(r.userName, "present", "present " + *p + " of " + r.userName + " refused: " + why);
    };
    if (records::inOpenTrade(store, r.userName, *i) || records::inOpenTrade(store, r.userName, *p))
      return refuse("in an open trade");
    std::string inv = scoped("inv", r.userName);
    auto present = findItem(store, inv, *p);
    if (!present) present = bindClientSerial(store, r.userName, *p, 1);
    auto item = findItem(store, inv, *i);
    if (!item) item = bindClientSerial(store, r.userName, *i, count);
    if (!present) return refuse("holds no such box");
    if (getText(store, "present", *p)) return refuse("the box is not empty");
    if (!item || item->count < count)
      return refuse("holds " + std::to_string(item ? item->count : 0) + " of " + *i + ", not " +
                    std::to_string(count));
    server.log(r.userName + " wraps " + std::to_string(count) + " " + item->name + " in present " + *p);
    item->count -= count;
    putItem(store, inv, *i, *item);
    putText(store, "present", *p, *i + "|" + item->name + "|" + std::to_string(count));
    putItem(store, inv, *p, Item{PRESENT_GIFT, 1});
    server.queueActionMessage(r.userName, PICKUP_ITEM, "remove|" + *i + "|" + std::to_string(count));
    server.queueActionMessage(r.userName, PICKUP_ITEM, "remove|" + *p + "|1");
    server.queueActionMessage(r.userName, PICKUP_ITEM, std::string(PRESENT_GIFT) + "|1|" + itemRecord(*p, 1));
  });

  // Opening a gift the player holds (not one in an open trade): its contents go to the player, once.
  server.onRequest(136, [&store, &server](const Request& r) {
    const std::string* p = r.params.getText("p");
    if (!p || records::inOpenTrade(store, r.userName, *p)) return;
    std::string inv = scoped("inv", r.userName);
    auto content = getText(store, "present", *p);
    if (!findItem(store, inv, *p) || !content) return;
    auto f = split(*content, '|');
    store.erase("present", *p);
    store.erase(inv, *p);
    server.queueActionMessage(r.userName, PICKUP_ITEM, "remove|" + *p + "|1");
    if (f.size() != 3) return;
    const std::int32_t count = std::atoi(f[2].c_str());
    server.log(r.userName + " opens present " + *p + ": " + std::to_string(count) + " " + f[1]);
    records::giveItem(store, r.userName, f[0], f[1], records::itemCount(store, r.userName, f[0]) + count);
    server.queueActionMessage(r.userName, PICKUP_ITEM, f[1] + "|" + std::to_string(count) + "|" + itemRecord(f[0], count));
  });
}

}  // namespace servers::game::feature

namespace servers::game::records {
std::string itemRecord(std::string_view sn, std::int32_t count) { return feature::itemRecord(sn, count); }

std::int32_t heldCount(const Store& store, std::string_view user, std::string_view name) {
  const std::string inv = feature::scoped("inv", user);
  std::int64_t n = 0;
  for (const std::string& sn : store.keys(inv)) {
    if (inOpenTrade(store, user, sn)) continue;
    if (auto item = feature::findItem(store, inv, sn); item && item->name == name && item->count > 0) n += item->count;
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
}

std::int32_t bindClientSerial(Store& store, std::string_view user, std::string_view sn, std::int32_t count) {
  auto bound = feature::bindClientSerial(store, user, sn, count);
  return bound ? bound->count : 0;
}

std::int32_t takeHeld(Store& store, std::string_view user, std::string_view name, std::int32_t amount) {
  const std::string inv = feature::scoped("inv", user);
  std::int32_t taken = 0;
  for (const std::string& sn : store.keys(inv)) {
    if (taken >= amount) break;
    if (inOpenTrade(store, user, sn)) continue;
    auto item = feature::findItem(store, inv, sn);
    if (!item || item->name != name || item->count <= 0) continue;
    const std::int32_t used = std::min(amount - taken, item->count);
    item->count -= used;
    taken += used;
    feature::putItem(store, inv, sn, *item);
  }
  return taken;
}

void addFight(Store& store, std::string_view winner, std::string_view loser, std::string_view kind, std::int64_t at) {
  nlohmann::json record;
  record["winner"] = std::string(winner);
  record["loser"] = std::string(loser);
  record["kind"] = std::string(kind);
  record["at"] = at;
  char id[24];
  std::snprintf(id, sizeof id, "%012zu", store.keys("fights").size());
  feature::putText(store, "fights", id, record.dump());
}

void placeBounty(Store& store, std::string_view target, std::string_view placer, std::string_view reason,
                 std::string_view name, std::string_view sn, std::int32_t count) {
  nlohmann::json record;
  record["placer"] = std::string(placer);
  record["reason"] = std::string(reason);
  record["name"] = std::string(name);
  record["sn"] = std::string(sn);
  record["count"] = count;
  feature::putText(store, "bounty", target, record.dump());
}
}  // namespace servers::game::records
