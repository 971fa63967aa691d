#pragma once

#include <string_view>

namespace servers::game {
class GameServer;
class Store;
// Answers of the main road that need no test script: settings, state storage.
void registerBuiltinHandlers(GameServer& server);
bool setAccountPassword(Store& store, std::string_view account, std::string_view password);
}  // namespace servers::game
