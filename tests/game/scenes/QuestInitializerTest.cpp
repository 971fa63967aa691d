/*
 * Loads shipped scenes, and one scene made on the spot, and checks where the scene's set-up puts
 * the player and which flags it leaves behind. What steers a placement lies in statics of ZELUtil
 * and PlayerAttackComponent and in the player's currentLevel, so the tests write these before they
 * enter a scene or call positionPlayerToPortal. The login tests enter first, then call
 * onLoginSucceed by hand and run the clock to see the count down and the notice. Several of the
 * flags are static and outlast a scene, which is why their reset is checked as well.
 */
#include "SceneFixture.h"

#include "world/Portal.h"

#include <engine/GameObject.h>
#include <engine/Scene.h>
#include <engine/Transform.h>
#include <l10n/Localization.h>
#include <nlohmann/json.hpp>

using game::PlayerAttackComponent;
using game::QuestInitializer;
using game::ZELUtil;
using scenetest::expectNear;

namespace {

class Placement : public scenetest::SceneTest {};

TEST_F(Placement, PortalIdDoorPlacesThePlayerAndIsConsumed) {
    ZELUtil::previousPortalId = 2;
    enter("BD_HomeBase");
    expectNear(playerPos(), {-10, 2.5f, 2});   // ToClubhouse's landing spot, raised to 2.5
    // The id is good for one placement. It goes back to -1, a value the id step never picks, so a
    // later load can't reuse it.
    EXPECT_EQ(ZELUtil::previousPortalId, -1);
    EXPECT_EQ(player->currentLevel, "BD_HomeBase");
    EXPECT_TRUE(ZELUtil::inputable);
    EXPECT_TRUE(PlayerAttackComponent::allowMoving);
    EXPECT_TRUE(player->playerCameraOn);
    // The static instance has to be the component of the scene just loaded, as other tests reach
    // the set-up through it.
    EXPECT_EQ(QuestInitializer::instance.get(), eng.find("QuestInitializer")->getComponent<QuestInitializer>());
}

// The id and the suite point at different doors on purpose: Garden would give (28, 0), suite 7
// gives (0, 18). Suite id and suite scene are used up by the placement, while the building id
// stays.
TEST_F(Placement, SuiteDoorWinsAndClearsTheSuiteEntries) {
    ZELUtil::previousPortalId = 6;   // would pick the Garden without the suite
    PlayerAttackComponent::currentBuildingId = "hall";
    PlayerAttackComponent::currentSuiteId = "hall-7";
    PlayerAttackComponent::currentSuiteScene = "Suite";
    enter("Clubhouse");
    expectNear(playerPos(), {0, 2.5f, 18});   // the FrontDoor, suite 7
    EXPECT_FALSE(PlayerAttackComponent::currentSuiteId);
    EXPECT_FALSE(PlayerAttackComponent::currentSuiteScene);
    EXPECT_EQ(PlayerAttackComponent::currentBuildingId, "hall");
}

// Clubhouse: FrontDoor(4) and BackDoor(5) lead to BD_HomeBase, Garden(6) to OutDoor2 and is the default door.
TEST_F(Placement, PortalSearchOrder) {
    enter("Clubhouse");
    auto* setup = QuestInitializer::instance.get();
    ASSERT_NE(setup, nullptr);
    struct Case { const char* cameFrom; int previous; glm::vec3 spot; const char* why; };
    const Case cases[] = {
        {"BD_HomeBase", 5, {0, 2.5f, -18}, "two lead back: the one with the previous id"},
        {"BD_HomeBase", 9, {28, 2.5f, 0}, "two lead back, neither with the id: default door"},
        {"BD_HomeBase", -1, {28, 2.5f, 0}, "id -1 never picks in the id step"},
        {"OutDoor2", 4, {28, 2.5f, 0}, "the one door leading back wins over the id"},
        {"Nowhere", 4, {0, 2.5f, 18}, "none leads back: the id step"},
        {"Nowhere", 0, {28, 2.5f, 0}, "id 0 never picks: default door"},
    };
    // The scene is entered once and the search is then called directly. Both inputs are written
    // anew for each case, since a placement may use them up. With "OutDoor2" and id 4, Garden
    // alone leads back, so the player lands at (28, 0), although id 4 by itself would give
    // FrontDoor at (0, 18).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        player->currentLevel = c.cameFrom;
        ZELUtil::previousPortalId = c.previous;
        EXPECT_TRUE(setup->positionPlayerToPortal(false));
        expectNear(playerPos(), c.spot);
    }
}

// No door leads to "Nowhere", id -1 picks none and no door is the default, so the first portal is
// what remains, at x 10 and not ToClubhouse's -10.
TEST_F(Placement, SceneWithoutDefaultDoorFallsToTheFirstPortal) {
    ZELUtil::previousPortalId = -1;
    player->currentLevel = "Nowhere";
    enter("BD_HomeBase");
    expectNear(playerPos(), {10, 2.5f, 2});
}

TEST_F(Placement, SceneWithoutPortalStillBringsThePlayerIntoPlay) {
    // A room with a set-up and a floor and no door at all.
    eng.scenes().registerScene("Closet", [](engine::Scene& scene) {
        // The floor box is 2 high with its centre at y -1, so its top face lies at y 0.
        engine::buildSceneFromJson(nlohmann::json::parse(R"({"objects": [
            {"name": "QuestInitializer", "components": [{"type": "QuestInitializer"}]},
            {"name": "Floor", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [200, 2, 200]}}]}]})"),
                                   scene, engine::Engine::current());
    });
    player->movingTransform().setPosition({3, 2.5f, 5});  // where the closet's floor holds it
    enter("Closet");
    EXPECT_TRUE(ZELUtil::inputable);
    EXPECT_TRUE(PlayerAttackComponent::allowMoving);
    EXPECT_TRUE(player->cameraFacesForward);
    expectNear(playerPos(), {3, 2.5f, 5});
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "fallback spot"));
}

// Set-up changes the objects' names, so a lookup by the authored name "Chest" finds nothing
// afterwards, while ShopItem keeps its name.
TEST_F(Placement, InteractiveObjectsGetRunningNumbersOutsideTheUiLayer) {
    enter("BD_HomeBase");
    EXPECT_NE(eng.find("Chest_1"), nullptr);
    EXPECT_NE(eng.find("Chest_2"), nullptr);
    EXPECT_NE(eng.find("ShopItem"), nullptr);
    EXPECT_EQ(eng.find("Chest"), nullptr);
}

// The checks follow the clock: the blend flag is set within 0.3 s, the fall damage flag by 30.3 s,
// and the quality key is still absent then but stored by 301.3 s. The long waits use 0.25 s frames
// to keep the number of steps low.
TEST_F(Placement, InitPlayerDelayedCalls) {
    enter("BD_HomeBase", 1);
    EXPECT_FALSE(QuestInitializer::isDoneInitForBlendVarSake);
    eng.runFor(0.3);
    EXPECT_TRUE(QuestInitializer::isDoneInitForBlendVarSake);
    EXPECT_FALSE(QuestInitializer::isDoneInitForFallDamageSake);
    eng.runFor(30.0, 0.25);
    EXPECT_TRUE(QuestInitializer::isDoneInitForFallDamageSake);
    EXPECT_FALSE(eng.prefs().hasKey(ZELUtil::QUALITY_SETTINGS_KEY));
    eng.runFor(271.0, 0.25);
    EXPECT_TRUE(eng.prefs().hasKey(ZELUtil::QUALITY_SETTINGS_KEY));

    // A new scene resets the init flags.
    enter("Clubhouse", 1);
    EXPECT_FALSE(QuestInitializer::isDoneInitForFallDamageSake);
}

class Login : public scenetest::SceneTest {
protected:
    // The texts live in a shared object that outlasts a test, so it is emptied before use and
    // again in the destructor.
    Login() {
        auto& loc = l10n::Localization::shared();
        loc.clear();
        loc.addEntries("EN", {{"InvincibleSeconds", "Invincible for __9888272__ s"}, {"dangerTime", "Danger now"}});
        loc.setLanguage("EN");
    }
    ~Login() override { l10n::Localization::shared().clear(); }
    // Keeps the order of the history, which the count down test relies on.
    std::vector<std::string> gameLines() const {
        std::vector<std::string> out;
        for (const std::string& l : ZELUtil::getInstance()->hudTextHistory)
            if (l.find("[GAME]") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(Login, CountDownLinesThenDangerTime) {
    enter("BD_HomeBase");
    QuestInitializer::instance->onLoginSucceed();
    EXPECT_FALSE(QuestInitializer::invincibleCountDownOver);
    eng.runFor(5.5);
    const auto lines = gameLines();
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NE(lines[std::size_t(i)].find("Invincible for " + std::to_string(5 - i) + " s"), std::string::npos) << lines[i];
    EXPECT_FALSE(QuestInitializer::invincibleCountDownOver);
    eng.runFor(0.6);
    EXPECT_TRUE(QuestInitializer::invincibleCountDownOver);
    ASSERT_EQ(gameLines().size(), 6u);
    EXPECT_NE(gameLines().back().find("Danger now"), std::string::npos);
}

// Without the spoken lines the flag must still turn true, or whatever waits for the end of the
// invincible time would wait on.
TEST_F(Login, SilentCountDownStillEnds) {
    enter("BD_HomeBase");
    QuestInitializer::instance->doNotCountInvince = true;
    QuestInitializer::instance->onLoginSucceed();
    eng.runFor(6.2);
    EXPECT_TRUE(QuestInitializer::invincibleCountDownOver);
    EXPECT_TRUE(gameLines().empty());
}

TEST_F(Login, NewbieNoticeOncePerInstall) {
    enter("Clubhouse");
    QuestInitializer::instance->onLoginSucceed();
    EXPECT_EQ(eng.prefs().getInt(QuestInitializer::NEWBIE_NOTICE_KEY), 1);
    EXPECT_NE(eng.find("MessageUI"), nullptr);
    // The first notice is removed by hand, so that a MessageUI found after the second login could
    // only be a new one.
    eng.destroy(eng.find("MessageUI"));
    eng.step();

    enter("BD_HomeBase");
    enter("Clubhouse");
    QuestInitializer::instance->onLoginSucceed();
    EXPECT_TRUE(QuestInitializer::hasLoggedInBefore);
    eng.step();
    EXPECT_EQ(eng.find("MessageUI"), nullptr);
    EXPECT_FALSE(QuestInitializer::isHandlingLogin);
}

} // namespace
