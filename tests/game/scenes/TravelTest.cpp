// Level travel: when the player leaves, where another player's place leads, and quests that travel.

#include "SceneFixture.h"

#include "quests/Quest.h"
#include "ui/AbstractUI.h"

#include <gmock/gmock.h>

namespace scenetest {
namespace {

using game::NetworkCore;
using game::PlayerAttackComponent;
using game::ZELUtil;

// Drives the player's travel requests and records the scenes they end in. The constructor puts a
// recorder into the static NetworkCore::loadLevel, so `loads` holds the requested names in order
// and no scene changes. A request comes in through gotoLevel, gotoPlayerLocation or
// onQuestAccepted, waits as pendingTravel while something blocks it, and reaches the recorder
// about a second after the way is clear. Time passes only through run, in steps of 0.05 s. The
// input flag, the location fields and the hook are static, so tests and table rows set them again
// before relying on them.
class TravelTest : public SceneTest {
protected:
    TravelTest() {
        NetworkCore::loadLevel = [this](std::string_view scene) { loads.emplace_back(scene); };
        ZELUtil::inputable = true;
    }
    ~TravelTest() override {
        // The recorder captures this fixture, so the static hook has to be emptied before the
        // fixture goes; a later call would otherwise write into a destroyed vector.
        NetworkCore::loadLevel = nullptr;
        ZELUtil::inputable = false;
    }
    // A screen that covers the world (not the interaction menu).
    void openScreen() {
        auto& object = eng.createObject("SomeScreen");
        object.setActive(false);
        screen = &object.addComponent<game::AbstractUI>();
        ZELUtil::getInstance()->setCurrentActiveUI(screen.get());
    }
    void closeScreen() { ZELUtil::getInstance()->setCurrentActiveUI(nullptr); }
    void run(double seconds) { eng.runFor(seconds, 0.05); }

    std::vector<std::string> loads;
    engine::Ref<game::AbstractUI> screen;
};

TEST_F(TravelTest, LeavesOneSecondAfterTheWayIsClearInItsOrder) {
    struct Case {
        const char* what;
        std::function<void()> block, unblock;
    };
    const Case cases[] = {
        {"nothing in the way", [] {}, [] {}},
        {"a screen open", [this] { openScreen(); }, [this] { closeScreen(); }},
        {"input off", [] { ZELUtil::inputable = false; }, [] { ZELUtil::inputable = true; }},
        {"a save running", [this] { player->getNetworkCore()->saveStateInProgress = true; },
         [this] { player->getNetworkCore()->saveStateInProgress = false; }},
    };
    // The row with the running save needs a NetworkCore to set its flag on. One added here is
    // switched off at once, as it only has to carry that flag.
    if (!player->getNetworkCore()) player->gameObject().addComponent<NetworkCore>().setEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loads.clear();
        ZELUtil::inputable = true;
        // Height 3 lies above the floor height of 2.5, so the position is kept as given. The
        // departure then changes the height alone, from (4, 3, 6) to (4, 100, 6).
        player->setPosition({4, 3, 6});
        c.block();
        int told = 0;
        const int hook = player->goingToScene.add([&] { ++told; });
        EXPECT_TRUE(player->gotoLevel("MainHall"));
        // Two seconds are enough for the one-second delay when nothing blocks. In the blocked rows
        // the same time passes and the request must still be pending.
        run(2.0);
        const bool blocked = std::string(c.what) != "nothing in the way";
        EXPECT_EQ(loads.empty(), blocked);
        if (blocked) {
            EXPECT_EQ(player->pendingTravel(), std::optional<std::string>("MainHall"));
            c.unblock();
            // A retry after at most 0.3 s plus the one-second delay puts the load between 1.0 and
            // 1.3 s after unblocking: nothing yet at 0.95 s, done at 0.95 + 0.4 = 1.35 s.
            run(0.95);  // the retry sees the way clear within 0.3 s, the load follows a second later
            EXPECT_TRUE(loads.empty());
            run(0.4);
        }
        EXPECT_THAT(loads, ::testing::ElementsAre("MainHall"));
        EXPECT_FALSE(ZELUtil::inputable);
        EXPECT_EQ(told, 1);
        expectNear(playerPos(), {4, 100, 6});
        EXPECT_FALSE(player->playerCameraOn);
        EXPECT_EQ(player->previousScene, std::optional<std::string>("Start"));
        EXPECT_FALSE(player->pendingTravel());
        run(2.0);
        EXPECT_EQ(loads.size(), 1u);  // no retry after the load step
        player->goingToScene.remove(hook);
    }
}

TEST_F(TravelTest, ANewerRequestReplacesAWaitingOneAndOnlyItLoads) {
    openScreen();
    player->gotoLevel("MainHall");
    run(0.7);
    player->gotoLevel("BD_Gym");
    run(1.0);
    closeScreen();
    run(3.0);
    EXPECT_THAT(loads, ::testing::ElementsAre("BD_Gym"));

    // During the second before the load a newer scene still wins, and it loads once.
    loads.clear();
    // The departure above switched input off, and that alone blocks travel, so it has to be on
    // again before the next request.
    ZELUtil::inputable = true;
    player->gotoLevel("MainHall");
    run(0.5);
    player->gotoLevel("Arena");
    run(3.0);
    EXPECT_THAT(loads, ::testing::ElementsAre("Arena"));
}

TEST_F(TravelTest, AnotherPlayersPlaceByItsPrefix) {
    struct Case {
        std::string scene;
        std::string target;
        std::optional<std::string> buildingId, buildingScene, suiteId, suiteScene, block;
    };
    const std::string outdoor = ZELUtil::getOutdoorSceneName();
    const Case cases[] = {
        {"BD_Gym", "BD_Gym", "42", "BD_Gym", {}, {}, {}},
        {"ST_Loft", "ST_Loft", {}, {}, "42", "ST_Loft", {}},
        {"Suite01", "Suite01", {}, {}, {}, {}, {}},
        {"OutDoor2", outdoor, {}, {}, {}, {}, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        loads.clear();
        ZELUtil::inputable = true;
        // An old suite id is planted for each row, so the rows that expect none show that the
        // location fields are cleared as well as set.
        PlayerAttackComponent::currentSuiteId = "old";
        player->gotoPlayerLocation(c.scene, "42", 7, {1, 2, 3});
        EXPECT_EQ(PlayerAttackComponent::currentBuildingId, c.buildingId);
        EXPECT_EQ(PlayerAttackComponent::currentBuildingScene, c.buildingScene);
        EXPECT_EQ(PlayerAttackComponent::currentSuiteId, c.suiteId);
        EXPECT_EQ(PlayerAttackComponent::currentSuiteScene, c.suiteScene);
        EXPECT_EQ(PlayerAttackComponent::currentBlockScene, c.block);
        // The outdoor row, the one with a block, takes over the position handed in; for the others
        // invitedToPos must be zero.
        expectNear(PlayerAttackComponent::invitedToPos, c.block ? glm::vec3(1, 2, 3) : glm::vec3(0));
        EXPECT_EQ(player->expliciteRoomNameToGoTo, "42");
        EXPECT_EQ(ZELUtil::previousPortalId, 7);
        EXPECT_EQ(game::GameStart::onlineMap, c.target);
        run(1.5);
        EXPECT_THAT(loads, ::testing::ElementsAre(c.target));
    }
}

TEST_F(TravelTest, SceneNamesTheBuildDoesNotKnowAreRefused) {
    for (const std::string scene : {"Nowhere", "../../etc/passwd", "BD_../x", "", "Main Hall"}) {
        SCOPED_TRACE(scene);
        log.clear();
        // Planted to show that a refusal leaves the location alone: the name has to be checked
        // before the first field is written.
        PlayerAttackComponent::currentBuildingId = "kept";
        player->gotoPlayerLocation(scene, "9", 1, {});
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "travel to unknown scene refused"));
        EXPECT_EQ(PlayerAttackComponent::currentBuildingId, std::optional<std::string>("kept"));
        EXPECT_FALSE(player->pendingTravel());
    }
    EXPECT_TRUE(PlayerAttackComponent::isKnownTravelScene("Arena"));  // a scene file of the build
    run(1.5);
    EXPECT_TRUE(loads.empty());
}

TEST_F(TravelTest, PositionsBelowTheFloorHeightAreRaised) {
    player->setPosition({10, 1, 5});
    expectNear(playerPos(), {10, 2.5f, 5});
    player->setPosition({10, 7, 5});
    expectNear(playerPos(), {10, 7, 5});
}

TEST_F(TravelTest, AcceptedQuestTravelsOnlyWhenElsewhere) {
    struct CountingQuest : game::Quest {
        int started = 0;
        void initializeQuest() override { ++started; }
    };
    auto& quest = eng.createObject("Quest").addComponent<CountingQuest>();
    int statusChanges = 0;
    const int listener = player->onQuestStatusChange.add([&] { ++statusChanges; });
    quest.autoJumpToLocation = true;
    quest.levelToGoTo = "Start";  // already there: starts in place
    player->onQuestAccepted(quest);
    EXPECT_EQ(quest.started, 1);
    EXPECT_EQ(statusChanges, 1);
    EXPECT_FALSE(player->pendingTravel());

    quest.levelToGoTo = "MainHall";
    // The quest now lies elsewhere. It is still initialised, which takes the count to 2, but the
    // status listeners are not told again and a journey is requested.
    player->onQuestAccepted(quest);
    EXPECT_EQ(quest.started, 2);
    EXPECT_EQ(statusChanges, 1);
    run(1.5);
    EXPECT_THAT(loads, ::testing::ElementsAre("MainHall"));
    player->onQuestStatusChange.remove(listener);
}

} // namespace
} // namespace scenetest
