#pragma once

namespace servers::game {

class GameServer;

// AI enemies by string id, per room: the first player whose client names one (its hurt reaction, 120, or
// a new-target request, 117) drives it until it leaves the room; the server tells the room who drives it
// (119). A new-target request names the asker as the target, for the whole room.
void registerAiEnemyHandlers(GameServer& server);

}  // namespace servers::game
