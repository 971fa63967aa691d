// AI enemies between two players on loopback: the server's stats make and drive alice's puppet, and a hit
// on an enemy alice drives shows its hurt reaction at bob and asks the server for a new target.

#include "RemotesFixture.h"

#include "actors/NetworkedAI.h"

namespace remotestest {
namespace {

class AiEnemiesLoopTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        game::NetworkedAI::cruxRoot.reset();
        aliceInRoom();
        bobInRoom();
        engine.createObject("Crux");
    }
    void TearDown() override {
        game::NetworkedAI::cruxRoot.reset();
        RemotesTest::TearDown();
    }
    static gs::Object stats(const std::string& sender, float x, float health) {
        gs::Object o;
        return o.putShort("a", NetworkCore::ACTION_ANNOUNCE_AI_STATS).putText("id", "crowd-7").putText("aiName", "Zombie")
            .putFloatArray("pos", {x, 0, 0}).putFloatArray("dest", {0, 0, 0}).putFloat("health", health)
            .putFloat("maxHealth", 300).putFloat("strength", 6).putInt("atk1lvl", 1).putInt("atk2lvl", 1)
            .putInt("atk3lvl", 1).putText("sender", sender);
    }
    game::NetworkedAI* crowd7() const {
        auto* crux = engine.find("Crux");
        for (auto* ai : crux ? crux->getComponentsInChildren<game::NetworkedAI>(true) : std::vector<game::NetworkedAI*>{})
            if (ai->id == "crowd-7") return ai;
        return nullptr;
    }
};

TEST_F(AiEnemiesLoopTest, StatsFromTheServerMakeThePuppetAndHitsReachTheOthers) {
    // Bob drives it: alice shows a puppet with the reported health, sliding toward the report.
    server->pushMessage("alice", stats("bob", 5, 120));
    ASSERT_TRUE(wait([&] { return crowd7() != nullptr; }));
    game::NetworkedAI* ai = crowd7();
    game::EnemyAttackComponent& puppet = *ai->puppet;
    EXPECT_EQ(ai->controllerName, "bob");
    EXPECT_FALSE(puppet.hasBehaviorTree());
    EXPECT_FLOAT_EQ(puppet.getLife(), 120);
    EXPECT_FLOAT_EQ(puppet.getMaxLife(), 300);
    EXPECT_TRUE(ai->isInterpolating);

    // Now alice drives it: its tree runs here, and a stun tells bob and asks the server for a target.
    server->pushMessage("alice", stats("alice", 5, 120));
    ASSERT_TRUE(wait([&] { return puppet.hasBehaviorTree(); }));
    EXPECT_EQ(ai->controllerName, "alice");
    puppet.stun(nullptr);
    ASSERT_TRUE(wait([&] { return server->received(NetworkCore::ACTION_REQ_NEW_AI_TARGET).size() == 1; }));
    ASSERT_TRUE(wait([&] {
        return std::any_of(bobEvents.begin(), bobEvents.end(), [](const gs::Event& e) {
            return e.kind == gs::EventKind::ExtensionResponse && e.params &&
                   e.params->getShort("a") == NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM &&
                   e.params->getText("id") && *e.params->getText("id") == "crowd-7";
        });
    }));
    const gs::Object request = server->received(NetworkCore::ACTION_REQ_NEW_AI_TARGET)[0];
    EXPECT_EQ(*request.getText("aiName"), "Zombie");

}

} // namespace
} // namespace remotestest
