/*
 * Turns the createVehicle message into a spawn request on the local player's network core, sent
 * only after the configuration, player and core checks pass.
 */
#include "world/vehicles/VehicleNetworkingTest.h"

#include "core/ZELUtil.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

namespace game {

bool VehicleNetworking_Test::createVehicle() {
    const auto config = ZELUtil::getDevConfig();
    if (!config || !config->isTestServer) {
        engine::Log::warning("test vehicles are for the test server only");
        return false;
    }
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    // A null player also leaves hub null, so this one test guards both pointers used below.
    if (!hub) return false;
    engine::Log::info(CREATING_LOG);
    hub->createVehicleTest(player->getMyTransformForMoving().position());
    return true;
}

bool VehicleNetworking_Test::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "createVehicle") {
        createVehicle();
        // Reports the message as handled even when createVehicle returned false, so the base class
        // never sees it.
        return true;
    }
    return ZELObject::onMessage(message, arg);
}

} // namespace game
