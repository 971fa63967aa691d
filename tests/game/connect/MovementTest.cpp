// Movement messages and the position heartbeat under the fixed clock.

#include "ConnectFixture.h"

#include <gmock/gmock.h>

namespace connecttest {
namespace {

// Starts each test in a room with the walk target at 4, 5, 6. Moves report that target as pos.
class MovementTest : public ConnectTest {
protected:
    void SetUp() override {
        ConnectTest::SetUp();
        // The stream keeps order, so a flush marker shows everything sent before it.
        NetworkCore::disableUDP = true;
        makeHub([](game::PlayerAttackComponent& p) { p.remoteWalkTarket = {4, 5, 6}; });
        // A fatal failure here keeps the test body from running without a room.
        ASSERT_TRUE(settle([&] { return inRoom(); }));
    }
    std::size_t moves() { return server->received(NetworkCore::ACTION_MOVE).size(); }
};

TEST_F(MovementTest, StandingStillSendsOneForcedMoveEveryFiveSeconds) {
    std::vector<int> secondsWithAMove;
    std::size_t seen = moves();
    for (int second = 1; second <= 11; ++second) {
        advance(1.0);
        // Flushing every second ties a move to the second that sent it; eleven seconds cover two
        // beats and show that none follows right after the second.
        flushToServer();
        if (moves() != seen) secondsWithAMove.push_back(second);
        seen = moves();
    }
    EXPECT_THAT(secondsWithAMove, ::testing::ElementsAre(5, 10));
    const auto all = server->received(NetworkCore::ACTION_MOVE);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_THAT(*all[0].getFloatArray("pos"), ::testing::ElementsAre(4.f, 5.f, 6.f));
    EXPECT_EQ(*all[0].getText("playerName"), "alice");
    EXPECT_EQ(all[0].getBool("isRun"), false);
}

TEST_F(MovementTest, PlainMovesAreGatedForcedOnesAreNot) {
    // The whole test lasts 1.75 s, short of the five-second heartbeat, so the moves counted come
    // from the five calls here: those at 1.0 s, 1.25 s (the forced one) and 1.75 s.
    advance(1.0);
    hub->sendMove(false);   // sent
    advance(0.25);
    hub->sendMove(false);   // 0.25 s later: dropped
    hub->sendMove(true);    // forced: sent
    advance(0.25);
    hub->sendMove(false);   // 0.25 s after the forced one: dropped
    advance(0.25);
    hub->sendMove(false);   // 0.5 s: sent
    flushToServer();
    EXPECT_EQ(moves(), 3u);
}

TEST_F(MovementTest, JetKeyOnlyWhileFlying) {
    playerComponent->isRun = true;
    hub->sendMove(true);
    playerComponent->isJetPropelMode = true;
    hub->sendMove(true);
    flushToServer();
    const auto all = server->received(NetworkCore::ACTION_MOVE);
    ASSERT_EQ(all.size(), 2u);
    // On foot the key is left out, not sent as false.
    EXPECT_FALSE(all[0].contains("jet"));
    EXPECT_EQ(all[1].getBool("jet"), true);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < all[1].size(); ++i) keys.push_back(all[1].keyAt(i));
    // ElementsAre fixes the order of the keys as well as their names.
    EXPECT_THAT(keys, ::testing::ElementsAre("a", "isRun", "jet", "pos", "playerName"));
    EXPECT_EQ(all[1].getBool("isRun"), true);
}

TEST_F(MovementTest, HeartbeatEndsWithTheRoomAndNothingIsSentLoggedOut) {
    server->dropConnection("alice");
    ASSERT_TRUE(settle([&] { return !NetworkCore::isLoggedIn; }));
    // A forced move passes the time gate, so being logged out is what stops it.
    hub->sendMove(true);
    advance(0.75);  // inside the retry pause
    EXPECT_EQ(moves(), 0u);
}

} // namespace
} // namespace connecttest
