#pragma once
// The local player "paul" on the stand-in game server: an empty world scene, the item types and a 1280x720
// screen; then a hub logged in to the lobby with the player on its object.

#include "testsupport/HubOnLoopback.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/AbstractUI.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/EventSystem.h"
#include "ui/Screen.h"

#include <functional>

namespace testsupport {

class PlayerOnLoopback : public HubOnLoopback {
protected:
    // The client's side before any server: the run, the item types, the screen and the world scene; nobody
    // logged in or connecting.
    void openWorld() {
        startClientRun();
        game::registerItemTypes();
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        game::NetworkCore::isLoggedIn = false;
        game::NetworkCore::isConnecting = false;
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
    }
    // The server with `seed` in its records, and paul's hub logged in to the lobby.
    void logInHub(servers::game::ServerConfig config, std::function<void(servers::game::GameServer&)> seed = {}) {
        startServer(std::move(config), std::move(seed));
        hub = &addHub("paul", "paul");
        logIn(*hub);
        joinRoom(*hub, "Lobby", false);
    }
    // The local player on the hub's object.
    game::PlayerAttackComponent* addPlayer() {
        player = &hub->gameObject().addComponent<game::PlayerAttackComponent>();
        hub->gameObject().setTag("Player");
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        return player;
    }
    // A bare screen, current and taking input: what a server upgrade holds while it waits.
    game::AbstractUI* openTestScreen() {
        if (!engine.resources().exists("ui/TestScreen"))
            engine.resources().registerTemplate(
                "ui/TestScreen",
                {{"name", "TestScreen"},
                 {"components", {{{"type", "UIRoot"}}, {{"type", "AbstractUI"}}}},
                 {"children", {{{"name", "Camera"}, {"components", {{{"type", "UICamera"}}}}}}}});
        auto* screen = game::ZELUtil::instantiate<game::AbstractUI>("TestScreen");
        if (!screen) return nullptr;
        engine.step(0.01);
        game::ZELUtil::getInstance()->setCurrentActiveUI(screen);
        screen->setInputable(true);
        return screen;
    }
    void TearDown() override {
        HubOnLoopback::TearDown();
        game::NetworkCore::isLoggedIn = false;
        endClientRun();
    }

    game::NetworkCore* hub = nullptr;
    game::PlayerAttackComponent* player = nullptr;
};

} // namespace testsupport
