// Dynamic stores: offers the server keeps per store id and pages to the client, each with the item's saved
// record, a currency and a price. A store's offers are bought through the store purchase, at the offer's
// own price, from the store the player was shown last; the purchase names that store.

#include <atomic>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "FeatureRecords.h"
#include "gameserver_server/Store.h"

namespace servers::game {

namespace {

constexpr const char* OFFERS = "dynStore";
constexpr const char* SHOWN = "dynShown";
constexpr const char* SHOWN_PREFIX = "id:";
constexpr std::size_t PAGE_SIZE = 10;
constexpr std::size_t MAX_STORE_ID = 64;
constexpr std::size_t MAX_OWNED_ENTRIES = 2000;
constexpr std::int32_t PICKUP_ITEM = 5;
constexpr std::int64_t MAX_AMOUNT = 1'000'000;
// The client reads a bar inside a queued item change's record as this text.
constexpr const char* PIPE_ESCAPE = "zelpipedelimzel";

struct Offer {
  std::string name, currency, data;
  std::int32_t price = 0;
};

std::string offerScope(std::string_view storeId) { return feature::scoped(OFFERS, storeId); }

std::optional<Offer> readOffer(const Store& store, std::string_view storeId, std::string_view name) {
  auto text = feature::getText(store, offerScope(storeId), name);
  if (!text) return std::nullopt;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_object() || !parsed["c"].is_string() || !parsed["p"].is_number_integer() || !parsed["d"].is_string())
    return std::nullopt;
  return Offer{std::string(name), parsed["c"], parsed["d"], parsed["p"]};
}

// The text the client shows and pays a currency by.
std::string currencyWord(std::string_view currency) {
  if (currency == "Tags") return "Name Tag";
  if (currency == "VIPs") return "VIP Token";
  return "Lunch Money";
}

std::string escapedPipes(std::string text) {
  for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at)) {
    text.replace(at, 1, PIPE_ESCAPE);
    at += std::char_traits<char>::length(PIPE_ESCAPE);
  }
  return text;
}

gs::Object page(Store& store, const Request& r) {
  gs::Object o;
  const std::string* id = r.params.getText("storeId");
  const std::string storeId = id ? *id : std::string();
  const std::int32_t index = r.params.getInt("index").value_or(0);
  if (storeId.size() > MAX_STORE_ID || index < 0) return o;
  // Prefixed: the misc list's empty id is a value the store keeps too.
  feature::putText(store, SHOWN, r.userName, SHOWN_PREFIX + storeId);
  const std::vector<std::string> names = store.keys(offerScope(storeId));
  std::size_t entry = 0;
  for (std::size_t i = std::size_t(index) * PAGE_SIZE; i < names.size() && entry < PAGE_SIZE; ++i) {
    auto offer = readOffer(store, storeId, names[i]);
    if (!offer) continue;
    const std::string n = std::to_string(entry++);
    o.putText("name" + n, offer->name)
        .putText("data" + n, offer->data)
        .putText("vc" + n, currencyWord(offer->currency))
        .putInt("price" + n, offer->price);
  }
  return o;
}

}  // namespace

namespace feature {

std::optional<gs::Object> buyDynamicOffer(GameServer& server, const Request& r, std::string_view itemId,
                                          std::int32_t count) {
  Store& store = server.store();
  // Only a purchase that names the dynamic store is one of its offers; a fixed store's pays the catalog.
  const std::string* storeId = r.params.getText("storeId");
  if (!storeId) return std::nullopt;
  auto shown = getText(store, SHOWN, r.userName);
  if (!shown || *shown != SHOWN_PREFIX + *storeId) return status(false, "offerGone");
  auto offer = readOffer(store, *storeId, itemId);
  if (!offer) return status(false, "offerGone");
  const std::int64_t cost = std::int64_t(offer->price) * count;
  const std::int64_t wallet = records::money(store, r.userName, offer->currency);
  if (wallet < cost) return status(false, "notEnoughMoney");
  if (store.keys(scoped("inv", r.userName)).size() >= MAX_OWNED_ENTRIES) return status(false, "inventoryFull");
  auto record = nlohmann::json::parse(offer->data, nullptr, false);
  if (!record.is_object()) record = nlohmann::json::object();
  const auto& kept = record["saveItemList0count"];
  const std::int64_t each = kept.is_number_integer() && kept.get<std::int64_t>() >= 1 ? kept.get<std::int64_t>() : 1;
  if (each * count > MAX_AMOUNT) return status(false, "badRequest");
  const auto amount = std::int32_t(each * count);
  // The counter starts again with the process; the records it serves may be older.
  static std::atomic<std::uint64_t> next{1};
  std::string sn;
  do sn = std::string(r.userName) + ",dyn" + std::to_string(next++) + "," + offer->name;
  while (getText(store, scoped("inv", r.userName), sn));
  record["saveItemList0sn"] = sn;
  record["saveItemList0count"] = amount;
  records::setMoney(store, r.userName, offer->currency, wallet - cost);
  records::giveItem(store, r.userName, sn, offer->name, amount);
  server.queueActionMessage(r.userName, PICKUP_ITEM,
                            offer->name + "|" + std::to_string(amount) + "|" + escapedPipes(record.dump()));
  queueCurrencyChange(server, r.userName, offer->currency, -cost);
  gs::Object o = status(true);
  o.putText("sn", sn).putText("currency", offer->currency).putInt("paid", std::int32_t(cost));
  return o;
}

void registerDynamicStoreHandlers(GameServer& server) {
  Store& store = server.store();
  answer(server, 124, [&store](const Request& r) { return page(store, r); }, false);
}

}  // namespace feature

namespace records {

bool setDynamicStoreOffer(Store& store, std::string_view storeId, std::string_view name, std::string_view data,
                          std::string_view currency, std::int32_t price) {
  const std::string c = currency == "Tags" || currency == "Name Tag"   ? "Tags"
                        : currency == "VIPs" || currency == "VIP Token" ? "VIPs"
                        : currency == "$" || currency == "Lunch Money"  ? "$"
                                                                        : "";
  if (c.empty() || name.empty() || price < 0 || storeId.size() > MAX_STORE_ID) return false;
  if (!nlohmann::json::parse(data, nullptr, false).is_object()) return false;
  const nlohmann::json offer = {{"c", c}, {"p", price}, {"d", std::string(data)}};
  feature::putText(store, offerScope(storeId), name, offer.dump());
  return true;
}

bool hasDynamicStoreOffer(const Store& store, std::string_view storeId, std::string_view name) {
  return feature::getText(store, offerScope(storeId), name).has_value();
}

}  // namespace records

}  // namespace servers::game
