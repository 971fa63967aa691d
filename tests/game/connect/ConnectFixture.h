#pragma once
// The world hub against the stand-in game server on loopback. Game time moves only when a test says so
// (fixed steps); network waits run zero-length frames until the awaited event, bounded in wall time.

#include "testsupport/HubOnLoopback.h"

#include "core/RemoteContent.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace connecttest {

using game::NetworkCore;
using namespace std::chrono_literals;

class ConnectTest : public testsupport::HubOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        gameClockStill = true;
        startClientRun();
        game::PlayerAttackComponent::actionMessagesDoneSent = false;
        game::PlayerAttackComponent::currentBuildingId.reset();
        game::PlayerAttackComponent::currentSuiteId.reset();
        game::GameStart::enableNetworking = true;
        game::GameStart::onlineMap = "School";
        game::GameStart::loggedInUserName = "alice";
        game::GameStart::loggedInEmail.clear();
        NetworkCore::gameMessageArgSink = [this](std::string_view key, std::string_view arg) {
            gameMessages.emplace_back(std::string(key) + ":" + std::string(arg));
        };
        NetworkCore::loadLevel = [this](std::string_view scene) { levelsLoaded.emplace_back(scene); };
        for (const char* scene : {"School", "BD_HomeBase", "CharacterRoom", "OutDoor2", "BD_7", "ST_3", "Suite01",
                                  "ClanWarMap", "MainMenu"})
            engine.scenes().registerScene(scene, [](engine::Scene&) {});
        engine.scenes().loadScene("School");
        engine.step(0);
        startServer();
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::gameMessageArgSink = nullptr;
        NetworkCore::loadLevel = nullptr;
        endClientRun();
    }

    static gs::Bytes builtInToken() { return NetworkCore::clientTokens().at("z"); }

    void startServer(std::uint16_t port = 0, bool failUdp = false, std::optional<gs::Bytes> token = {},
                     const std::function<void(servers::game::GameServer&)>& beforeStart = {}) {
        servers::game::ServerConfig config = serverConfig(token ? *token : builtInToken());
        config.port = port;
        config.failUdpInit = failUdp;
        HubOnLoopback::startServer(config, beforeStart);
    }

    // The local player's object with its fighter and the hub, configured before the hub first runs.
    // The client holds a session token for its player unless the test says otherwise, as after its state
    // load.
    NetworkCore& makeHub(const std::function<void(game::PlayerAttackComponent&)>& setUp = {},
                         bool withSessionToken = true) {
        if (withSessionToken) NetworkCore::setSessionToken(worldToken(game::GameStart::loggedInUserName));
        auto& object = engine.createObject("Player");
        object.setActive(false);
        playerComponent = &object.addComponent<game::PlayerAttackComponent>();
        hub = &object.addComponent<NetworkCore>();
        hubObjects.emplace_back(hub);
        EXPECT_EQ(hub->tcpPort, 9933);
        hub->tcpPort = server->port();
        hub->onLoginSucceed.add([this] { ++loginSucceeded; });
        if (setUp) setUp(*playerComponent);
        object.setActive(true);
        return *hub;
    }

    // The hub logged in and in its first room, its player named "alice" like the signed-in user.
    void enterRoomAsAlice() {
        makeHub([](game::PlayerAttackComponent& p) { p.nickName = "alice"; });
        ASSERT_TRUE(settle([&] { return inRoom(); }));
    }

    // Back to a fresh start between cases of a table: no hub, no session on the server.
    void dropHub() {
        if (!hub) return;
        hub->disconnect();
        engine.destroyImmediate(&hub->gameObject());
        hub = nullptr;
        ASSERT_TRUE(settle([&] { return server->sessionCount() == 0; }));
        NetworkCore::resetRun();
        game::PlayerAttackComponent::actionMessagesDoneSent = false;
        game::PlayerAttackComponent::currentBuildingId.reset();
        game::PlayerAttackComponent::currentSuiteId.reset();
        gameMessages.clear();
        loginSucceeded = 0;
    }

    // The remote configuration document as downloaded.
    static void setRemoteConfig(nlohmann::json document) { game::RemoteContent::config = std::move(document); }

    bool inRoom() const { return NetworkCore::isLoggedIn && hub && hub->currentRoom; }
    bool serverHasUserIn(const std::string& room, const std::string& user = "alice") const {
        const auto users = server->usersInRoom(room);
        return std::find(users.begin(), users.end(), user) != users.end();
    }
    // A request nobody answers; once the server has it, everything sent before it has arrived.
    static constexpr std::int16_t MARKER = NetworkCore::ACTION_PING_SERVER;
    void flushToServer() { HubOnLoopback::flushToServer(*hub, MARKER); }

    NetworkCore* hub = nullptr;
    game::PlayerAttackComponent* playerComponent = nullptr;
    std::vector<std::string> levelsLoaded;
    int loginSucceeded = 0;
};

} // namespace connecttest
