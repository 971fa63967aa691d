#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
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
// Store scopes of an account's credential: the hash of a chosen password, or the digest of the random
// credential a sign-in issued (high in entropy, so a fast hash is enough).
inline constexpr std::string_view PASSWORD_HASH = "passwordHash";
inline constexpr std::string_view ISSUED_CREDENTIAL = "issuedCredentialHash";
bool setAccountPassword(Store& store, std::string_view account, std::string_view password);
// The slow password hash (run it off the server thread) and its storing (on it).
std::optional<std::string> passwordHash(std::string_view password);
bool storePasswordHash(Store& store, std::string_view account, std::string_view hash);
bool hasCredential(const Store& store, std::string_view account);
}  // namespace servers::game
