#pragma once
// A hub logged in and in a room on the stand-in game server on loopback, for the state, queued-message and
// settings tests.

#include "net/NetworkCore.h"

#include "core/RemoteContent.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameserver_server/GameServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace state_test {

using game::NetworkCore;
using namespace std::chrono_literals;

inline const gs::Bytes LOGIN_TOKEN = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// What one callback saw, call by call.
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

class StateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkCore::isLoggedIn = false;
        NetworkCore::isConnecting = false;
        NetworkCore::gameMessageSink = [this](std::string_view key) { gameMessages.emplace_back(key); };
        NetworkCore::quitMessageSink = [this](std::string_view key) { quitMessages.emplace_back(key); };
        NetworkCore::clientTokens().erase("z");
        game::RemoteContent::config.reset();
        game::RemoteContent::isTrackingOn = true;

        servers::game::ServerConfig config;
        config.loginToken = LOGIN_TOKEN;
        config.log = [](std::string_view) {};
        server = std::make_unique<servers::game::GameServer>(config);
        ASSERT_TRUE(server->start());
    }

    void TearDown() override {
        for (auto& o : hubObjects) engine.destroyImmediate(o.get() ? &o->gameObject() : nullptr);
        server->stop();
        NetworkCore::gameMessageSink = nullptr;
        NetworkCore::quitMessageSink = nullptr;
        NetworkCore::clientTokens().erase("z");
        NetworkCore::isLoggedIn = false;
        game::RemoteContent::config.reset();
        game::RemoteContent::isTrackingOn = true;
    }

    void setChunkSize(int size) { game::RemoteContent::config = nlohmann::json{{"chunkSize", size}}; }

    // Frames until done. While an answer is awaited game time follows the wall clock, so no time-out runs
    // out early; with nothing outstanding it jumps half a second, over the pauses between pieces.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now - start > limit) return false;
            const bool waiting = std::any_of(hubObjects.begin(), hubObjects.end(),
                                             [](auto& h) { return h && h->pendingRequestCount() > 0; });
            engine.step(waiting ? std::chrono::duration<double>(now - last).count() : 0.5);
            last = now;
            std::this_thread::yield();
        }
        return true;
    }

    // Game time only, in frames of a quarter second; the network is not waited for.
    void advanceGameTime(double seconds) { engine.runFor(seconds, 0.25); }

    // A hub on its own object, logged in to the zone and joined to a room.
    NetworkCore& connectHub(const std::string& name) {
        auto& object = engine.createObject(name);
        auto& hub = object.addComponent<NetworkCore>();
        hubObjects.emplace_back(&hub);
        hub.playerName = name;

        gs::Config config;
        config.port = server->port();
        config.udpPort = server->udpPort();
        hub.client = std::make_unique<gs::Client>(config);
        gs::Client& client = *hub.client;
        bool connected = false, loggedIn = false;
        client.addEventListener(gs::EventKind::Connection, [&](const gs::Event& e) { connected = e.success; });
        client.addEventListener(gs::EventKind::Login, [&](const gs::Event&) { loggedIn = true; });
        client.connect();
        EXPECT_TRUE(pumpUntil([&] { return connected; }));
        gs::Object params;
        params.putBytes("req", LOGIN_TOKEN);
        client.login(name, "", NetworkCore::ZONE, params);
        EXPECT_TRUE(pumpUntil([&] { return loggedIn; }));
        client.removeAllEventListeners();
        client.addEventListener(gs::EventKind::ExtensionResponse,
                                [&hub](const gs::Event& e) { hub.onExtensionResponse(e); });
        client.addEventListener(gs::EventKind::RoomJoin, [&hub](const gs::Event& e) {
            hub.currentRoom = e.room;
            NetworkCore::isLoggedIn = true;
        });
        gs::Object join;
        join.putShort("a", NetworkCore::ACTION_JOIN_ROOM)
            .putText("rn", "Lobby")
            .putText("ext", "MainExtension")
            .putText("pi", "ZELMMOMainPlugin4")
            .putInt("cp", 0);
        EXPECT_TRUE(hub.send(join, false));
        EXPECT_TRUE(pumpUntil([&] { return hub.currentRoom != nullptr; }));
        return hub;
    }

    std::vector<gs::Object> received(std::int16_t code) { return server->received(code); }

    // Everything the hub sent before has reached the server once this notice has.
    void flushToServer(NetworkCore& hub) {
        const std::size_t before = received(NetworkCore::ACTION_PING_SERVER).size();
        gs::Object marker;
        marker.putShort("a", NetworkCore::ACTION_PING_SERVER);
        ASSERT_TRUE(hub.send(marker));
        ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_PING_SERVER).size() > before; }));
    }

    engine::Engine engine;
    engine::LogCapture log;
    std::unique_ptr<servers::game::GameServer> server;
    std::vector<engine::Ref<NetworkCore>> hubObjects;
    std::vector<std::string> gameMessages;
    std::vector<std::string> quitMessages;
    // The session token a completed load handed over, if any.
    std::optional<gs::Bytes> sessionToken() const {
        auto it = NetworkCore::clientTokens().find("z");
        if (it == NetworkCore::clientTokens().end()) return std::nullopt;
        return it->second;
    }
};

inline std::string text(const gs::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline gs::Bytes bytes(std::string_view s) { return gs::Bytes(s.begin(), s.end()); }

} // namespace state_test
