#pragma once
// The pre-login connection against the stand-in game server on loopback. Game time moves only when a test
// says so; network waits run zero-length frames until the awaited event, bounded in wall time.

#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameserver_server/GameServer.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "net/SettingsReply.h"
#include "net/UnAuthedNetwork.h"
#include "services/PlatformServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace signin_test {

using game::NetworkCore;
using game::UnAuthedNetwork;
using namespace std::chrono_literals;

struct CallbackLog {
    struct Call {
        bool timedOut;
        std::optional<gs::Object> answer;
    };
    std::vector<Call> calls;
    game::ResponseCallback callback() {
        return [this](bool timedOut, const gs::Object* answer) {
            calls.push_back({timedOut, answer ? std::optional<gs::Object>(*answer) : std::nullopt});
        };
    }
};

class SignInFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        NetworkCore::resetRun();
        game::RemoteContent::resetRun();
        game::GameStart::enableNetworking = false;
        game::PlatformServices::deviceId = "dev-1234";
        game::PlatformServices::vrkEdition = false;
        UnAuthedNetwork::setSecrets(std::make_unique<engine::ProtectedStore>(std::filesystem::path()));
        NetworkCore::gameMessageSink = [this](std::string_view key) { gameMessages.emplace_back(key); };
        NetworkCore::loadLevel = [this](std::string_view scene) { levelsLoaded.emplace_back(scene); };
        auto config = game::ZELUtil::getDevConfig();
        ASSERT_NE(config, nullptr);
        config->isTestServer = false;
        config->isOverrideServerIp = true;
        config->overrideServerIp = "127.0.0.1";
        engine.scenes().registerScene("MainMenu", [](engine::Scene&) {});
        engine.scenes().loadScene("MainMenu");
        engine.step(0);

        servers::game::ServerConfig sc;
        sc.loginToken = NetworkCore::clientTokens().at("z");
        sc.log = [](std::string_view) {};
        server = std::make_unique<servers::game::GameServer>(sc);
        if (beforeStart) beforeStart(*server);
        ASSERT_TRUE(server->start());
    }

    void TearDown() override {
        if (connection) engine.destroyImmediate(&connection->gameObject());
        if (server) server->stop();
        NetworkCore::gameMessageSink = nullptr;
        NetworkCore::loadLevel = nullptr;
        game::SettingsCheck::showMessage = nullptr;
        game::SettingsCheck::showConfirmation = nullptr;
        game::SettingsCheck::openStorePage = nullptr;
        UnAuthedNetwork::setSecrets(nullptr);
        NetworkCore::resetRun();
        game::RemoteContent::resetRun();
        game::ZELUtil::resetRun();
    }

    // The connection on its own object, as the start screen adds it.
    UnAuthedNetwork& addConnection() {
        auto& object = engine.createObject("Main Camera");
        object.setActive(false);
        connection = &object.addComponent<UnAuthedNetwork>();
        connection->tcpPort = server->port();
        connection->onLoginSucceed = [this] { ++loginSucceeded; };
        object.setActive(true);
        return *connection;
    }

    UnAuthedNetwork& loggedInConnection() {
        UnAuthedNetwork& c = addConnection();
        EXPECT_TRUE(settle([&] { return NetworkCore::isLoggedIn; }));
        return c;
    }

    bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > limit) return false;
            engine.step(0);
            std::this_thread::sleep_for(200us);
        }
        return true;
    }
    void advance(double seconds, double dt = 0.25) { engine.runFor(seconds, dt); }

    // A zone request nobody answers (the reserved news code, allowed before sign-in); once the server has
    // it, everything sent before it has arrived.
    void flushToServer() {
        const std::size_t before = server->received(UnAuthedNetwork::ACTION_NEWS).size();
        gs::Object marker;
        marker.putShort("a", UnAuthedNetwork::ACTION_NEWS);
        ASSERT_TRUE(connection->send(marker));
        ASSERT_TRUE(settle([&] { return server->received(UnAuthedNetwork::ACTION_NEWS).size() > before; }));
    }

    void answerWith(std::int16_t code, gs::Object answer) {
        servers::game::Script s;
        s.answers.push_back(std::move(answer));
        server->script(code, s);
    }
    void neverAnswer(std::int16_t code) {
        servers::game::Script s;
        s.mode = servers::game::Script::Mode::NoAnswer;
        server->script(code, s);
    }
    int count(const std::string& m) const { return static_cast<int>(std::count(gameMessages.begin(), gameMessages.end(), m)); }

    std::function<void(servers::game::GameServer&)> beforeStart;
    engine::Engine engine;
    engine::LogCapture log;
    std::unique_ptr<servers::game::GameServer> server;
    UnAuthedNetwork* connection = nullptr;
    std::vector<std::string> gameMessages;
    std::vector<std::string> levelsLoaded;
    int loginSucceeded = 0;
};

} // namespace signin_test
