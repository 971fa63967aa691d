// A state save under way when the player travels: the trip's disconnect ends the upload, the trip goes on
// and the save reaches the server from the next scene's room.

#include "ConnectFixture.h"

#include "core/ZELUtil.h"
#include "items/ItemSerializer.h"

#include <gmock/gmock.h>

namespace connecttest {
namespace {

using testsupport::CallbackLog;

TEST_F(ConnectTest, ASaveCutByATripNeitherHoldsItUpNorGetsLost) {
    struct Case {
        const char* what;
        bool firstPieceUnanswered;  // else the trip falls in the pause between two pieces
    };
    const Case cases[] = {{"awaiting a piece's answer", true}, {"between two pieces", false}};
    int lunchMoney = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Small pieces: the record goes in many, as with the demo's configuration.
        setRemoteConfig(nlohmann::json{{"chunkSize", 40}});
        enterRoomAsAlice();
        game::ZELUtil::inputable = true;
        levelsLoaded.clear();
        game::PlayerAttackComponent& p = *playerComponent;
        p.setLunchMoney(++lunchMoney);
        if (c.firstPieceUnanswered)
            server->script(NetworkCore::ACTION_SAVE_STATE, {servers::game::Script::Mode::NoAnswer, {}, {}});
        const std::size_t sentBefore = received(NetworkCore::ACTION_SAVE_STATE).size();
        CallbackLog saved;
        p.save(std::nullopt, saved.callback());
        ASSERT_TRUE(settle([&] {
            return received(NetworkCore::ACTION_SAVE_STATE).size() > sentBefore &&
                   hub->hasPendingRequest(NetworkCore::ACTION_SAVE_STATE) == c.firstPieceUnanswered;
        }));
        server->clearScript(NetworkCore::ACTION_SAVE_STATE);

        p.gotoLevel(true, "BD_HomeBase");
        // Within the pause, not the piece's ten-second time-out, the upload is over and the trip goes on: its
        // load step comes a second after it was free to go.
        advance(2.5);
        EXPECT_FALSE(hub->saveStateInProgress);
        EXPECT_FALSE(hub->hasPendingRequest(NetworkCore::ACTION_SAVE_STATE));
        EXPECT_THAT(levelsLoaded, ::testing::ElementsAre("BD_HomeBase"));
        EXPECT_TRUE(saved.calls.empty());

        // The next scene's set-up brings the hub online again; the save goes out from its room.
        p.enableNetworkCore();
        ASSERT_TRUE(settle([&] { return inRoom(); }));
        // Game time moves only while no piece awaits its answer: over the retry's second and the pauses.
        ASSERT_TRUE(settle([&] {
            if (!hub->hasPendingRequest(NetworkCore::ACTION_SAVE_STATE)) advance(0.25);
            return !saved.calls.empty();
        }, 20000ms));
        ASSERT_EQ(saved.calls.size(), 1u);
        EXPECT_FALSE(saved.calls[0].timedOut);
        EXPECT_FALSE(hub->saveStateInProgress);
        game::ItemSerializer stored;
        const auto state = server->store().get("state", "alice");
        ASSERT_TRUE(state);
        stored.fromJson(std::string(state->begin(), state->end()));
        EXPECT_EQ(stored.getInt("lunchMoney"), lunchMoney);
        dropHub();
    }
}

} // namespace
} // namespace connecttest
