#pragma once

#include <string_view>

#include "gswire/Value.h"

namespace servers::game {
class GameServer;
// The state a save stores, with its lunch money weighed against the player's wallet: a lower amount takes
// the wallet down with it, a higher one is cut to what the wallet vouches for (less the money changes
// still queued for the client). Call after the save's confirmed messages are gone.
gs::Bytes settleSavedMoney(GameServer& server, std::string_view user, const gs::Bytes& state);
}  // namespace servers::game
