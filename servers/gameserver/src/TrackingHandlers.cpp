// The client's tracking notice (445): an event name the server tallies. The same code is also the
// server's own message to a client, so it is never relayed to other players.
#include <cstdlib>

#include "FeatureRecords.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Store.h"
#include "gswire/Codec.h"

namespace servers::game {

namespace {

constexpr std::int16_t ACTION_TRACK = 445;
constexpr std::size_t MAX_EVENT_NAME = 100;
constexpr std::size_t MAX_EVENT_NAMES = 1000;  // further new names are not kept
constexpr std::string_view SCOPE = "tracked";

}  // namespace

namespace records {

std::int64_t trackedCount(const Store& store, std::string_view event) {
  auto text = feature::getText(store, SCOPE, event);
  return text ? std::atoll(text->c_str()) : 0;
}

}  // namespace records

namespace feature {

void registerTrackingHandlers(GameServer& server) {
  server.onRequest(ACTION_TRACK, [&server](const Request& r) {
    const std::string* name = r.params.getText("str");
    if (!name || name->empty() || name->size() > MAX_EVENT_NAME || !gs::isValidUtf8(*name)) return;
    Store& store = server.store();
    const std::int64_t before = records::trackedCount(store, *name);
    if (before == 0 && store.keys(SCOPE).size() >= MAX_EVENT_NAMES) return;
    putText(store, SCOPE, *name, std::to_string(before + 1));
    // Once a name: the log grows no further than the names kept.
    if (before == 0) server.log("tracked " + escapeForLog(*name) + " first from " + escapeForLog(r.userName));
  });
}

}  // namespace feature

}  // namespace servers::game
