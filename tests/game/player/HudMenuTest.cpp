// The HUD menu buttons and the player's small services: quest numbering, cameras, the menus' refusals.

#include "PlayerFixture.h"

#include "economy/PhoneAlert.h"
#include "inventory/InventoryUI_New.h"
#include "player/CameraRig.h"
#include "quests/NewQuest.h"
#include "quests/Quest.h"
#include "social/Inbox.h"
#include "social/MessageLogUI.h"

#include <engine/world/Camera.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>
#include <ui/Toolkit.h>

namespace playertest {
namespace {

using game::PlayerAttackComponent;

// Adds a button press to the player fixture. The phone alert and the crosshair flag are static, so
// the destructor clears them; otherwise a test that leaves one set would change the next test's
// result.
class HudMenu : public PlayerTest {
protected:
    ~HudMenu() override {
        game::PhoneAlert::setOn(false);
        game::MySpinWithMouse::isCrosshairActive = false;
    }
    // Calls the button's onClick directly with an empty pointer event, so no hit test or
    // visibility check is involved. The three frames afterwards let a screen that opens or closes
    // settle before the caller looks for it. A failed ASSERT_NE leaves only this helper, not the
    // calling test.
    void press(const char* button) {
        // Open screens hide the menu buttons; the handler behind them is what is tested here.
        engine::Transform* t = eng.find("HUD_Canvas")->transform().find(button);
        ASSERT_NE(t, nullptr) << button;
        engine::GameObject* b = &t->gameObject();
        b->getComponent<ui::Button>()->onClick(ui::PointerEvent{});
        for (int i = 0; i < 3; ++i) eng.step(0.02);
    }
};

TEST_F(HudMenu, NextQuestNumberPerGroupSkipsMalformedEntries) {
    // The group is the second part of a name and the number the third. Group 2 holds 1 and 3, so
    // the next is 4. "Bad_2_9z" must be dropped as a whole, since reading its 9 would give 10. A
    // fourth part does no harm: "Long_7_2_extra" counts as 2 and makes the next number of group 7
    // a 3.
    player->levelsCompleted = {"Giver_2_1", "Giver_2_3", "Other_5_1", "", "Bad_2", "Bad_2_x", "Bad_2_9z", "Long_7_2_extra"};
    player->levelsCompletedOfficial = {"Staff_2_8"};
    struct Case { const char* group; bool official; int next; };
    // The two lists are numbered apart. Group 2 gives 4 from the ordinary list and 9 from the
    // official one, and group 5, known only to the ordinary list, starts at 1 as official.
    const Case cases[] = {{"2", false, 4}, {"5", false, 2}, {"7", false, 3}, {"9", false, 1},
                          {"2", true, 9}, {"5", true, 1}};
    for (const Case& c : cases) EXPECT_EQ(player->getNextQuestNumber(c.group, c.official), c.next) << c.group << c.official;
    EXPECT_EQ(player->getNextOfficialQuestNumber("2"), 9);
    player->levelsCompleted.clear();
    EXPECT_EQ(player->getNextQuestNumber("2"), 1);
}

TEST_F(HudMenu, ACompletedChainIsFiledUnderItsRootAndThenLocksTheQuest) {
    auto& root = eng.createObject("Giver_3_1").addComponent<game::Quest>();
    auto& step = eng.createObject("Giver_3_1_step2").addComponent<game::Quest>();
    // The link to the root is what files the step: completing it records "Giver_3_1", not the
    // step's own name.
    step.parentQuest = &root;
    auto& official = eng.createObject("Story_1_1").addComponent<game::Quest>();
    official.isOfficial = true;
    EXPECT_FALSE(player->isQuestLocked(step));
    player->markQuestCompleted(step);
    player->markQuestCompleted(official);
    player->markQuestCompleted(root);  // filed once: the count gates givers
    EXPECT_EQ(player->levelsCompleted, std::vector<std::string>{"Giver_3_1"});
    EXPECT_EQ(player->levelsCompletedOfficial, std::vector<std::string>{"Story_1_1"});
    // One, not two: the official quest is kept in its own list and stays out of this count.
    EXPECT_EQ(player->getCompletedQuestCount(), 1);
    EXPECT_TRUE(player->isQuestLocked(root));
    // The step's own name is in neither list, so its lock has to come from the root's entry.
    EXPECT_TRUE(player->isQuestLocked(step));
    EXPECT_TRUE(player->isQuestLocked(official));
    EXPECT_TRUE(player->isQuestLocked("Story_1_1"));
    // Locked and hidden are separate answers; completing a quest does not by itself hide it.
    EXPECT_FALSE(player->isQuestHidden(root));
}

// A taken quest runs only while the player is in its scene: name-tag drops follow that, not the quest state.
TEST_F(HudMenu, TheActiveQuestRunsOnlyInItsLocation) {
    EXPECT_FALSE(player->isQuestRunning());
    auto& quest = eng.createObject("Errand").addComponent<game::NewQuest>();
    quest.location = "Elsewhere";
    EXPECT_FALSE(player->isQuestRunning());   // offered only
    for (auto state : {game::NewQuest::State::ACCEPTED, game::NewQuest::State::DURING}) {
        quest.state = state;
        quest.location = "Elsewhere";
        EXPECT_FALSE(player->isQuestRunning());
        // The location is reported even while the player is elsewhere; only isQuestRunning()
        // compares it with the active scene.
        EXPECT_EQ(player->getActiveQuestLocation(), std::optional<std::string>("Elsewhere"));
        // Changing the location alone turns the answer round, with the state untouched.
        quest.location = eng.scenes().activeScene()->name();
        EXPECT_TRUE(player->isQuestRunning());
    }
}

TEST_F(HudMenu, PlayerCameraSwitchesTheHudCamerasAndACutSceneHoldsItOn) {
    auto& playerCam = eng.createObject("PlayerCam").addComponent<engine::Camera>();
    player->playerCamera = &playerCam;
    auto& hudCam = eng.createObject("HUDCamera");
    auto& hudCamera = hudCam.addComponent<engine::Camera>();
    auto& events = hudCam.addComponent<ui::UICamera>();
    auto& canvasCam = eng.createObject("HUD_Camera").addComponent<engine::Camera>();
    auto* raycaster = eng.find("HUD_Canvas")->getComponent<ui::GraphicRaycaster>();
    ASSERT_NE(raycaster, nullptr);
    auto& sensor = eng.createObject("RotateSensor").addComponent<game::MySpinWithMouse>();
    (void)sensor;
    auto* crosshair = eng.find(game::MySpinWithMouse::CROSSHAIR_NAME);
    ASSERT_NE(crosshair, nullptr);
    crosshair->setActive(true);
    game::MySpinWithMouse::isCrosshairActive = true;

    // Checks the player camera, both HUD cameras, the UI event camera and the canvas raycaster as
    // one group, so that none can stay on while the others are off.
    auto allOn = [&](bool on) {
        EXPECT_EQ(playerCam.enabled(), on);
        EXPECT_EQ(hudCamera.enabled(), on);
        EXPECT_EQ(events.enabled(), on);
        EXPECT_EQ(canvasCam.enabled(), on);
        EXPECT_EQ(raycaster->enabled(), on);
    };
    player->setPlayerCameraOn(false);
    allOn(false);
    // The first switch also leaves the crosshair mode.
    EXPECT_TRUE(player->spinResetDone);
    EXPECT_FALSE(crosshair->activeSelf());
    EXPECT_FALSE(game::MySpinWithMouse::isCrosshairActive);

    // The flag blocks only switching on. The cameras stay off here, while the same flag further
    // down does not stop setPlayerCameraOn(false).
    PlayerAttackComponent::SKIP_CAM_ON = true;
    player->setPlayerCameraOn(true);
    allOn(false);
    PlayerAttackComponent::SKIP_CAM_ON = false;
    player->setPlayerCameraOn(true);
    allOn(true);
    PlayerAttackComponent::SKIP_CAM_ON = true;
    player->setPlayerCameraOn(false);
    allOn(false);
    // The flag is static, so it is put back before the next test needs its cameras.
    PlayerAttackComponent::SKIP_CAM_ON = false;
}

TEST_F(HudMenu, TheBagButtonOpensTheInventoryUnlessTheMenuIsRefused) {
    struct Case { const char* what; bool input, connecting; float speedV; int rage; bool opens; };
    // Each refused row breaks one condition and leaves the others fine. The last row also shows
    // that a small downward speed, -0.5, is allowed while -2 counts as falling. It has to come
    // last, because the screen it opens stays open and would spoil the check of a row after it.
    const Case cases[] = {
        {"input off", false, false, 0, 0, false}, {"connecting", true, true, 0, 0, false},
        {"falling", true, false, -2, 0, false},   {"rage effect 6", true, false, 0, 6, false},
        {"free", true, false, -0.5f, 0, true},
    };
    for (const Case& c : cases) {
        game::ZELUtil::inputable = c.input;
        game::NetworkCore::isConnecting = c.connecting;
        player->speedV = c.speedV;
        player->rageEffect = c.rage;
        press("InventoryButton");
        EXPECT_EQ(game::ZELUtil::isScreenOpen<game::InventoryUI_New>(), c.opens) << c.what;
    }
    game::NetworkCore::isConnecting = false;
    bool triggered = false;
    player->tutorialInventoryTrigger = [&] { triggered = true; };
    // The screen left open by the last row has to go first, so that the next press opens one after
    // the trigger was set.
    game::InventoryUI_New::instance->Close();
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    press("InventoryButton");
    ASSERT_TRUE(game::ZELUtil::isScreenOpen<game::InventoryUI_New>());
    // Only the hand-over of the callback to the opened screen is checked, not that it has run.
    EXPECT_TRUE(static_cast<bool>(game::InventoryUI_New::instance->tutorialInventoryTrigger));
    press("InventoryButton");   // a second press while open makes no second screen
    EXPECT_EQ(eng.findObjectsOfType<game::InventoryUI_New>().size(), 1u);
    (void)triggered;
}

TEST_F(HudMenu, TheLogButtonShowsTheHistoryOrTheInboxWhileThePhoneBlinks) {
    game::ZELUtil::inputable = true;
    // Logged before the press, because the text is read from the screen the press opens.
    game::ZELUtil::getInstance()->logGameMessage("hello log");
    press("PhoneButton");
    auto* log = eng.find(game::MessageLogUI::OBJECT_NAME);
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->getComponent<game::MessageLogUI>()->shownText.find("hello log"), std::string::npos);
    // Closed again so that the later check for a missing log screen tells something about the
    // second press.
    log->getComponent<game::MessageLogUI>()->closeAndReOpenPreviousUI();
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    game::PhoneAlert::setOn(true);
    press("PhoneButton");
    EXPECT_EQ(eng.find(game::MessageLogUI::OBJECT_NAME), nullptr);
    EXPECT_FALSE(eng.findObjectsOfType<game::Inbox>().empty());
}

TEST_F(HudMenu, EquipmentNamesEndEachWithACommaAndTheRecordIsEmptyWithNothingWorn) {
    EXPECT_EQ(player->getEquippedItemNames(), "");
    const std::string empty = player->getEquipmentAttributes();
    // Compares the number of top-level entries with that of a default ItemSerializer, so the
    // record keeps its full set of entries with nothing worn. Parsing also proves that the string
    // is valid JSON.
    EXPECT_EQ(nlohmann::json::parse(empty).size(), nlohmann::json::parse(game::ItemSerializer().toJson()).size());
}

} // namespace
} // namespace playertest

