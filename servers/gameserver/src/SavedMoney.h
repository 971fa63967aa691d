#pragma once

#include <string_view>

#include "gswire/Value.h"

namespace servers::game {
class GameServer;
// The state a save stores, with its lunch money weighed against the player's wallet: a lower amount takes
// the wallet down with it, a higher one is cut to what the wallet vouches for (less the money changes
// still queued for the client). Call after the save's confirmed messages are gone.
// Money in any other form than a whole amount within 32 bits is written back as the wallet's.
gs::Bytes settleSavedMoney(GameServer& server, std::string_view user, const gs::Bytes& state);
// The server's records are the truth for the items a player can wear, sell or trade (the kinds its catalog
// sells): a saved piece of such a kind comes back only under a serial the server gave the player, a stack
// only up to what the server holds of the kind; anything else is left out of the stored state. Stacks of
// name tags and VIP tokens are cut to what their wallet vouches for (less the changes still queued).
gs::Bytes settleSavedItems(GameServer& server, std::string_view user, const gs::Bytes& state);
// The server's level of the player follows a save's lower level (the player's own items reset it: a wipe, a
// reset); a higher one is the client's alone, as only the server's grants raise it. A save that predates a
// raise still queued for the client, or the first after a raise answered (one level below it), moves nothing.
// Call after the save's confirmed messages are gone.
void settleSavedLevel(GameServer& server, std::string_view user, const gs::Bytes& state);
}  // namespace servers::game
