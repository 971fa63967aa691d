#pragma once
// Shared helpers of the feature handlers (server thread only).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gswire/Value.h"

namespace servers::game::feature {

std::optional<std::string> getText(const Store& store, std::string_view scope, std::string_view key);
void putText(Store& store, std::string_view scope, std::string_view key, std::string_view value);
std::vector<std::string> split(std::string_view text, char separator);
std::string scoped(std::string_view scope, std::string_view user);

// A handler that answers with what build returns. With a request id it runs once per (user, code, id):
// a repeat gets the kept answer again, whatever else it carries.
using Build = std::function<gs::Object(const Request&)>;
void answer(GameServer& server, std::int16_t code, Build build, bool appliesOnce);
Handler answering(GameServer& server, std::int16_t code, Build build, bool appliesOnce);

// Code 32 is both the friend-preference notice and the junk mark of a player-made quest; the one handler of
// the code tells them apart by their fields and hands junk marks here.
Handler junkMarkHandler(GameServer& server);

gs::Object status(bool ok, std::string_view err = {});

// Tells the player's client that count of the item kept under key (a serial, or "?" + name for a kind held
// without serial) were taken: a serial is removed by that serial, a kind without serial as a signed stack
// that merges into the held one (its client copy may carry no serial the server knows).
void queueItemTaken(GameServer& server, const std::string& user, std::string_view key, std::string_view name,
                    std::int32_t count);

// Queues for the player's client the change the server made to one of its currencies ("$", "Tags",
// "VIPs"), as the item change its stacks take: a signed stack merges into the held one (or, for money,
// goes straight to the purse), so the client's currencies follow the server's. Another message type than the
// item pickup (5) carries the change as its own result, and goes out even when nothing changes.
void queueCurrencyChange(GameServer& server, const std::string& user, std::string_view currency, std::int64_t delta,
                         std::int32_t type = 5);

// True once the player loot-blocked the item of that serial with a loot blocker (the server's own record).
bool isLootBlocked(const Store& store, std::string_view user, std::string_view sn);

void registerEconomyHandlers(GameServer& server);
void registerDynamicStoreHandlers(GameServer& server);
// The store purchase of an offer of the dynamic store the request names ("storeId"), which must be the one
// the player was shown last, at the offer's price; none when the request names no dynamic store.
std::optional<gs::Object> buyDynamicOffer(GameServer& server, const Request& r, std::string_view itemId,
                                          std::int32_t count);
void registerProgressHandlers(GameServer& server);  // upgrades, housing, quests, goals, spawn, account
void registerTrackingHandlers(GameServer& server);  // the client's tracking notices

}  // namespace servers::game::feature
