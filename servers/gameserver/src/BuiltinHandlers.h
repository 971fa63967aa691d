#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace servers::game {
class GameServer;
class Store;
// Answers of the main road that need no test script: settings, state storage.
void registerBuiltinHandlers(GameServer& server);
// Store key of a queued action message: zero-padded so the store's key order is the id order.
inline std::string actionMessageKey(std::int64_t id) {
  char key[24];
  std::snprintf(key, sizeof key, "%012lld", static_cast<long long>(id));
  return key;
}
bool setAccountPassword(Store& store, std::string_view account, std::string_view password);
}  // namespace servers::game
