#pragma once
// The pre-login connection against the stand-in game server on loopback. Game time moves only when a test
// says so; network waits run zero-length frames until the awaited event, bounded in wall time.

#include "testsupport/HubOnLoopback.h"

#include "core/RemoteContent.h"
#include "net/GameStart.h"
#include "net/SettingsReply.h"
#include "net/UnAuthedNetwork.h"
#include "services/PlatformServices.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace signin_test {

using game::NetworkCore;
using game::UnAuthedNetwork;
using testsupport::CallbackLog;
using namespace std::chrono_literals;

class SignInFixture : public testsupport::HubOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        gameClockStill = true;
        startClientRun();
        game::GameStart::enableNetworking = false;
        game::PlatformServices::deviceId = "dev-1234";
        engine.device().packageId = "com.marrowby.qor";   // the edition that is not "vrk"
        UnAuthedNetwork::setSecrets(std::make_unique<engine::ProtectedStore>(std::filesystem::path()));
        NetworkCore::loadLevel = [this](std::string_view scene) { levelsLoaded.emplace_back(scene); };
        engine.scenes().registerScene("MainMenu", [](engine::Scene&) {});
        engine.scenes().loadScene("MainMenu");
        engine.step(0);

        startServer(serverConfig(NetworkCore::clientTokens().at("z")), beforeStart);
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::loadLevel = nullptr;
        game::SettingsCheck::showMessage = nullptr;
        game::SettingsCheck::showConfirmation = nullptr;
        game::SettingsCheck::openStorePage = nullptr;
        UnAuthedNetwork::setSecrets(nullptr);
        endClientRun();
    }

    // The connection on its own object, as the start screen adds it.
    UnAuthedNetwork& addConnection() {
        auto& object = engine.createObject("Main Camera");
        object.setActive(false);
        connection = &object.addComponent<UnAuthedNetwork>();
        hubObjects.emplace_back(connection);
        connection->tcpPort = server->port();
        connection->onLoginSucceed.add([this] { ++loginSucceeded; });
        object.setActive(true);
        return *connection;
    }

    UnAuthedNetwork& loggedInConnection() {
        UnAuthedNetwork& c = addConnection();
        EXPECT_TRUE(settle([&] { return NetworkCore::isLoggedIn; }));
        return c;
    }

    // A zone request nobody answers (the reserved news code, allowed before sign-in); once the server has
    // it, everything sent before it has arrived.
    void flushToServer() { HubOnLoopback::flushToServer(*connection, UnAuthedNetwork::ACTION_NEWS); }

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

    std::function<void(servers::game::GameServer&)> beforeStart;
    UnAuthedNetwork* connection = nullptr;
    std::vector<std::string> levelsLoaded;
    int loginSucceeded = 0;
};

} // namespace signin_test
