#pragma once
// Two players in the main hall on the stand-in server: alice plays on this client (her hub carries the
// player), bob is a second hub in the same room.

#include "testsupport/HubOnLoopback.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "gameserver_server/FeatureHandlers.h"

namespace socialtest {

class TwoPlayers : public testsupport::HubOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        startClientRun();
        game::ZELUtil::inputable = true;
        game::NetworkCore::isNetworkMode = false;  // the hubs start without connecting on their own
        game::NetworkCore::isConnecting = false;
        startServer(serverConfig(), [](servers::game::GameServer& s) {
            servers::game::records::addAccount(s.store(), "bob");
            servers::game::records::addAccount(s.store(), "alice");
        });
        if (const std::string scene = sceneName(); !scene.empty()) {
            engine.scenes().registerScene(scene, [](engine::Scene&) {});
            ASSERT_TRUE(engine.scenes().loadScene(scene));
            engine.step(0);
        }
        engine.createObject("CharacterRoot");
        alice = &addHub("Player", "alice");
        alice->gameObject().setTag("Player");
        player = &alice->gameObject().addComponent<game::PlayerAttackComponent>();
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        logIn(*alice, true);
        joinRoom(*alice, roomName(), true);
        bob = &addHub("bobHub", "bob");
        logIn(*bob, true);
        joinRoom(*bob, roomName(), true);
        game::NetworkCore::isNetworkMode = true;
        game::NetworkCore::isConnecting = false;
    }
    void TearDown() override {
        game::ZELUtil::cachedPlayer.reset();
        HubOnLoopback::TearDown();
        game::NetworkCore::isNetworkMode = false;
        game::NetworkCore::isLoggedIn = false;
        endClientRun();
    }

    // The scene loaded before the players come (none unless a test names one) and the room both join.
    virtual std::string sceneName() const { return {}; }
    virtual std::string roomName() const { return "BD_HomeBase"; }

    game::NetworkCore* alice = nullptr;
    game::NetworkCore* bob = nullptr;
    game::PlayerAttackComponent* player = nullptr;
};

} // namespace socialtest
