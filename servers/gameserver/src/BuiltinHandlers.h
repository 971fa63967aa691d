#pragma once

namespace servers::game {
class GameServer;
// Answers of the main road that need no test script: settings, state storage.
void registerBuiltinHandlers(GameServer& server);
}  // namespace servers::game
