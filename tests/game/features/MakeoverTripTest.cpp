// A quest that takes the player offline and travels (the makeover) while the run's first goal offer is open:
// the trip waits for the screen, and the screen's requests still reach the server until the trip leaves.

#include "FeatureFixture.h"

#include "net/GameStart.h"
#include "quests/GoalButton.h"
#include "quests/Quest.h"
#include "quests/goals/GoalScreens.h"
#include "ui/ZELText.h"

namespace features_test {
namespace {

class MakeoverTripTest : public FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        freshUtilityService();
        game::GameStart::enableNetworking = true;
        NetworkCore::loadLevel = [this](std::string_view scene) { loads.emplace_back(scene); };
        auto& object = engine.createObject("GoalButton");
        game::GoalButton::goalButton = &object.addComponent<game::GoalButton>();
        NetworkCore& h = connect();
        player = &h.gameObject().addComponent<game::PlayerAttackComponent>();
        h.player = engine::Ref<game::PlayerAttackComponent>(player);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        makeover = &engine.createObject("Makeover").addComponent<game::Quest>();
        makeover->autoJumpToLocation = true;
        makeover->levelToGoTo = "CharacterRoom";
        ASSERT_TRUE(makeover->disconnectWhenAccept);
    }
    void TearDown() override {
        FeatureFixture::TearDown();
        NetworkCore::loadLevel = nullptr;
        NetworkCore::isNetworkMode = false;
        game::GameStart::enableNetworking = true;
        game::ZELUtil::resetRun();
    }
    game::GoalAvailableUI* offer() {
        engine::GameObject* o = engine.find("GoalAvailableUI");
        return o ? o->getComponent<game::GoalAvailableUI>() : nullptr;
    }
    // The run's first goal answer opens the offer at once.
    game::GoalAvailableUI& openFirstOffer() {
        hub->getGoal(false);
        EXPECT_TRUE(pumpUntil([&] { return offer() != nullptr; }));
        advance(0.1, 0.05);
        return *offer();
    }

    // Accepted while in network mode, as in the world.
    void acceptMakeover() {
        NetworkCore::isNetworkMode = true;
        player->onQuestAccepted(*makeover);
    }

    std::vector<std::string> loads;
    game::PlayerAttackComponent* player = nullptr;
    game::Quest* makeover = nullptr;
};

TEST_F(MakeoverTripTest, TheOpenOfferPagesAndStartsBeforeTheTripLeavesAndATapShowsTheStartedGoal) {
    game::GoalAvailableUI& screen = openFirstOffer();
    acceptMakeover();
    advance(1.0, 0.05);
    EXPECT_TRUE(loads.empty()) << "the trip waits for the open offer";
    EXPECT_TRUE(NetworkCore::isLoggedIn);

    screen.onMessage("nextClicked", {});
    EXPECT_EQ(waitReceived(NetworkCore::ACTION_GET_NEW_GOAL, 2).back().getInt("index"), 1);
    ASSERT_TRUE(pumpUntil([&] { return screen.goalId == 2 && game::ZELUtil::inputable; }));
    advance(0.1, 0.05);
    EXPECT_EQ(screen.goalTitleLabel->getText(), "goal2");
    EXPECT_TRUE(loads.empty()) << "paging keeps the screen and so the trip waiting";

    screen.onMessage("startClicked", {});
    EXPECT_EQ(waitReceived(NetworkCore::ACTION_START_GOAL)[0].getInt("id"), 2);
    advance(1.5, 0.05);
    EXPECT_THAT(loads, ::testing::ElementsAre("CharacterRoom"));
    EXPECT_FALSE(NetworkCore::isLoggedIn) << "the trip left the connection";
    EXPECT_FALSE(game::GameStart::enableNetworking);
    EXPECT_FALSE(hub->enabled());
    const auto started = server->store().get("goal", "alice");
    ASSERT_TRUE(started) << "the server started the goal";
    EXPECT_EQ(std::string(started->begin(), started->end()), "2");

    // Back online after the room, the goal button's tap asks for the started goal and shows its progress
    // (had the start gone nowhere, the tap would only make the button glow over the offers).
    const bool shown = hub->goalScreenShown;
    game::GameStart::setOnlineMap("BD_Infirmary");
    NetworkCore& back = connect();
    back.goalScreenShown = shown;
    back.getGoal(true);
    ASSERT_TRUE(pumpUntil([&] { return engine.find("GoalProgressUI") != nullptr; }));
    advance(0.1, 0.05);
    auto* progress = engine.find("GoalProgressUI")->getComponent<game::GoalProgressUI>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->goalId, 2);
    EXPECT_EQ(progress->progressLabel->getText(), "0 / 10");
}

// With nothing in the way the connection goes as the quest is accepted, as before.
TEST_F(MakeoverTripTest, WithNoScreenOpenTheConnectionGoesAtAcceptance) {
    acceptMakeover();
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    EXPECT_FALSE(game::GameStart::enableNetworking);
    advance(1.5, 0.05);
    EXPECT_THAT(loads, ::testing::ElementsAre("CharacterRoom"));
}

// Accepted in the last second of another trip, which takes the quest's scene: the connection goes at once.
TEST_F(MakeoverTripTest, AcceptedWhileAnotherTripIsLeavingItGoesOfflineAtOnce) {
    player->gotoLevel("BD_HomeBase");
    advance(0.5, 0.05);
    acceptMakeover();
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    EXPECT_FALSE(game::GameStart::enableNetworking);
    advance(1.0, 0.05);
    EXPECT_THAT(loads, ::testing::ElementsAre("CharacterRoom"));
}

// A newer trip, such as the way home after a defeat, decides its own networking.
TEST_F(MakeoverTripTest, ANewerTripReplacesTheQuestsWayOfLeaving) {
    openFirstOffer();
    acceptMakeover();
    player->gotoLevel(true, "BD_Infirmary");
    EXPECT_TRUE(game::GameStart::enableNetworking);
    offer()->closeAndReOpenPreviousUI();
    advance(1.5, 0.05);
    EXPECT_THAT(loads, ::testing::ElementsAre("BD_Infirmary"));
    EXPECT_TRUE(game::GameStart::enableNetworking) << "the home base is entered online";
}

} // namespace
} // namespace features_test
