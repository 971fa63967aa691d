// The hub's NPC rows answered by the NPC pool: server answers and other clients' announcements pushed over
// loopback to a hub in a room.

#include "RoomHubFixture.h"

#include "actors/NACManager.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"
#include "combat/AttackComponent.h"
#include "player/PlayerAttackComponent.h"
#include <glm/geometric.hpp>
#include <limits>

namespace {

using game::AttackComponent;
using game::NetworkCore;
using game::NetworkedNPC;
using game::NPCAttackComponent;
using game::NPCPool;
using namespace std::chrono_literals;

// Pushes server answers and broadcasts at a logged-in hub and checks how the NPC pool turns them
// into spawned, controlled, puppet or returned NPCs. A test builds a message with one of the
// static builders, hands it to push, then looks the NPC up by id, where null means the pool holds
// no networked NPC under that id. The local player is "alice" and the remote sender is "bob", so
// the sender name decides whether a broadcast counts as an own echo. Game time stands still, so a
// test has to advance it before a second new NPC can be announced. Pool state, login flags and the
// player lookup are static and are reset around the test body.
class NpcPoolRowsTest : public dispatch_test::RoomHubFixture {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        startClientRun();
        game::RemoteContent::config = nlohmann::json::object();
        NPCPool::resetRun();
        game::registerActorTypes();
        gameClockStill = true;  // game time moves only when a test says so
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = true;
        // Resolves only "bob". The lambda reads bobCharacter through this when it is called, so it
        // may be installed before the character is created below.
        NetworkCore::remotePlayerLookup = [this](std::string_view name, bool) -> AttackComponent* {
            return name == "bob" ? bobCharacter : nullptr;
        };
        bobCharacter = &engine.createObject("bob").addComponent<AttackComponent>();
        startServer(serverConfig());
        connectHub();
        // The pool is fetched after the hub is connected and after resetRun has cleared what an
        // earlier test left in the static state.
        pool = game::ZELUtil::findOrCreate<NPCPool>();
        ASSERT_NE(pool, nullptr);
        advance(1.0);  // past the interval of a first announcement
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        // The lookup holds a pointer to this fixture, so it must be cleared before the fixture
        // goes away; the hub that could call it is torn down first.
        NetworkCore::remotePlayerLookup = nullptr;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        NPCPool::resetRun();
        endClientRun();
    }

    // The NPCs' sends go through the local player's own hub.
    void connectHub() { hub = &connectLocalPlayer("alice"); }


    // The bare answer is enough for a refusal, or for an NPC already known. A grant of a new NPC
    // also needs the fields that grant() adds.
    static gs::Object reqAi(std::int32_t id, bool good) {
        gs::Object o;
        o.putShort("a", NetworkCore::ACTION_REQ_AI).putInt("id", id).putBool("good", good);
        return o;
    }
    static gs::Object grant(std::int32_t id, const std::string& objN = "Thug") {
        return reqAi(id, true).putText("objN", objN).putFloatArray("pos", {3, 0, 4}).putInt("lvl", 10);
    }
    // The "fgt" key is left out on purpose of the default message: an announcement without it
    // still spawns a puppet, which is then not fighting. Tests override a field by putting the
    // same key again.
    static gs::Object announce(std::int32_t id, std::string sender = "bob") {
        gs::Object o;
        o.putShort("a", NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC)
            .putText("playerName", sender)
            .putInt("id", id)
            .putText("objN", "Thug")
            .putFloatArray("aoi", {10, 0, 0})
            .putFloatArray("rot", {0, 0, 0, 1})
            .putInt("lvl", 7)
            .putBool("isQuestDrop", true);
        return o;
    }
    // In these tests type 3 reaches the Thug and type 4 the Bully. The call is placed at the
    // origin, where spawn() also puts NPCs by default.
    static gs::Object reinforcement(std::int32_t npcType, std::int32_t targetNpcId, const std::string& targetName) {
        gs::Object o;
        o.putShort("a", NetworkCore::ACTION_ANNOUNCE_NPC_REINFORCEMENT)
            .putText("playerName", "bob")
            .putInt("npcType", npcType)
            .putInt("targetNpcId", targetNpcId)
            .putText("targetName", targetName)
            .putFloatArray("aoi", {0, 0, 0});
        return o;
    }

    NPCAttackComponent* npc(std::int32_t id) const {
        NetworkedNPC* sync = pool->getNetworkedNPC(id);
        return sync ? sync->comp.get() : nullptr;
    }
    // Sets ownership directly, without asking the server, so no control request is mixed into what
    // the test counts. The level is fixed at 5.
    NPCAttackComponent& spawn(std::int32_t id, const char* templateName, bool mine, glm::vec3 at = {}) {
        NPCAttackComponent* n = pool->spawnNPC(templateName, id, 5, false);
        EXPECT_NE(n, nullptr);
        n->networkSync->setMine(mine);
        n->transform().setPosition(at);
        return *n;
    }

    NetworkCore* hub = nullptr;
    NPCPool* pool = nullptr;
    AttackComponent* bobCharacter = nullptr;
};

TEST_F(NpcPoolRowsTest, GrantedControlSpawnsTheNpcAndARefusalReturnsIt) {
    push(grant(7));
    NPCAttackComponent* granted = npc(7);
    ASSERT_NE(granted, nullptr);
    EXPECT_EQ(granted->gameObject().name(), "Thug");
    EXPECT_EQ(granted->transform().position(), glm::vec3(3, 0, 4));
    EXPECT_TRUE(granted->networkSync->isMine());
    EXPECT_TRUE(granted->hasBehaviorTree());
    EXPECT_EQ(granted->getLevel(), 10);
    EXPECT_FALSE(granted->isQuestDrop());

    push(grant(7));  // known already: no second NPC
    EXPECT_EQ(npc(7), granted);
    EXPECT_EQ(pool->getNetworkedNPCCount(), 1);

    // A refusal also takes away an NPC that was under control. The object is deactivated and kept
    // in its template's pool, so the old pointer can still be read.
    push(reqAi(7, false));
    EXPECT_EQ(npc(7), nullptr);
    EXPECT_FALSE(granted->gameObject().activeSelf());
    EXPECT_EQ(pool->pools["Thug"].size(), 1u);

    push(reqAi(8, true));  // a new NPC without its name, place and level
    push(grant(9, "networkPlayer"));  // no NPC template
    push(reqAi(10, false));  // unknown: nothing to return
    EXPECT_EQ(pool->getNetworkedNPCCount(), 0);
    EXPECT_TRUE(log.contains("malformed npc message 121 dropped"));
    EXPECT_EQ(engine.find("networkPlayer"), nullptr);
}

TEST_F(NpcPoolRowsTest, AnotherClientsAnnouncementMakesAPuppet) {
    push(grant(1));
    NPCAttackComponent& controlled = *npc(1);
    // NPC 1 is already known, so the spawn interval does not hold this message back although no
    // time has passed since the grant.
    push(announce(1).putBool("fgt", true));
    EXPECT_FALSE(controlled.networkSync->isMine());  // the announcer took over
    EXPECT_FALSE(controlled.hasBehaviorTree());
    EXPECT_TRUE(controlled.isFighting());
    EXPECT_EQ(controlled.transform().position(), glm::vec3(10, 0, 0));

    // The grant's spawn was just now: a new announced NPC waits for the interval.
    push(announce(2));
    // The early announcement is dropped, not queued: after the clock moves, it has to be sent
    // again.
    EXPECT_EQ(npc(2), nullptr);
    advance(0.25);
    push(announce(2));
    NPCAttackComponent* puppet = npc(2);
    ASSERT_NE(puppet, nullptr);
    EXPECT_FALSE(puppet->networkSync->isMine());
    EXPECT_EQ(puppet->getLevel(), 7);
    EXPECT_TRUE(puppet->isQuestDrop());
    EXPECT_FALSE(puppet->isFighting());

    // Moves past the interval first, so that NPCs 3 and 4 can be missing only because of the
    // sender and the three-element rotation.
    advance(0.25);
    push(announce(3, "alice"));  // the own echo
    push(announce(4).putFloatArray("rot", {0, 0, 1}));
    EXPECT_EQ(npc(3), nullptr);
    EXPECT_EQ(npc(4), nullptr);
    EXPECT_TRUE(log.contains("malformed npc message 411 dropped"));

    // A zero or non-finite rotation or a point no scene has is refused; other rotations are made unit length.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const std::vector<float>& rot : std::vector<std::vector<float>>{{0, 0, 0, 0}, {nan, 0, 0, 1}, {0, inf, 0, 1}})
        push(announce(5).putFloatArray("rot", rot));
    push(announce(5).putFloatArray("aoi", {nan, 0, 0}));
    push(announce(5).putFloatArray("aoi", {0, -inf, 0}));
    EXPECT_EQ(npc(5), nullptr);
    // The puppet stands at (10, 0, 0), so the new point is 15 units away. The rotation has length
    // 4 and must come out as length 1.
    push(announce(2).putFloatArray("aoi", {25, 0, 0}).putFloatArray("rot", {0, 0, 0, 4}));  // far: it glides there
    EXPECT_TRUE(puppet->networkSync->isInterpolating);
    EXPECT_FLOAT_EQ(glm::length(puppet->networkSync->networkTargetRotation), 1.0f);
}

TEST_F(NpcPoolRowsTest, OutOfRangeAsksForControlAgainAndReturnsTheNpc) {
    push(grant(4));
    NPCAttackComponent* controlled = npc(4);
    ASSERT_NE(controlled, nullptr);
    gs::Object outOfRange;
    outOfRange.putShort("a", NetworkCore::ACTION_CHECK_NPC_OUT_OF_RANGE).putInt("id", 4);
    push(outOfRange);
    EXPECT_EQ(npc(4), nullptr);
    EXPECT_EQ(pool->pools["Thug"].size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_REQ_AI).empty(); }));
    const gs::Object asked = received(NetworkCore::ACTION_REQ_AI).front();
    // The request repeats what the grant had set, place (3, 0, 4) and level 10, so the NPC's data
    // must be read before it goes back to the pool.
    EXPECT_EQ(asked.getInt("id"), 4);
    EXPECT_EQ(*asked.getText("objN"), "Thug");
    EXPECT_EQ(asked.getInt("lvl"), 10);
    EXPECT_EQ(*asked.getFloatArray("pos"), (std::vector<float>{3, 0, 4}));

    // The stand-in server grants it again: the same NPC comes back out of the pool under this client.
    ASSERT_TRUE(pumpUntil([&] { return npc(4) != nullptr; }));
    EXPECT_EQ(npc(4), controlled);
    EXPECT_TRUE(controlled->networkSync->isMine());
    EXPECT_TRUE(pool->pools["Thug"].empty());

    // Works on a copy, so outOfRange keeps id 4. Flushing before the count makes sure a wrongly
    // sent request would have arrived; the 1 is the earlier request.
    push(gs::Object(outOfRange).putInt("id", 99));  // unknown: nothing is asked
    flushToServer(*hub);
    EXPECT_EQ(received(NetworkCore::ACTION_REQ_AI).size(), 1u);
}

TEST_F(NpcPoolRowsTest, ReinforcementsComeFromControlledNpcsOfTheKindNearby) {
    // One NPC for each condition: near meets them all, far is 2000 units off, puppet is not
    // controlled here, and bully is of another kind.
    NPCAttackComponent& near = spawn(11, "Thug", true);
    NPCAttackComponent& far = spawn(12, "Thug", true, {2000, 0, 0});
    NPCAttackComponent& puppet = spawn(13, "Thug", false);
    NPCAttackComponent& bully = spawn(14, "Bully", true);
    auto& dave = engine.createObject("dave").addComponent<game::NetworkAttackComponent>();
    dave.nickName = "dave";
    // The target name is resolved among the registered players, so dave has to be added here; the
    // fixture's lookup knows only bob.
    game::NACManager::get()->addPlayer(dave);

    push(reinforcement(3, 14, ""));  // against the bully, by its id
    EXPECT_EQ(near.getTarget(), &bully);
    for (NPCAttackComponent* n : {&far, &puppet, &bully}) EXPECT_EQ(n->getTarget(), nullptr);

    // Both targets are given, id 14 and "dave". Near turning from the bully to dave shows which
    // one wins.
    push(reinforcement(3, 14, "dave"));  // a player's name goes first
    EXPECT_EQ(near.getTarget(), &dave);
    push(reinforcement(4, 0, "dave"));
    EXPECT_EQ(bully.getTarget(), &dave);

    gs::Object noName = reinforcement(3, 14, "");
    // With the key gone the whole message is dropped. Had it fallen back to id 14, near would have
    // turned from dave to the bully.
    noName.remove("targetName");
    push(noName);
    EXPECT_EQ(near.getTarget(), &dave);
    EXPECT_TRUE(log.contains("malformed npc message 419 dropped"));
}

TEST_F(NpcPoolRowsTest, DeathFromAnotherClientKillsWithTheKillerAsTarget) {
    NPCAttackComponent& puppet = spawn(21, "Thug", false);
    auto died = [](std::string sender) {
        gs::Object o;
        o.putShort("a", NetworkCore::ACTION_ANNOUNCE_AI_DIE).putText("playerName", sender).putInt("id", 21);
        return o;
    };
    // Sender and killer are separate fields: this one is ignored for its sender "alice", though
    // its killer can be resolved.
    push(died("alice").putText("killer", "bob"));  // the own echo
    EXPECT_FALSE(puppet.isDead);
    push(died("bob").putInt("id", 99));  // unknown NPC
    EXPECT_FALSE(puppet.isDead);
    push(died("bob").putText("killer", "bob"));
    EXPECT_TRUE(puppet.isDead);
    EXPECT_FLOAT_EQ(puppet.getLife(), 0);
    // The killer's name goes through remotePlayerLookup, which yields the character made in SetUp.
    EXPECT_EQ(puppet.getTarget(), bobCharacter);
}

TEST_F(NpcPoolRowsTest, RemovingAllPlayersReturnsEveryNpc) {
    NPCAttackComponent& a = spawn(31, "Thug", true);
    spawn(32, "Bully", false);
    hub->removeAllPlayers();
    // The removal is awaited through its log line, since the pool may be checked only once it has
    // run.
    ASSERT_TRUE(pumpUntil([&] { return log.contains("removed all network players..."); }));
    EXPECT_EQ(pool->getNetworkedNPCCount(), 0);
    EXPECT_FALSE(a.gameObject().activeSelf());
    // Control is given up along with the return, so an NPC taken from the pool later does not
    // start out as owned.
    EXPECT_FALSE(a.networkSync->isMine());
}

} // namespace
