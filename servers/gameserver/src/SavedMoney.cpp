// The lunch money a state save claims, against the server's wallet. Money the client gave up on its own
// (the penalty for leaving a fight) leaves the wallet too; more than the wallet vouches for is not kept.
#include "SavedMoney.h"

#include <algorithm>
#include <cstdlib>

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Store.h"
#include "gswire/Codec.h"

#include <nlohmann/json.hpp>

namespace servers::game {

namespace {

constexpr std::int32_t PICKUP_ITEM = 5;
constexpr std::string_view MONEY_GRANT = "MoneyItem|";

// Money changes queued for the player that its client has not confirmed yet: the purse it saves lacks them.
std::int64_t unconfirmedMoney(const Store& store, std::string_view user) {
  const std::string scope = "actionMessage." + std::string(user);
  std::int64_t sum = 0;
  for (const std::string& key : store.keys(scope)) {
    auto stored = store.get(scope, key);
    if (!stored) continue;
    auto m = gs::decodePayload(*stored);
    if (!m.ok() || m.object->getInt("type").value_or(0) != PICKUP_ITEM) continue;
    const gs::Bytes* body = m.object->getBytes("body");
    if (!body) continue;
    const std::string text(body->begin(), body->end());
    if (text.starts_with(MONEY_GRANT)) sum += std::atoll(text.c_str() + MONEY_GRANT.size());
  }
  return sum;
}

}  // namespace

gs::Bytes settleSavedMoney(GameServer& server, std::string_view user, const gs::Bytes& state) {
  Store& store = server.store();
  // An account the server keeps no wallet for has no money here to weigh the claim against.
  if (!store.get("wallet." + std::string(user), "$")) return state;
  nlohmann::ordered_json record = nlohmann::ordered_json::parse(state.begin(), state.end(), nullptr, false);
  if (!record.is_object()) return state;
  auto at = record.find("lunchMoney");
  if (at == record.end() || !at->is_number_integer()) return state;
  const std::int64_t claimed = std::max<std::int64_t>(0, at->get<std::int64_t>());
  const std::int64_t wallet = records::money(store, user, "$");
  const std::int64_t vouched = std::max<std::int64_t>(0, wallet - unconfirmedMoney(store, user));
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
