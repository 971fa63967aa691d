#include "FeatureRecords.h"
#include "gameserver_server/Grants.h"

#include <algorithm>
#include <cstdlib>

#include "gameserver_server/Store.h"
#include "gswire/Codec.h"

namespace servers::game {

namespace feature {

std::optional<std::string> getText(const Store& store, std::string_view scope, std::string_view key) {
  auto bytes = store.get(scope, key);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void putText(Store& store, std::string_view scope, std::string_view key, std::string_view value) {
  store.put(scope, key, gs::Bytes(value.begin(), value.end()));
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string scoped(std::string_view scope, std::string_view user) {
  std::string s(scope);
  s.append(".").append(user);
  return s;
}

void queueCurrencyChange(GameServer& server, const std::string& user, std::string_view currency, std::int64_t delta,
                         std::int32_t type) {
  if (delta == 0 && type == 5) return;
  const char* item = currency == "VIPs" ? "VIP Token" : currency == "Tags" ? "Name Tag" : "MoneyItem";
  // Money never stays held; the name tags and VIP tokens keep what the server sells them at.
  std::string record = "{\"saveItemList0count\":" + std::to_string(delta);
  if (auto catalog = getText(server.store(), "catalog", item)) {
    auto f = split(*catalog, '|');
    if (f.size() == 2) record += ",\"saveItemList0price\":" + std::to_string(std::atoll(f[1].c_str()));
  }
  record += "}";
  server.queueActionMessage(user, type, std::string(item) + "|" + std::to_string(delta) + "|" + record);
}

void queueItemTaken(GameServer& server, const std::string& user, std::string_view key, std::string_view name,
                    std::int32_t count) {
  if (count <= 0 || key.empty()) return;
  if (key.front() != '?') {
    server.queueActionMessage(user, 5, "remove|" + std::string(key) + "|" + std::to_string(count));
    return;
  }
  const std::string n = std::to_string(-std::int64_t(count));
  server.queueActionMessage(user, 5, std::string(name) + "|" + n + "|{\"saveItemList0count\":" + n + "}");
}

gs::Object status(bool ok, std::string_view err) {
  gs::Object o;
  o.putBool("status", ok);
  if (!err.empty()) o.putText("err", err);
  return o;
}

void answer(GameServer& server, std::int16_t code, Build build, bool appliesOnce) {
  server.onRequest(code, answering(server, code, std::move(build), appliesOnce));
}

Handler answering(GameServer& server, std::int16_t code, Build build, bool appliesOnce) {
  return [&server, code, build = std::move(build), appliesOnce](const Request& r) {
    std::optional<std::int64_t> rq = appliesOnce ? r.params.getLong("rq") : std::nullopt;
    std::string scope = scoped("applied", r.userName);
    std::string key = std::to_string(code) + ":" + (rq ? std::to_string(*rq) : std::string());
    if (rq) {
      if (auto kept = server.store().get(scope, key)) {
        auto decoded = gs::decodePayload(*kept);
        if (decoded.ok()) {
          if (server.config().log) server.config().log(escapeForLog("request " + key + " of " + r.userName + " already applied"));
          r.reply(*decoded.object);
          return;
        }
      }
    }
    gs::Object out = build(r);
    if (out.getBool("status") == false) {
      const std::string* err = out.getText("err");
      server.logRefusal(r.userName, std::to_string(code), "request " + std::to_string(code) + " of " + r.userName +
                                                              " refused: " + (err ? *err : std::string("no")));
    }
    if (rq) server.store().put(scope, key, gs::encodePayload(out));
    r.reply(std::move(out));
  };
}

}  // namespace feature

namespace records {

using feature::getText;
using feature::putText;
using feature::scoped;

void setMoney(Store& store, std::string_view user, std::string_view currency, std::int64_t amount) {
  putText(store, scoped("wallet", user), currency, std::to_string(amount));
}

std::int64_t money(const Store& store, std::string_view user, std::string_view currency) {
  auto text = getText(store, scoped("wallet", user), currency);
  return text ? std::atoll(text->c_str()) : 0;
}

void setQuestFee(Store& store, std::string_view quest, std::int32_t price) {
  putText(store, "questFee", quest, std::to_string(price));
}

void openWallet(Store& store, std::string_view user) {
  if (!getText(store, scoped("wallet", user), "$")) setMoney(store, user, "$", STARTING_MONEY);
}

std::optional<std::string> walletOf(std::string_view itemName) {
  if (itemName == "Name Tag") return std::string("Tags");
  if (itemName == "VIP Token") return std::string("VIPs");
  return std::nullopt;
}

void giveItem(Store& store, std::string_view user, std::string_view sn, std::string_view name, std::int32_t count) {
  std::string key = sn.empty() ? "?" + std::string(name) : std::string(sn);
  std::string scope = scoped("inv", user);
  // Name tags and VIP tokens are the wallet's: what an entry of them held (stored before the wallet was
  // their one record) goes there too, so that every reader of the wallet sees the same figure.
  if (auto wallet = walletOf(name)) {
    store.erase(scope, key);
    if (count > 0) setMoney(store, user, *wallet, money(store, user, *wallet) + count);
    return;
  }
  if (count <= 0) {
    store.erase(scope, key);
    return;
  }
  putText(store, scope, key, std::string(name) + "|" + std::to_string(count));
}

std::int32_t itemCount(const Store& store, std::string_view user, std::string_view sn) {
  auto text = getText(store, scoped("inv", user), sn);
  if (!text) return 0;
  auto parts = feature::split(*text, '|');
  return parts.size() == 2 ? std::atoi(parts[1].c_str()) : 0;
}

// Kept as "user|serial" keys of one scope, so a server start clears what no open trade holds any more.
void lockForTrade(Store& store, std::string_view user, std::string_view sn) {
  putText(store, "tradeLock", std::string(user) + "|" + std::string(sn), "1");
}

void unlockFromTrade(Store& store, std::string_view user, std::string_view sn) {
  store.erase("tradeLock", std::string(user) + "|" + std::string(sn));
}

bool inOpenTrade(const Store& store, std::string_view user, std::string_view sn) {
  return !sn.empty() && store.get("tradeLock", std::string(user) + "|" + std::string(sn)).has_value();
}

void unlockAllTrades(Store& store) {
  for (const std::string& key : store.keys("tradeLock")) store.erase("tradeLock", key);
}

void setStoreArticle(Store& store, std::string_view name, std::string_view currency, std::int32_t price) {
  putText(store, "catalog", name, std::string(currency) + "|" + std::to_string(price));
}

// Kept as "category|materials|level|tier|class|noDownScale|order"; the order counts recipes as they come.
void setRecipe(Store& store, std::string_view name, const Recipe& r) {
  const auto old = getText(store, "recipes", name);
  std::string order = old ? feature::split(*old, '|').back() : std::to_string(store.keys("recipes").size());
  putText(store, "recipes", name,
          r.category + "|" + r.materials + "|" + std::to_string(r.level) + "|" + std::to_string(r.tier) + "|" +
              r.itemClass + "|" + (r.noDownScale ? "1" : "0") + "|" + order);
}

std::optional<Recipe> recipe(const Store& store, std::string_view name) {
  auto text = getText(store, "recipes", name);
  if (!text) return std::nullopt;
  auto f = feature::split(*text, '|');
  if (f.size() != 7) return std::nullopt;
  return Recipe{f[0], f[1], std::atoi(f[2].c_str()), std::atoi(f[3].c_str()), f[4], f[5] == "1"};
}

void setLevel(Store& store, std::string_view user, std::int32_t level) {
  putText(store, scoped("stats", user), "level", std::to_string(level));
}

std::int32_t level(const Store& store, std::string_view user) {
  auto text = getText(store, scoped("stats", user), "level");
  return text ? std::max(1, std::atoi(text->c_str())) : 1;
}

void markLevelAnswered(Store& store, std::string_view user) {
  putText(store, "levelAnswered", user, std::to_string(level(store, user)));
}

std::optional<std::int32_t> takeLevelAnswered(Store& store, std::string_view user) {
  auto text = getText(store, "levelAnswered", user);
  if (!text) return std::nullopt;
  store.erase("levelAnswered", user);
  return std::atoi(text->c_str());
}

std::int32_t tierFirstLevel(const Store& store) {
  auto text = getText(store, "config", "tierUpResetLevel");
  const std::int32_t level = text ? std::atoi(text->c_str()) : 0;
  return level > 0 ? level : TIER_FIRST_LEVEL;
}

void addForumCategory(Store& store, std::string_view name) { putText(store, "forumCategory", name, "1"); }

void setAdminLevel(Store& store, std::string_view user, std::int32_t level) {
  putText(store, "adminLevel", user, std::to_string(level));
}

void setRealEstate(Store& store, std::string_view id, std::string_view owner, std::string_view sn) {
  putText(store, "realEstate", id, std::string(owner) + "|" + std::string(sn));
}

void setQuestsPassedApproval(Store& store, std::string_view user, std::int32_t count) {
  putText(store, "questsPassedApproval", user, std::to_string(count));
}

std::int32_t questsPassedApproval(const Store& store, std::string_view user) {
  auto text = getText(store, "questsPassedApproval", user);
  return text ? std::atoi(text->c_str()) : 0;
}

void setRetroSaleItem(Store& store, std::string_view name, std::string_view data) {
  if (name.empty()) {
    store.erase("retroSale", "item");
    return;
  }
  putText(store, "retroSale", "item", name);
  putText(store, "retroSale", "data", data);
}

void addAccount(Store& store, std::string_view name) { putText(store, "accounts", name, std::string(name)); }

}  // namespace records

void registerFeatureHandlers(GameServer& server) {
  feature::registerEconomyHandlers(server);
  feature::registerDynamicStoreHandlers(server);
  feature::registerProgressHandlers(server);
  feature::registerTrackingHandlers(server);
  declareFeatureGrants(server);
}

}  // namespace servers::game
