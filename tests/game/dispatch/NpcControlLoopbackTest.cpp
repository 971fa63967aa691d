// One client controls an NPC, another sees its puppet: the game client on one side and a second hub on the
// other, both in a room of the stand-in server on loopback.

#include "RoomHubFixture.h"

#include "actors/NACManager.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"

namespace {

using game::NetworkCore;
using game::NetworkedNPC;
using game::NPCAttackComponent;
using game::NPCPool;

class NpcControlLoopbackTest : public dispatch_test::RoomHubFixture {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        startClientRun();
        game::RemoteContent::config = nlohmann::json::object();
        NPCPool::resetRun();
        game::EnemyAttackComponent::things.clear();
        game::registerActorTypes();
        gameClockStill = true;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = true;
        startServer(serverConfig());
    }
    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        NetworkCore::isNetworkMode = false;
        NPCPool::resetRun();
        game::EnemyAttackComponent::things.clear();
        endClientRun();
    }

    // The game client of `name`, standing at `at`.
    void startGameClient(const std::string& name, glm::vec3 at) {
        game = &connectLocalPlayer(name);
        moveTo(*game, at);
        pool = game::ZELUtil::findOrCreate<NPCPool>();
        ASSERT_NE(pool, nullptr);
        advance(1.0);  // past the interval of a first announcement
    }
    // The other client: a hub that records what reaches it and sends what a test makes it send.
    void startPeer(const std::string& name, glm::vec3 at) {
        peer = &addHub("peerHub", name);
        logIn(*peer);
        joinRoom(*peer, "hall", false);
        peer->client->removeAllEventListeners();
        peer->client->addEventListener(gs::EventKind::ExtensionResponse, [this](const gs::Event& e) {
            if (e.params) peerGot.push_back(*e.params);
        });
        moveTo(*peer, at);
    }
    void moveTo(NetworkCore& hub, glm::vec3 at) {
        gs::Object move = testsupport::request(1);
        move.putFloatArray("pos", {at.x, at.y, at.z});
        ASSERT_TRUE(hub.send(move));
        flushToServer(hub);
    }
    std::vector<gs::Object> peerReceived(std::int16_t code) const {
        std::vector<gs::Object> out;
        for (const auto& o : peerGot)
            if (o.getShort("a") == code) out.push_back(o);
        return out;
    }
    NPCAttackComponent* npc(std::int32_t id) const {
        NetworkedNPC* sync = pool->getNetworkedNPC(id);
        return sync ? sync->comp.get() : nullptr;
    }
    gs::Object announcement(std::int32_t id, glm::vec3 at) const {
        gs::Object o = peer->createBroadcast(NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC, NetworkCore::TARGET_NPC_SPAWN);
        o.putInt("id", id).putInt("lvl", 10).putText("objN", "Thug").putFloatArray("aoi", {at.x, at.y, at.z})
            .putFloatArray("rot", {0, 0, 0, 1}).putBool("fgt", false).putBool("isQuestDrop", false);
        return o;
    }

    NetworkCore* game = nullptr;
    NetworkCore* peer = nullptr;
    NPCPool* pool = nullptr;
    std::vector<gs::Object> peerGot;
};

TEST_F(NpcControlLoopbackTest, TheSpawningClientControlsAnnouncesAndReportsTheKillOnce) {
    startGameClient("alice", {0, 0, 0});
    startPeer("bob", {5, 0, 0});
    auto& bobAvatar = engine.createObject("bob").addComponent<game::NetworkAttackComponent>();
    bobAvatar.nickName = "bob";
    game::NACManager::get()->addPlayer(bobAvatar);

    // A spawns the NPC and asks the server for it; the server grants it to the first to ask.
    NPCAttackComponent* thug = pool->spawnNPC("Thug", 501, 10, false);
    ASSERT_NE(thug, nullptr);
    thug->transform().setPosition({2, 0, 0});
    thug->networkSync->requestAI();
    ASSERT_TRUE(pumpUntil([&] { return thug->networkSync->isMine(); }));
    EXPECT_TRUE(thug->hasBehaviorTree());

    // A standing controlled NPC is announced every 3 s; B, nearby, hears it.
    advance(3.5);
    ASSERT_TRUE(pumpUntil([&] { return !peerReceived(NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC).empty(); }));
    const gs::Object heard = peerReceived(NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC).front();
    EXPECT_EQ(heard.getInt("id"), 501);
    EXPECT_EQ(*heard.getText("objN"), "Thug");
    EXPECT_EQ(heard.getInt("lvl"), 10);
    const std::vector<float> aoi = *heard.getFloatArray("aoi");
    ASSERT_EQ(aoi.size(), 3u);
    EXPECT_LT(glm::distance(glm::vec3(aoi[0], aoi[1], aoi[2]), glm::vec3(2, 0, 0)), 9.0f);  // wandering about

    // B asks for the NPC it hears of: refused while A holds it.
    peer->requestAi(501, "Thug", 10, 2, 0, 0, false);
    ASSERT_TRUE(pumpUntil([&] { return !peerReceived(NetworkCore::ACTION_REQ_AI).empty(); }));
    EXPECT_EQ(peerReceived(NetworkCore::ACTION_REQ_AI).front().getBool("good"), false);
    EXPECT_TRUE(thug->networkSync->isMine());

    // A's player-avatar target kills it: the death with its killer reaches B, the loot is reported once.
    thug->setTarget(&bobAvatar);
    thug->kill();
    thug->kill();
    ASSERT_TRUE(pumpUntil([&] { return !peerReceived(NetworkCore::ACTION_ANNOUNCE_AI_DIE).empty(); }));
    const gs::Object died = peerReceived(NetworkCore::ACTION_ANNOUNCE_AI_DIE).front();
    EXPECT_EQ(died.getInt("id"), 501);
    EXPECT_EQ(*died.getText("killer"), "bob");
    EXPECT_FALSE(thug->hasBehaviorTree());
    flushToServer(*game);
    ASSERT_EQ(received(NetworkCore::ACTION_SET_NPC_LOOT).size(), 1u);
    const gs::Object loot = received(NetworkCore::ACTION_SET_NPC_LOOT).front();
    EXPECT_EQ(*loot.getText("npc"), "Thug");
    EXPECT_EQ(*loot.getText("killer"), "bob");
    EXPECT_EQ(loot.getInt("npcLvl"), 10);
    const glm::vec3 at = thug->transform().position();
    EXPECT_EQ(*loot.getFloatArray("pos"), (std::vector<float>{at.x, at.y + 7, at.z}));  // 5 above it, and the hub's 2
    EXPECT_EQ(received(NetworkCore::ACTION_ANNOUNCE_AI_DIE).size(), 1u);

    // The end of the death sequence puts it back into the pool.
    advance(10.0);
    EXPECT_EQ(npc(501), nullptr);
    EXPECT_FALSE(thug->gameObject().activeSelf());
    EXPECT_EQ(pool->pools["Thug"].size(), 1u);
}

TEST_F(NpcControlLoopbackTest, APuppetAsksForControlWhenSilentAndDiesOnTheControllersWord) {
    startGameClient("bob", {5, 0, 0});
    startPeer("alice", {0, 0, 0});
    // A holds the NPC at the server and announces it.
    peer->requestAi(601, "Thug", 10, 2, 0, 0, false);
    ASSERT_TRUE(pumpUntil([&] { return !peerReceived(NetworkCore::ACTION_REQ_AI).empty(); }));
    ASSERT_EQ(peerReceived(NetworkCore::ACTION_REQ_AI).front().getBool("good"), true);
    ASSERT_TRUE(peer->send(announcement(601, {2, 0, 0})));
    ASSERT_TRUE(pumpUntil([&] { return npc(601) != nullptr; }));
    NPCAttackComponent* puppet = npc(601);
    EXPECT_FALSE(puppet->networkSync->isMine());
    EXPECT_EQ(puppet->transform().position(), glm::vec3(2, 0, 0));
    // The tree runs only on the controller: the puppet's is stopped within a second.
    advance(1.25);
    EXPECT_FALSE(puppet->hasBehaviorTree());

    // Three silent seconds: B asks for control, the server refuses while A holds it, and B lets it go.
    const std::size_t asked = received(NetworkCore::ACTION_REQ_AI).size();
    advance(2.5);
    ASSERT_TRUE(pumpUntil([&] { return npc(601) == nullptr; }));
    EXPECT_EQ(received(NetworkCore::ACTION_REQ_AI).size(), asked + 1);
    EXPECT_TRUE(log.contains("not mine: detected idle netowrkedNPC: Thug(601)"));
    EXPECT_FALSE(puppet->gameObject().activeSelf());

    // A announces it again; then A's kill reaches B, which kills its puppet without a word of its own.
    advance(0.25);
    ASSERT_TRUE(peer->send(announcement(601, {2, 0, 0})));
    ASSERT_TRUE(pumpUntil([&] { return npc(601) != nullptr; }));
    EXPECT_EQ(npc(601), puppet);  // the same NPC out of the pool
    gs::Object died = peer->createBroadcast(NetworkCore::ACTION_ANNOUNCE_AI_DIE, NetworkCore::TARGET_NPC_AREA);
    died.putFloatArray("aoi", {2, 0, 0}).putInt("id", 601);
    ASSERT_TRUE(peer->send(died));
    ASSERT_TRUE(pumpUntil([&] { return puppet->isDead; }));
    flushToServer(*game);
    EXPECT_EQ(received(NetworkCore::ACTION_ANNOUNCE_AI_DIE).size(), 1u);  // A's only
    EXPECT_TRUE(received(NetworkCore::ACTION_SET_NPC_LOOT).empty());
}

// The shipped NPC animator reports its attack, hurt and death states: the controller broadcasts each one and
// a puppet of the same NPC plays what it hears; a puppet's own states go nowhere.
TEST_F(NpcControlLoopbackTest, TheControllersAnimationStatesArePlayedOnThePuppet) {
    startGameClient("alice", {0, 0, 0});
    startPeer("bob", {5, 0, 0});
    NPCAttackComponent* thug = pool->spawnNPC("Thug", 801, 10, false);
    ASSERT_NE(thug, nullptr);
    ASSERT_NE(thug->getAnimator(), nullptr);
    thug->transform().setPosition({2, 0, 0});
    thug->networkSync->requestAI();
    ASSERT_TRUE(pumpUntil([&] { return thug->networkSync->isMine(); }));
    const auto anims = [&] {
        std::vector<std::int32_t> hashes;
        for (const auto& o : peerReceived(NetworkCore::ACTION_ANIM_NPC)) {
            EXPECT_EQ(o.getInt("id"), 801);
            hashes.push_back(o.getInt("h").value_or(0));
        }
        return hashes;
    };
    ASSERT_TRUE(anims().empty());  // idling and walking are not reported
    thug->attackTarget();
    advance(0.3);
    ASSERT_TRUE(pumpUntil([&] { return anims().size() == 1; }));
    const std::vector<int> attacks{engine::Animator::stringToHash("Base Layer.Attack1"), engine::Animator::stringToHash("Base Layer.Attack2"),
                                   engine::Animator::stringToHash("Base Layer.Attack3")};
    EXPECT_NE(std::find(attacks.begin(), attacks.end(), anims()[0]), attacks.end());
    thug->playDeathAnim();
    advance(0.3);
    ASSERT_TRUE(pumpUntil([&] { return anims().size() == 2; }));
    EXPECT_EQ(anims()[1], engine::Animator::stringToHash("Base Layer.Death"));

    // bob's client holds another NPC; alice's puppet of it plays the state bob reports and reports nothing.
    peer->requestAi(802, "Bully", 10, 2, 0, 0, false);
    ASSERT_TRUE(pumpUntil([&] { return !peerReceived(NetworkCore::ACTION_REQ_AI).empty(); }));
    ASSERT_TRUE(peer->send(announcement(802, {3, 0, 0})));
    ASSERT_TRUE(pumpUntil([&] { return npc(802) != nullptr; }));
    NPCAttackComponent* puppet = npc(802);
    gs::Object played = peer->createBroadcast(NetworkCore::ACTION_ANIM_NPC, NetworkCore::TARGET_NPC_AREA);
    played.putFloatArray("aoi", {3, 0, 0}).putInt("id", 802).putInt("h", engine::Animator::stringToHash("Base Layer.Hurt2"));
    ASSERT_TRUE(peer->send(played));
    ASSERT_TRUE(pumpUntil([&] {
        advance(0.02);
        return puppet->getAnimator()->getNextAnimatorStateInfo(0).fullPathHash == engine::Animator::stringToHash("Base Layer.Hurt2") ||
               puppet->getAnimator()->getCurrentAnimatorStateInfo(0).fullPathHash == engine::Animator::stringToHash("Base Layer.Hurt2");
    }));
    const std::size_t sent = received(NetworkCore::ACTION_ANIM_NPC).size();  // bob's own among them
    advance(0.5);
    flushToServer(*game);
    EXPECT_EQ(received(NetworkCore::ACTION_ANIM_NPC).size(), sent);
}

TEST_F(NpcControlLoopbackTest, TheServerAnswersARangeCheckOnlyOutsideTheAskersArea) {
    startGameClient("alice", {0, 0, 0});
    NPCAttackComponent* nearNpc = pool->spawnNPC("Thug", 701, 5, false);
    NPCAttackComponent* farNpc = pool->spawnNPC("Bully", 702, 5, false);
    ASSERT_TRUE(nearNpc && farNpc);
    nearNpc->transform().setPosition({10, 0, 0});
    farNpc->transform().setPosition({500, 0, 0});
    nearNpc->networkSync->setMine(true);
    farNpc->networkSync->setMine(true);
    // The controller asks every 4 s; for the far one the server answers, and the client asks for it again.
    auto askedFor = [&](std::int32_t id) {
        for (const auto& o : received(NetworkCore::ACTION_REQ_AI))
            if (o.getInt("id") == id) return true;
        return false;
    };
    advance(4.5);
    ASSERT_TRUE(pumpUntil([&] { return askedFor(702); }));
    flushToServer(*game);
    EXPECT_GE(received(NetworkCore::ACTION_CHECK_NPC_OUT_OF_RANGE).size(), 2u);
    EXPECT_FALSE(askedFor(701));
    EXPECT_EQ(npc(701), nearNpc);
    EXPECT_TRUE(nearNpc->networkSync->isMine());
}

} // namespace
