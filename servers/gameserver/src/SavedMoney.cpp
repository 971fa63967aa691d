// The lunch money a state save claims, against the server's wallet. Money the client gave up on its own
// (the penalty for leaving a fight) leaves the wallet too; more than the wallet vouches for is not kept.
#include "SavedMoney.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include <cstdlib>
#include <string>

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Store.h"
#include "gswire/Codec.h"

#include <nlohmann/json.hpp>

namespace servers::game {

namespace {

constexpr std::int32_t PICKUP_ITEM = 5;
constexpr std::string_view MONEY_GRANT = "MoneyItem|";

// The item changes queued for the player that its client has not confirmed yet: the state it saves lacks them.
std::vector<std::string> unconfirmedPickups(const Store& store, std::string_view user) {
  const std::string scope = "actionMessage." + std::string(user);
  std::vector<std::string> bodies;
  for (const std::string& key : store.keys(scope)) {
    auto stored = store.get(scope, key);
    if (!stored) continue;
    auto m = gs::decodePayload(*stored);
    if (!m.ok() || m.object->getInt("type").value_or(0) != PICKUP_ITEM) continue;
    if (const gs::Bytes* body = m.object->getBytes("body")) bodies.emplace_back(body->begin(), body->end());
  }
  return bodies;
}

// Money changes not confirmed yet: the purse a save claims lacks them.
std::int64_t unconfirmedMoney(const Store& store, std::string_view user) {
  std::int64_t sum = 0;
  for (const std::string& text : unconfirmedPickups(store, user))
    if (text.starts_with(MONEY_GRANT)) sum += std::atoll(text.c_str() + MONEY_GRANT.size());
  return sum;
}

// Whether a level raise is not confirmed yet: a save without it says nothing of the level the server gave.
bool unconfirmedLevelRaise(const Store& store, std::string_view user) {
  const auto bodies = unconfirmedPickups(store, user);
  return std::any_of(bodies.begin(), bodies.end(),
                     [](const std::string& text) { return text.starts_with("LevelUp|") || text.starts_with("UpTier|"); });
}

}  // namespace

void settleSavedLevel(GameServer& server, std::string_view user, const gs::Bytes& state) {
  Store& store = server.store();
  const nlohmann::json record = nlohmann::json::parse(state.begin(), state.end(), nullptr, false);
  if (!record.is_object()) return;
  auto at = record.find("level");
  if (at == record.end() || !at->is_number_integer()) return;
  const std::int64_t saved = at->get<std::int64_t>();
  const std::int32_t kept = records::level(store, user);
  const std::optional<std::int32_t> answered = records::takeLevelAnswered(store, user);
  if (saved < 1 || saved >= kept || unconfirmedLevelRaise(store, user)) return;
  if (answered && saved == *answered - 1) return;  // made before the raise's answer came
  records::setLevel(store, user, static_cast<std::int32_t>(saved));
  server.log("level of " + std::string(user) + " follows its saved level down to " + std::to_string(saved));
}

gs::Bytes settleSavedMoney(GameServer& server, std::string_view user, const gs::Bytes& state) {
  Store& store = server.store();
  // An account the server keeps no wallet for has no money here to weigh the claim against.
  if (!store.get("wallet." + std::string(user), "$")) return state;
  nlohmann::ordered_json record = nlohmann::ordered_json::parse(state.begin(), state.end(), nullptr, false);
  if (!record.is_object()) return state;
  auto at = record.find("lunchMoney");
  if (at == record.end()) return state;
  const std::int64_t wallet = records::money(store, user, "$");
  const std::int64_t vouched = std::max<std::int64_t>(0, wallet - unconfirmedMoney(store, user));
  // Money in any other form (a fraction, an exponent, a text, a number past 32 bits) is not a purse the
  // client keeps: the wallet's amount is written in its place.
  const bool integer = at->is_number_integer() && at->get<std::int64_t>() >= 0 && at->get<std::int64_t>() <= INT32_MAX;
  if (!integer) {
    server.logRefusal(std::string(user), "save", "saved money of " + std::string(user) + " is no whole amount (" +
                                                     at->dump() + "); kept at the wallet's");
    *at = vouched;
    const std::string text = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return gs::Bytes(text.begin(), text.end());
  }
  const std::int64_t claimed = at->get<std::int64_t>();
  if (claimed < vouched) {
    records::setMoney(store, user, "$", std::max<std::int64_t>(0, wallet - (vouched - claimed)));
    server.log("wallet of " + std::string(user) + " follows its saved money down by " +
               std::to_string(vouched - claimed));
    return state;
  }
  if (claimed == vouched) return state;
  server.log("saved money of " + std::string(user) + " (" + std::to_string(claimed) + ") over its wallet (" +
             std::to_string(vouched) + "); kept at the wallet's");
  *at = vouched;
  const std::string text = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return gs::Bytes(text.begin(), text.end());
}

}  // namespace servers::game

namespace servers::game {

namespace {

// Kinds the server keeps as currencies, not as items: their counts follow the wallet.
bool isCurrencyItem(std::string_view name) { return records::walletOf(name) || name == "MoneyItem"; }

std::string itemField(std::size_t index, std::string_view field) {
  return "saveItemList" + std::to_string(index) + std::string(field);
}

}  // namespace

gs::Bytes settleSavedItems(GameServer& server, std::string_view user, const gs::Bytes& state) {
  Store& store = server.store();
  nlohmann::ordered_json record = nlohmann::ordered_json::parse(state.begin(), state.end(), nullptr, false);
  if (!record.is_object()) return state;
  auto list = record.find("savedItemList");
  if (list == record.end() || !list->is_string()) return state;
  // What the server's records hold of the player: by serial, and each kind's total.
  const std::string scope = "inv." + std::string(user);
  std::map<std::string, std::string, std::less<>> bySerial;
  std::map<std::string, std::int64_t, std::less<>> totals;
  // Pieces the server handed out without a serial (a grant): the client saves them without one too.
  std::map<std::string, std::int64_t, std::less<>> unserialed;
  for (const std::string& key : store.keys(scope)) {
    auto bytes = store.get(scope, key);
    if (!bytes) continue;
    const std::string text(bytes->begin(), bytes->end());
    const std::size_t bar = text.rfind('|');
    if (bar == std::string::npos) continue;
    const std::string name = text.substr(0, bar);
    bySerial[key] = name;
    const std::int64_t count = std::max<std::int64_t>(0, std::atoll(text.c_str() + bar + 1));
    totals[name] += count;
    if (key.starts_with('?')) unserialed[name] += count;
  }
  std::vector<std::string> names(1);
  for (char c : list->get<std::string>()) {
    if (c == ',') names.emplace_back();
    else names.back().push_back(c);
  }
  std::set<std::string> serialsUsed;
  std::vector<std::size_t> dropped;
  bool changed = false;
  // The stacks of name tags and VIP tokens by kind, in list order (a kind the save holds none of, too).
  std::map<std::string, std::vector<std::size_t>, std::less<>> currencyStacks{{"Name Tag", {}}, {"VIP Token", {}}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (records::walletOf(name)) currencyStacks[name].push_back(i);
    if (name.empty() || isCurrencyItem(name) || !store.get("catalog", name)) continue;  // not one the server sells
    auto snAt = record.find(itemField(i, "sn"));
    const std::string sn = snAt != record.end() && snAt->is_string() ? snAt->get<std::string>() : std::string();
    auto countAt = record.find(itemField(i, "count"));
    const std::optional<std::int32_t> ownCount = records::ownCountWhenSold(name);
    bool keep = false;
    if (countAt == record.end() || ownCount) {
      // One piece (a clip too, whose count is its rounds): the serial the server issued for that kind, once; a
      // piece without serial, one of those the server granted without one.
      auto held = bySerial.find(sn);
      keep = !sn.empty() && held != bySerial.end() && held->second == name && serialsUsed.insert(sn).second;
      if (sn.empty()) {
        std::int64_t& left = unserialed[name];
        keep = left > 0;
        if (keep) --left;
      }
      // A clip's rounds: never more than it was sold with.
      if (keep && ownCount && countAt != record.end()) {
        const std::int64_t count = countAt->is_number_integer() ? countAt->get<std::int64_t>() : 0;
        const std::int64_t bounded = std::clamp<std::int64_t>(count, 0, *ownCount);
        if (bounded != count || !countAt->is_number_integer()) {
          *countAt = bounded;
          changed = true;
        }
      }
    } else {
      // A stack: at most what the server's records hold of the kind, over all its stacks.
      std::int64_t& left = totals[name];
      const std::int64_t count = countAt->is_number_integer() ? countAt->get<std::int64_t>() : 0;
      keep = left > 0 && count > 0;
      if (keep && count > left) {
        *countAt = left;
        changed = true;
      }
      if (keep) left -= std::min(count, left);
    }
    if (!keep) dropped.push_back(i);
  }
  // Name tags and VIP tokens: the stacks the save holds of a kind against its wallet (and any entry of them
  // an older store keeps held), less the changes of it queued and not applied yet; more are cut to what it
  // vouches for. Fewer say nothing: a wallet may hold tokens its client was never sent (a seed's money line).
  for (auto& [name, at] : currencyStacks) {
    const std::string wallet = *records::walletOf(name);
    if (!store.get("wallet." + std::string(user), wallet)) continue;
    std::int64_t queued = 0;
    for (const std::string& text : unconfirmedPickups(store, user))
      if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '|')
        queued += std::atoll(text.c_str() + name.size() + 1);
    const std::int64_t inWallet = records::money(store, user, wallet);
    const std::int64_t vouched = std::max<std::int64_t>(0, inWallet + totals[name] - queued);
    std::int64_t claimed = 0;
    for (std::size_t i : at) {
      auto countAt = record.find(itemField(i, "count"));
      if (countAt != record.end() && countAt->is_number_integer() && countAt->get<std::int64_t>() > 0)
        claimed += countAt->get<std::int64_t>();
    }
    if (claimed <= vouched) continue;
    server.log("saved " + name + " of " + std::string(user) + " (" + std::to_string(claimed) + ") over its wallet (" +
               std::to_string(vouched) + "); kept at the wallet's");
    std::int64_t left = vouched;
    for (std::size_t i : at) {
      auto countAt = record.find(itemField(i, "count"));
      const std::int64_t count =
          countAt != record.end() && countAt->is_number_integer() ? std::max<std::int64_t>(0, countAt->get<std::int64_t>()) : 0;
      const std::int64_t kept = std::min(count, left);
      left -= kept;
      if (kept == 0) {
        dropped.push_back(i);
      } else if (kept != count) {
        *countAt = kept;
        changed = true;
      }
    }
  }
  if (dropped.empty() && !changed) return state;
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) joined += ',';
    if (std::find(dropped.begin(), dropped.end(), i) == dropped.end()) joined += names[i];
  }
  *list = joined;
  // A worn piece that does not come back is worn no longer.
  if (auto worn = record.find("savedEquippedList"); worn != record.end() && worn->is_string() && !dropped.empty()) {
    std::string out, entry;
    auto flush = [&] {
      const bool gone = !entry.empty() && std::find(dropped.begin(), dropped.end(),
                                                    std::strtoul(entry.c_str(), nullptr, 10)) != dropped.end();
      out += gone && entry != "-1" ? std::string("-1") : entry;
      entry.clear();
    };
    for (char c : worn->get<std::string>()) {
      if (c != ',') {
        entry.push_back(c);
        continue;
      }
      flush();
      out += ',';
    }
    flush();
    *worn = out;
  }
  if (!dropped.empty())
    server.logRefusal(std::string(user), "save", "saved items of " + std::string(user) + ": " + std::to_string(dropped.size()) +
                                                     " the server never gave left out");
  const std::string text = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return gs::Bytes(text.begin(), text.end());
}

}  // namespace servers::game
