#pragma once
// The stand-in game server on an ephemeral loopback port and client hubs logged in to it. Waits run frames
// until the awaited event, bounded in wall time; a fixture picks how game time moves in those frames.

#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "core/QuestInitializer.h"
#include "net/NetworkCore.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameserver_server/GameServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

// The login token the stand-in server is given when a fixture logs its own hubs in.
inline const gs::Bytes LOGIN_TOKEN = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// A zone request of that code with nothing else in it.
inline gs::Object request(std::int16_t code) {
    gs::Object o;
    o.putShort("a", code);
    return o;
}

// What one response callback saw, call by call.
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

class HubOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        game::NetworkCore::gameMessageSink = [this](std::string_view key) { gameMessages.emplace_back(key); };
        // The hubs play in a scene whose start-up protection is over: fighters may hit and be hit.
        game::QuestInitializer::invincibleCountDownOver = true;
    }

    // Hubs go before the server stops, so none of them sees its connection drop.
    void TearDown() override {
        for (auto& o : hubObjects) engine.destroyImmediate(o.get() ? &o->gameObject() : nullptr);
        hubObjects.clear();
        if (server) server->stop();
        game::NetworkCore::gameMessageSink = nullptr;
        game::QuestInitializer::invincibleCountDownOver = false;
    }

    // A quiet server that accepts `token` at login; port 0 picks an ephemeral one.
    static servers::game::ServerConfig serverConfig(gs::Bytes token = LOGIN_TOKEN) {
        servers::game::ServerConfig config;
        config.loginToken = std::move(token);
        config.log = [](std::string_view) {};
        return config;
    }

    // `beforeStart` registers handlers or seeds records before the first client can reach the server.
    void startServer(const servers::game::ServerConfig& config,
                     const std::function<void(servers::game::GameServer&)>& beforeStart = {}) {
        loginToken = config.loginToken;
        server = std::make_unique<servers::game::GameServer>(config);
        if (beforeStart) beforeStart(*server);
        ASSERT_TRUE(server->start());
    }

    // A fresh run of the client's class state with the build's server endpoints overridden, so a hub that
    // connects on its own only ever reaches loopback. endClientRun clears it again.
    static void startClientRun() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::NetworkCore::resetRun();
        game::RemoteContent::resetRun();
        auto config = game::ZELUtil::getDevConfig();
        ASSERT_NE(config, nullptr);
        config->isTestServer = false;
        config->isOverrideServerIp = true;
        config->overrideServerIp = "127.0.0.1";
    }
    static void endClientRun() {
        game::NetworkCore::resetRun();
        game::RemoteContent::resetRun();
        game::ZELUtil::resetRun();
    }

    // How far game time moves in a frame of a wait, given the wall time since the last frame. By default it
    // follows the wall clock, so no time-out runs out while the network is awaited; with gameClockStill
    // waits run zero-length frames, and game time moves only when a test says so.
    virtual double frameSeconds(std::chrono::duration<double> wall) { return gameClockStill ? 0 : wall.count(); }
    void betweenFrames() {
        if (gameClockStill)
            std::this_thread::sleep_for(200us);
        else
            std::this_thread::yield();
    }

    bool pumpUntil(const std::function<bool()>& done) { return pumpUntil(done, waitLimit); }
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now - start > limit) return false;
            engine.step(frameSeconds(now - last));
            last = now;
            betweenFrames();
        }
        return true;
    }
    void pumpFor(std::chrono::milliseconds d) {
        const auto end = std::chrono::steady_clock::now() + d;
        pumpUntil([&] { return std::chrono::steady_clock::now() > end; }, d + 1000ms);
    }

    bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        return pumpUntil(done, limit);
    }

    // Game time only, in fixed frames; the network is not waited for.
    void advance(double seconds, double dt = 0.25) { engine.runFor(seconds, dt); }
    void advanceGameTime(double seconds) { advance(seconds); }

    // A hub on its own object, cleared away before the server stops.
    template <class Hub = game::NetworkCore>
    Hub& addHub(const std::string& objectName, const std::string& playerName) {
        auto& hub = engine.createObject(objectName).template addComponent<Hub>();
        hubObjects.emplace_back(&hub);
        hub.playerName = playerName;
        return hub;
    }

    // The hub's own client connects and logs in to the zone as its player, optionally opening the datagram
    // channel; afterwards only the hub listens, to extension responses.
    void logIn(game::NetworkCore& hub, bool withUdp = false) {
        gs::Config config;
        config.port = server->port();
        config.udpPort = server->udpPort();
        hub.client = std::make_unique<gs::Client>(config);
        gs::Client& client = *hub.client;
        client.addEventListener(gs::EventKind::ExtensionResponse,
                                [&hub](const gs::Event& e) { hub.onExtensionResponse(e); });
        bool connected = false, loggedIn = false, udp = false;
        client.addEventListener(gs::EventKind::Connection, [&](const gs::Event& e) { connected = e.success; });
        client.addEventListener(gs::EventKind::Login, [&](const gs::Event&) { loggedIn = true; });
        client.addEventListener(gs::EventKind::UdpInit, [&](const gs::Event& e) { udp = e.success; });
        client.connect();
        EXPECT_TRUE(pumpUntil([&] { return connected; }));
        gs::Object params;
        params.putBytes("req", loginToken);
        client.login(hub.playerName, "", game::NetworkCore::ZONE, params);
        EXPECT_TRUE(pumpUntil([&] { return loggedIn; }));
        if (withUdp) {
            client.initUdp();
            EXPECT_TRUE(pumpUntil([&] { return udp; }));
        }
        client.removeAllEventListeners();
        client.addEventListener(gs::EventKind::ExtensionResponse,
                                [&hub](const gs::Event& e) { hub.onExtensionResponse(e); });
    }

    // Into a room through the zone's join request, as the hub does once logged in.
    void joinRoom(game::NetworkCore& hub, const std::string& room, bool overUdp) {
        hub.client->addEventListener(gs::EventKind::RoomJoin, [&hub](const gs::Event& e) {
            hub.currentRoom = e.room;
            game::NetworkCore::isLoggedIn = true;
        });
        gs::Object join = request(game::NetworkCore::ACTION_JOIN_ROOM);
        join.putText("rn", room).putText("ext", "MainExtension").putText("pi", "ZELMMOMainPlugin4").putInt("cp", 0);
        EXPECT_TRUE(hub.send(join, overUdp));
        EXPECT_TRUE(pumpUntil([&] { return hub.currentRoom != nullptr; }));
    }

    // Requests of that code the server has received so far.
    std::vector<gs::Object> received(std::int16_t code) { return server->received(code); }

    // Everything `sender` sent before has reached the server once this marker, which nobody answers, has:
    // one ordered stream.
    void flushToServer(game::NetworkCore& sender, std::int16_t marker = game::NetworkCore::ACTION_PING_SERVER) {
        const std::size_t before = received(marker).size();
        ASSERT_TRUE(sender.send(request(marker)));
        ASSERT_TRUE(pumpUntil([&] { return received(marker).size() > before; }));
    }

    int count(const std::string& message) const {
        return static_cast<int>(std::count(gameMessages.begin(), gameMessages.end(), message));
    }

    std::chrono::milliseconds waitLimit = 5000ms;
    bool gameClockStill = false;
    engine::Engine engine;
    engine::LogCapture log;
    std::unique_ptr<servers::game::GameServer> server;
    gs::Bytes loginToken = LOGIN_TOKEN;
    std::vector<engine::Ref<game::NetworkCore>> hubObjects;
    std::vector<std::string> gameMessages;
};

} // namespace testsupport
