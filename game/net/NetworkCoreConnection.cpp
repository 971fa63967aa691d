#include "net/NetworkCore.h"

#include "engine/Log.h"

namespace game {

void NetworkCore::update() {
    if (client) client->processEvents();
}

void NetworkCore::retryConnection() {
    showGameMessage("retryConnection");
    engine::Log::info("retryConnection...");
    isLoggedIn = false;
}

} // namespace game
