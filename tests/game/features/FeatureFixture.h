#pragma once
// A hub logged in to the stand-in game server on loopback, in a room, with helpers to read what the
// server received and to let game time run out time-outs.

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace features_test {

using game::NetworkCore;
using namespace std::chrono_literals;

inline const gs::Bytes LOGIN_TOKEN = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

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

// Keys and wire types of an object, in order.
using Shape = std::vector<std::pair<std::string, gs::Type>>;
inline Shape shapeOf(const gs::Object& o) {
    Shape s;
    for (std::size_t i = 0; i < o.size(); ++i) s.emplace_back(o.keyAt(i), o.valueAt(i).type());
    return s;
}
inline std::string describe(const Shape& s) {
    std::string out;
    for (auto& [k, t] : s) out += k + ":" + std::string(gs::typeName(t)) + " ";
    return out;
}

class FeatureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        NetworkCore::isConnecting = false;
        NetworkCore::gameMessageSink = [this](std::string_view key) { gameMessages.emplace_back(key); };
        game::NetworkFeatures::services = {};
        game::ZELUtil::inputable = true;
        game::PlayerAttackComponent::currentBlockScene.reset();
        // The server's own byte-for-byte repeat guard would hide the request-id handling these tests check.
        config.resendWindow = std::chrono::milliseconds(0);
        configure(config);
        config.loginToken = LOGIN_TOKEN;
        config.log = [](std::string_view) {};
        server = std::make_unique<servers::game::GameServer>(config);
        seed(server->store());
        ASSERT_TRUE(server->start());
    }

    void TearDown() override {
        if (hub) engine.destroyImmediate(&hub->gameObject());
        server->stop();
        NetworkCore::gameMessageSink = nullptr;
        NetworkCore::isLoggedIn = false;
        game::NetworkFeatures::services = {};
        game::PlayerAttackComponent::currentBlockScene.reset();
        game::ZELUtil::cachedPlayer.reset();
    }

    virtual void configure(servers::game::ServerConfig&) {}
    virtual void seed(servers::game::Store&) {}

    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now - start > limit) return false;
            engine.step(std::chrono::duration<double>(now - last).count());
            last = now;
            std::this_thread::yield();
        }
        return true;
    }
    // Game time only; the network is not waited for.
    void advanceGameTime(double seconds) { engine.runFor(seconds, 0.25); }

    // Connected, logged in to the zone and joined to a room, with datagrams.
    NetworkCore& connect(const std::string& name = "alice") {
        auto& object = engine.createObject(name + "Hub");
        auto& h = object.addComponent<NetworkCore>();
        hub = &h;
        h.playerName = name;
        gs::Config cc;
        cc.port = server->port();
        cc.udpPort = server->udpPort();
        h.client = std::make_unique<gs::Client>(cc);
        gs::Client& client = *h.client;
        bool connected = false, loggedIn = false, udp = false;
        client.addEventListener(gs::EventKind::Connection, [&](const gs::Event& e) { connected = e.success; });
        client.addEventListener(gs::EventKind::Login, [&](const gs::Event&) { loggedIn = true; });
        client.addEventListener(gs::EventKind::UdpInit, [&](const gs::Event& e) { udp = e.success; });
        client.connect();
        EXPECT_TRUE(pumpUntil([&] { return connected; }));
        gs::Object params;
        params.putBytes("req", LOGIN_TOKEN);
        client.login(name, "", NetworkCore::ZONE, params);
        EXPECT_TRUE(pumpUntil([&] { return loggedIn; }));
        client.initUdp();
        EXPECT_TRUE(pumpUntil([&] { return udp; }));
        client.removeAllEventListeners();
        client.addEventListener(gs::EventKind::ExtensionResponse, [&h](const gs::Event& e) { h.onExtensionResponse(e); });
        client.addEventListener(gs::EventKind::RoomJoin, [&h](const gs::Event& e) {
            h.currentRoom = e.room;
            NetworkCore::isLoggedIn = true;
        });
        gs::Object join;
        join.putShort("a", NetworkCore::ACTION_JOIN_ROOM)
            .putText("rn", "MainHall")
            .putText("ext", "MainExtension")
            .putText("pi", "ZELMMOMainPlugin4")
            .putInt("cp", 0);
        EXPECT_TRUE(h.send(join, true));
        EXPECT_TRUE(pumpUntil([&] { return h.currentRoom != nullptr; }));
        return h;
    }

    std::vector<gs::Object> received(std::int16_t code) { return server->received(code); }
    // Waits until the server holds at least n requests of the code.
    std::vector<gs::Object> waitReceived(std::int16_t code, std::size_t n = 1) {
        pumpUntil([&] { return received(code).size() >= n; });
        return received(code);
    }
    // Everything sent before has reached the server once this marker has (one ordered stream).
    void flush() {
        const std::size_t before = received(NetworkCore::ACTION_PING_SERVER).size();
        gs::Object m;
        m.putShort("a", NetworkCore::ACTION_PING_SERVER);
        ASSERT_TRUE(hub->send(m));
        ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_PING_SERVER).size() > before; }));
    }

    template <class T>
    T& makeItem(const std::string& name, std::optional<std::string> sn = std::nullopt) {
        auto& object = engine.createObject(name);
        auto& item = object.addComponent<T>();
        item.sn = std::move(sn);
        return item;
    }

    engine::Engine engine;
    engine::LogCapture log;
    servers::game::ServerConfig config;
    std::unique_ptr<servers::game::GameServer> server;
    NetworkCore* hub = nullptr;
    std::vector<std::string> gameMessages;
};

// One row of a family's table: a call of one builder and the object the server must receive.
struct BuilderCase {
    std::string name;
    std::int16_t code;
    std::function<void(NetworkCore&)> call;
    Shape shape;  // without "rq"
    bool carriesRequestId;
    std::function<void(const gs::Object&)> check = {};
};

inline void expectShapes(FeatureFixture& f, const std::vector<BuilderCase>& cases,
                         const std::function<std::vector<gs::Object>(std::int16_t)>& wait) {
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = wait(c.code);
        ASSERT_FALSE(got.empty());
        const gs::Object& o = got.back();
        Shape expected = c.shape;
        expected.insert(expected.begin(), {"a", gs::Type::Short});
        if (c.carriesRequestId) expected.emplace_back("rq", gs::Type::Long);
        EXPECT_EQ(describe(shapeOf(o)), describe(expected));
        EXPECT_EQ(o.getShort("a"), c.code);
        if (c.check) c.check(o);
    }
    (void)f;
}

} // namespace features_test
