#pragma once
// A hub logged in to the stand-in game server on loopback, in a room, with helpers to read what the
// server received and to let game time run out time-outs.

#include "testsupport/HubOnLoopback.h"

#include "core/ZELUtil.h"
#include "gameserver_server/FeatureHandlers.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <utility>

namespace features_test {

using game::NetworkCore;
using testsupport::CallbackLog;
using testsupport::LOGIN_TOKEN;
using namespace std::chrono_literals;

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

class FeatureFixture : public testsupport::HubOnLoopback {
protected:
    // A utility service of a fresh run, its types registered, taking input: for tests whose screens and
    // delayed calls need one.
    static void freshUtilityService() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::ZELUtil::inputable = true;
    }
    void SetUp() override {
        HubOnLoopback::SetUp();
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        NetworkCore::isConnecting = false;
        game::ZELUtil::inputable = true;
        game::PlayerAttackComponent::currentBlockScene.reset();
        // The server's own byte-for-byte repeat guard would hide the request-id handling these tests check.
        config.resendWindow = std::chrono::milliseconds(0);
        configure(config);
        config.loginToken = LOGIN_TOKEN;
        config.log = [](std::string_view) {};
        startServer(config, [this](servers::game::GameServer& s) { seed(s.store()); });
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::isLoggedIn = false;
        game::PlayerAttackComponent::currentBlockScene.reset();
        game::ZELUtil::cachedPlayer.reset();
    }

    virtual void configure(servers::game::ServerConfig&) {}
    virtual void seed(servers::game::Store&) {}

    // Connected, logged in to the zone and joined to a room, with datagrams.
    NetworkCore& connect(const std::string& name = "alice") {
        NetworkCore& h = addHub(name + "Hub", name);
        hub = &h;
        logIn(h, true);
        joinRoom(h, "BD_HomeBase", true);
        return h;
    }

    // Waits until the server holds at least n requests of the code.
    std::vector<gs::Object> waitReceived(std::int16_t code, std::size_t n = 1) {
        pumpUntil([&] { return received(code).size() >= n; });
        return received(code);
    }
    // Everything sent before has reached the server once this marker has (one ordered stream).
    void flush() { flushToServer(*hub); }

    template <class T>
    T& makeItem(const std::string& name, std::optional<std::string> sn = std::nullopt) {
        auto& object = engine.createObject(name);
        auto& item = object.addComponent<T>();
        item.sn = std::move(sn);
        return item;
    }

    servers::game::ServerConfig config;
    NetworkCore* hub = nullptr;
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
