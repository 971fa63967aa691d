/*
 * Lets a test act for two players and check what each learns of the other. Alice acts through the
 * game's own hub and player component, while bob's messages are built field by field, so a test
 * can also send what the hub would not. What bob's client reports is appended to bobEvents, and
 * wait keeps both sides moving until a condition holds or the limit runs out. bobInRoom has to
 * come before the helpers that send or look through bob, since they use his client unchecked.
 */
#pragma once
// The hub ("alice") and a second player ("bob") on a raw game-server client, both on the stand-in server
// on loopback, in the room "School".

#include "../connect/ConnectFixture.h"

#include "actors/NACManager.h"
#include "items/VorlikItem.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "gameserver/Client.h"
#include "world/vehicles/Vehicle.h"

namespace remotestest {

using game::NetworkCore;
using namespace std::chrono_literals;

class RemotesTest : public connecttest::ConnectTest {
protected:
    void SetUp() override {
        connecttest::ConnectTest::SetUp();
        NetworkCore::disableUDP = true;
        // The friend check and the two maps below are static and outlive a test, so they are
        // cleared on both sides of it. A friend check left behind would, for example, add a
        // "/frndPing" where a later test expects only "/zelPing".
        NetworkCore::isFriendPlayer = nullptr;
        game::MMOItemVehicle::vehicleRequest().clear();
        game::ZELMMOItem::mmoItemMap().clear();
    }

    void TearDown() override {
        if (bob) bob->killConnection();
        // Done here and not left to the destructor: bobEvents is declared after bob and so is
        // destroyed first, while his listeners still append to it. bob is null when a test never
        // called bobInRoom.
        bob.reset();
        NetworkCore::isFriendPlayer = nullptr;
        game::MMOItemVehicle::vehicleRequest().clear();
        game::ZELMMOItem::mmoItemMap().clear();
        connecttest::ConnectTest::TearDown();
    }

    // Both frames and bob's events move while waiting.
    bool wait(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
        // Bob's events are processed before the condition is asked, so it sees what has just come
        // in. A condition that is never true simply runs for the whole limit, which is how tests
        // give an unwanted message time to show up.
        return settle([&] {
            if (bob) bob->processEvents();
            return done();
        }, limit);
    }

    void aliceInRoom() {
        makeHub();
        // ASSERT_TRUE returns only from this helper, so the calling test carries on after a
        // failure here.
        ASSERT_TRUE(wait([&] { return inRoom(); }));
    }

    // Bob logs in and joins alice's room; his events are recorded.
    void bobInRoom(const std::string& room = "School") {
        gs::Config config;
        config.port = server->port();
        bob = std::make_unique<gs::Client>(config);
        // The listeners go on before connect, because the first wait looks for the Connection
        // event in bobEvents. The waits accept an event recorded at any time, so a second call in
        // one test would be satisfied by the old ones.
        for (auto kind : {gs::EventKind::UserVariablesUpdate, gs::EventKind::ProximityListUpdate,
                          gs::EventKind::ExtensionResponse, gs::EventKind::PrivateMessage,
                          gs::EventKind::MMOItemVariablesUpdate, gs::EventKind::RoomJoin, gs::EventKind::Login,
                          gs::EventKind::Connection}) {
            bob->addEventListener(kind, [this](const gs::Event& e) { bobEvents.push_back(e); });
        }
        bob->connect();
        ASSERT_TRUE(wait([&] { return has(gs::EventKind::Connection); }));
        bob->login("bob", "", "qor", gs::Object().putBytes("req", worldToken("bob")));
        ASSERT_TRUE(wait([&] { return has(gs::EventKind::Login); }));
        bob->sendExtensionRequest("z", gs::Object().putShort("a", 320).putText("rn", room));
        ASSERT_TRUE(wait([&] {
            // Bob having a room is not enough: alice's client must list him too, or
            // getOrCreateRemotePlayer would refuse him as a stranger. Without a hub or a joined
            // room for alice, only his side counts. If she is in another room than the one asked
            // for, this times out.
            gs::RoomPtr aliceRoom = hub && hub->client ? hub->client->lastJoinedRoom() : nullptr;
            return bob->currentRoom() != nullptr && (!aliceRoom || aliceRoom->containsUser("bob"));
        }));
    }

    bool has(gs::EventKind kind) const {
        return std::any_of(bobEvents.begin(), bobEvents.end(), [&](const gs::Event& e) { return e.kind == kind; });
    }

    // A message from bob to his room.
    void bobSends(const gs::Object& message) { bob->sendExtensionRequest("c", message, bob->currentRoom()); }
    void bobMovesTo(float x, float y, float z) {
        bobSends(gs::Object()
                     .putShort("a", NetworkCore::ACTION_MOVE)
                     .putBool("isRun", false)
                     .putFloatArray("pos", {x, y, z})
                     .putText("playerName", "bob"));
    }
    void aliceMovesTo(float x, float y, float z) {
        // sendMove takes no position, so the target has to be set before the call.
        playerComponent->remoteWalkTarket = {x, y, z};
        hub->sendMove(true);
    }
    void bobSetsVariable(const std::string& name, gs::Object value) {
        bob->setUserVariables(gs::Object().putObject(name, std::move(value)));
    }

    // What alice's user variables look like to bob.
    const gs::Object* aliceVariableAtBob(const std::string& name) const {
        // Null if bob does not know alice, the variable is not set or it holds no object. The
        // pointer leads into data owned by bob's client, so ask again on each pass of a wait
        // instead of keeping it.
        gs::UserPtr alice = bob->userManager().userByName("alice");
        const gs::Value* v = alice ? alice->getVariable(name) : nullptr;
        return v ? v->as<gs::Object>() : nullptr;
    }

    static game::NetworkAttackComponent* character(const std::string& name) {
        game::NACManager* m = game::NACManager::get();
        // Null stands both for no registry and for no character of that name.
        return m ? m->findPlayer(name) : nullptr;
    }

    static gs::Object playerState(int level, bool withClanRoles = true) {
        gs::Object st;
        // Life comes first and the maximum second, here 40 of 120.
        st.putFloatArray("healthArray", {40, 120, 30, 60})
            .putIntArray("attackArray", {0, 0, 0, 0, 0, 0, 1, 3})
            .putBool("isZombiefied", false)
            .putText("characterSettings", "hair=2")
            .putInt("beatDowns", 7)
            .putText("bio", "")
            .putInt("level", level)
            .putInt("tier", 2)
            .putFloat("strength", 1.5f)
            .putInt("adminLevel", 0)
            .putBool("isPrizeFighter", true)
            .putBool("isInPrizeFightMode", false);
        // Without clan roles the three keys are missing altogether, not false, so a test can
        // present a state that says nothing about them.
        if (withClanRoles) st.putBool("isClanAdmin", true).putBool("isCoLeader", true).putBool("isClanLeader", true);
        st.putText("ver", "1.0").putText("clan", "Owls");
        return st;
    }

    std::unique_ptr<gs::Client> bob;
    std::vector<gs::Event> bobEvents;
};

} // namespace remotestest
