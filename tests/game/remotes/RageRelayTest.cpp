// Rage effects between two clients on loopback: a move announced on one shows on the other's copy of its
// target, and a heal counts only from a sender whose copy holds the heal effect, once per effect.

#include "RemotesFixture.h"

#include "combat/RageMove.h"
#include "combat/RageParticles.h"
#include "core/ZELUtil.h"

#include "engine/GameObject.h"

namespace remotestest {
namespace {

class RageRelayTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        bobInRoom();
        aliceMovesTo(0, 0, 0);
        bobMovesTo(1, 0, 0);
        flushToServer();
        ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    }
    std::vector<gs::Event> bobGot(std::int16_t code) const {
        std::vector<gs::Event> out;
        for (const auto& e : bobEvents)
            if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == code) out.push_back(e);
        return out;
    }
    void bobAnnouncesOnHimself(int effect, float time) {
        bobSends(gs::Object()
                     .putShort("a", NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT)
                     .putBool("g", true)
                     .putShort("t", NetworkCore::TARGET_ROOM)
                     .putBool("targetIsNPC", false)
                     .putText("particles", "RageEffectParticles_Empty")
                     .putInt("rageEffect", effect)
                     .putFloat("effectTime", time)
                     .putFloat("effectMultiplier", 1)
                     .putText("fromPlayerName", "bob")
                     .putText("targetPlayerName", "bob"));
    }
    void bobHealsAlice() {
        bobSends(gs::Object()
                     .putShort("a", NetworkCore::ACTION_HEAL)
                     .putBool("g", true)
                     .putShort("t", NetworkCore::TARGET_ROOM)
                     .putText("playerName", "alice"));
    }
    // A marker relay after the messages under test: once it is in, they were handled.
    void settleRelays() {
        int marks = 0;
        hub->setMessageHandler(NetworkCore::ACTION_ANIM_BOOL, [&](const gs::Object&) { ++marks; });
        bobSends(gs::Object()
                     .putShort("a", NetworkCore::ACTION_ANIM_BOOL)
                     .putBool("g", true)
                     .putShort("t", NetworkCore::TARGET_ROOM)
                     .putText("playerName", "bob")
                     .putInt("h", 1)
                     .putBool("r", true));
        ASSERT_TRUE(wait([&] { return marks == 1; }));
    }
};

TEST_F(RageRelayTest, ARageMoveShowsItsEffectOnTheOtherClientsCopyOfTheTarget) {
    // Alice's move on her target reaches bob with her as the source.
    playerComponent->setTarget(character("bob"));
    playerComponent->startRageMove(13, 2, 1.5f, "RageEffectParticles_Empty");
    ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT).size() == 1; }));
    const auto got = bobGot(NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT);
    const gs::Object& sent = *got[0].params;
    EXPECT_EQ(*sent.getText("fromPlayerName"), "alice");
    EXPECT_EQ(*sent.getText("targetPlayerName"), "bob");
    EXPECT_EQ(sent.getInt("rageEffect"), 13);
    EXPECT_EQ(*sent.getText("particles"), "RageEffectParticles_Empty");

    // Bob's cleanse on himself shows over alice's copy of bob and counts down there.
    game::NetworkAttackComponent* bobHere = character("bob");
    bobAnnouncesOnHimself(14, 1);
    ASSERT_TRUE(wait([&] { return bobHere->rageEffect == 14; }));
    game::RageEffectParticles* effect = bobHere->currRageEffectParticles.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->owner.get(), bobHere);
    EXPECT_EQ(effect->transform().parent(), &bobHere->getMyTransformForMoving());
    advance(1.2, 0.05);  // its time, in game frames
    EXPECT_EQ(bobHere->rageEffect, 0);
    EXPECT_EQ(bobHere->currRageEffectParticles.get(), nullptr);
}

TEST_F(RageRelayTest, AMoveOnThePerformerActsOnHerOwnClientToo) {
    engine::GameObject* item = game::ZELUtil::instantiate("Stunner Rage");
    auto* stunner = item ? item->getComponent<game::RageMove>() : nullptr;
    ASSERT_NE(stunner, nullptr);
    playerComponent->setTier(0);
    playerComponent->setLevel(stunner->getLevel());
    playerComponent->setRage(float(stunner->getCost()));
    stunner->onInventoryUse(*playerComponent);
    EXPECT_FLOAT_EQ(playerComponent->getRage(), 0);
    EXPECT_EQ(playerComponent->rageMode, 11);

    // The room hears the shipped stunner on alice herself, and her own client applies it too: the roll
    // effect, whose helper stuns what she rolls into, sits on her.
    ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT).size() == 1; }));
    const auto moves = bobGot(NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT);
    const gs::Object& move = *moves[0].params;
    EXPECT_EQ(*move.getText("targetPlayerName"), "alice");
    EXPECT_EQ(*move.getText("particles"), "RageEffectParticles_K_Roll");
    EXPECT_EQ(playerComponent->rageEffect, 11);
    game::RageEffectParticles* effect = playerComponent->currRageEffectParticles.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->gameObject().name(), "RageEffectParticles_K_Roll");
    EXPECT_EQ(effect->owner.get(), playerComponent);
}

TEST_F(RageRelayTest, AHealCountsOnlyFromASenderHoldingTheHealEffectAndOncePerEffect) {
    playerComponent->setMaxLife(100);
    playerComponent->setLife(20);
    bobHealsAlice();  // bob holds no heal effect here
    settleRelays();
    EXPECT_FLOAT_EQ(playerComponent->getLife(), 20);

    bobAnnouncesOnHimself(10, 30);
    ASSERT_TRUE(wait([&] { return character("bob")->rageEffect == 10; }));
    bobHealsAlice();
    ASSERT_TRUE(wait([&] { return playerComponent->getLife() > 20; }));
    EXPECT_FLOAT_EQ(playerComponent->getLife(), 55);
    bobHealsAlice();  // the same effect again
    settleRelays();
    EXPECT_FLOAT_EQ(playerComponent->getLife(), 55);

    // A new heal effect allows one more.
    bobAnnouncesOnHimself(10, 30);
    ASSERT_TRUE(wait([&] { return character("bob")->currRageEffectParticles && engine.findObjectsOfType<game::RageEffectParticles>().size() == 2; }));
    bobHealsAlice();
    ASSERT_TRUE(wait([&] { return playerComponent->getLife() > 55; }));
    EXPECT_FLOAT_EQ(playerComponent->getLife(), 90);
}

} // namespace
} // namespace remotestest
