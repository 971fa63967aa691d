// What the local player reports to the room on its own: its health on every life change, and the pause
// penalty when another player who could fight it is in the room.

#include "RemotesFixture.h"

namespace remotestest {
namespace {

class PlayerReportsTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        bobInRoom();
        aliceMovesTo(0, 0, 0);
        bobMovesTo(3, 0, 0);
        flushToServer();
        ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    }
};

TEST_F(PlayerReportsTest, ALifeChangeIsPublishedAsTheHealthRecord) {
    game::PlayerAttackComponent& alice = *playerComponent;
    alice.setMaxLife(120);
    alice.updateLife(47);
    flushToServer();
    ASSERT_TRUE(wait([&] {
        const gs::Object* hlt = aliceVariableAtBob("hlt");
        const auto* a = hlt ? hlt->getFloatArray("healthArray") : nullptr;
        return a && a->size() == 4 && (*a)[0] == 47.0f && (*a)[1] == 120.0f;
    }));
}

TEST_F(PlayerReportsTest, PausingNearAHostilePlayerCostsMoneyAndTheLifeOnce) {
    game::PlayerAttackComponent& alice = *playerComponent;
    alice.isInPeaceArea = false;
    alice.setLunchMoney(1000);
    alice.onApplicationPause(true);
    EXPECT_TRUE(alice.isDead);
    const int lost = 1000 - alice.getLunchMoney();
    EXPECT_GE(lost, 100);
    EXPECT_LT(lost, 500);
    alice.onApplicationPause(false);  // resuming dead: no second charge
    EXPECT_EQ(alice.getLunchMoney(), 1000 - lost);
}

TEST_F(PlayerReportsTest, PausingInAPeaceAreaCostsNothing) {
    game::PlayerAttackComponent& alice = *playerComponent;
    alice.isInPeaceArea = true;
    alice.setLunchMoney(1000);
    alice.onApplicationPause(true);
    EXPECT_FALSE(alice.isDead);
    EXPECT_EQ(alice.getLunchMoney(), 1000);
}

} // namespace
} // namespace remotestest
