#pragma once
// The stand-in server's pre-login account requests: user-name checks, registration, guest and id sign-in,
// linking a game-service id to a guest account, e-mail sign-in and validation, passwords.
//
// An account's credential is what opens its saved state: a session token the server issues (sent to the
// client as "pw") until the player chooses a password, then that password. The server keeps only hashes
// and never sends a chosen password back. A guest account is bound to a device secret the server issued
// when it was made; a game-service id is taken only with a token the platform verifier accepts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace servers::game {

class GameServer;

struct AccountOptions {
    // The platform's check of a game-service token for an id. Unset: no game-service id is accepted.
    std::function<bool(std::string_view id, std::string_view token)> verifyGameServiceToken;
    // Words a user name may not contain (lower case).
    std::vector<std::string> badWords;
};

void registerAccountHandlers(GameServer& server, AccountOptions options = {});

// Tests and tools: an account as registration makes it (no credential yet).
bool createAccount(GameServer& server, std::string_view name, std::string_view email);

}  // namespace servers::game
