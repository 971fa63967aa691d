// The first-run tutorial's runs on the real HUD and inventory screen, driven by the player's taps with game
// time stepped: the bag and HUD run with its input gates, the bars and bag run, and the map run.

#include "../items/ItemFixture.h"

#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "phone/Phone.h"
#include "quests/NewQuest.h"
#include "quests/Tutorial.h"
#include "quests/ZELTutorialManager.h"
#include "ui/MessageUI.h"
#include "services/PlatformServices.h"

#include <engine/GameObject.h>
#include <l10n/Localization.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>
#include <ui/SimInput.h>
#include <ui/UiDump.h>

#include <algorithm>

using game::Tutorial;
using game::ZELTutorialManager;

namespace {

class TutorialRuns : public itemtest::ItemTest {
protected:
    TutorialRuns() {
        game::VorlikItem::ignoreCapacity = true;
        game::PlatformServices::resetRun();
        game::PlatformServices::setPhone(device);
        game::PlatformServices::initAnalytics();
        l10n::Localization::shared().addEntries("EN", {{"openTheBag", "Open your bag"}, {"uitut_001", "Your helmet"},
                                                       {"uitut_039", "That was the map"}});
        l10n::Localization::shared().setLanguage("EN");
        item("armor/NOOB Helmet", "TestHat", {{"maxLife", 100}});
        item("weapons/NOOB Sword", "Weapon", {{"damage", 5}, {"maxDamage", 5}, {"maxLife", 100}});
        item("weapons/NOOB Sword Gold", "Weapon", {{"damage", 5}, {"maxDamage", 5}, {"maxLife", 80}});
        item("misc/My Settings", "UnGroupedItem", {{"carryingWeight", 0}});
        item("misc/Energy Drink", "UnGroupedItem", {{"carryingWeight", 0}});
        // The file opens the shipped player screen, whose frames the file steps point at.
        item("misc/My File", "MyUSBChip", {{"carryingWeight", 0}});
        item("misc/Name Tag", "UnGroupedItem", {{"carryingWeight", 0}});
        questObject = &eng.createObject("Quest");
        quest = &questObject->addComponent<game::NewQuest>();
        auto after = std::make_shared<game::QuestDialog>();
        after->isUITut = true;
        after->cutScene = "StoryGoesOn";
        entry->quest = quest;
        after->quest = quest;
        quest->startStories = {entry, after};
        quest->storyIndex = 1;
        me = &player();
    }
    ~TutorialRuns() override { game::PlatformServices::resetRun(); }

    void hud() {
        engine::GameObject* made = game::ZELUtil::instantiate("HUD");
        ASSERT_NE(made, nullptr);
        for (const char* name : {"AButton", "BButton", "CButton", "DButton"}) ASSERT_NE(eng.find(name), nullptr) << name;
    }
    void give(const std::string& name) {
        game::VorlikItem* it = game::instantiateItem(name);
        ASSERT_NE(it, nullptr) << name;
        ASSERT_TRUE(it->pickUp(*me)) << name;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng.step(1.0 / 60);
    }
    void seconds(double s) { frames(int(s * 60) + 2); }
    // The bag's second run up to the open bag: past its health and energy steps.
    void secondRunToTheBag() {
        ZELTutorialManager::StartInventoryButtonTutorial2(*entry);
        frames(10);
        ASSERT_TRUE(input.tap({5, 5}));   // health
        frames(10);
        ASSERT_TRUE(input.tap({5, 5}));   // energy
        frames(10);
        ASSERT_TRUE(input.click("InventoryButton"));
        frames(10);
    }
    int events(const std::string& name) {
        auto ev = device->analytics().eventNames();
        return int(std::count(ev.begin(), ev.end(), name));
    }
    bool storyMovedOn() const { return log.contains("no tutorial step StoryGoesOn"); }
    // The element of the step shown now, or "".
    std::string pointedAt() const {
        Tutorial* t = Tutorial::current.get();
        return t && t->wired && t->settings.requiredItem ? t->settings.requiredItem->gameObject().name() : "";
    }
    std::string message() const {
        Tutorial* t = Tutorial::current.get();
        return t && t->wired ? t->settings.message : "";
    }
    void start() { ZELTutorialManager::StartInventoryButtonTutorial(*entry); }

    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();
    ui::SimInput input{eng};
    engine::GameObject* questObject = nullptr;
    game::NewQuest* quest = nullptr;
    std::shared_ptr<game::QuestDialog> entry = std::make_shared<game::QuestDialog>();
    game::PlayerAttackComponent* me = nullptr;
};

TEST_F(TutorialRuns, FirstRunWalksTheBagAndTheButtonsWithTheInputGates) {
    hud();
    give("NOOB Helmet");
    give("NOOB Sword");
    give("Brick");
    start();
    frames(10);
    EXPECT_EQ(events("got_tut_items1"), 1);
    ASSERT_EQ(pointedAt(), "InventoryButton");
    EXPECT_EQ(Tutorial::current->settings.fontSize, 55);
    EXPECT_EQ(Tutorial::current->placedAnchor, game::TutorialAnchor::MiddleRight);
    const std::string dump = ui::dumpUi(eng);
    EXPECT_NE(dump.find("Open your bag"), std::string::npos) << dump;

    ASSERT_TRUE(input.click("InventoryButton"));
    frames(10);
    game::InventoryUI_New* inv = game::InventoryUI_New::instance.get();
    ASSERT_NE(inv, nullptr);
    ASSERT_TRUE(inv->overrideInventoryList);
    EXPECT_EQ(inv->overrideInventoryList().size(), 2u);   // the brick is not part of the run
    EXPECT_EQ(pointedAt(), "Slot0");
    EXPECT_EQ(message(), "uitut_001");
    ASSERT_TRUE(input.tap({5, 5}));   // tap anywhere
    frames(10);
    EXPECT_EQ(message(), "uitut_002");
    ASSERT_TRUE(input.tap({5, 5}));
    frames(10);
    EXPECT_EQ(game::InventoryUI_New::instance.get(), nullptr);   // the bag is closed for the HUD steps
    ASSERT_EQ(pointedAt(), "AButton");
    EXPECT_EQ(message(), "uitut_003");

    // Each tap shuts input off until the next button step opens it again.
    ASSERT_TRUE(input.click("AButton"));
    EXPECT_FALSE(game::ZELUtil::inputable);
    seconds(1);
    EXPECT_EQ(message(), "uitut_004");
    EXPECT_TRUE(game::ZELUtil::inputable);
    for (const char* next : {"uitut_005", "uitut_006"}) {
        ASSERT_TRUE(input.click(pointedAt()));
        EXPECT_TRUE(game::ZELUtil::inputable);   // shut half a second after the tap
        seconds(0.5);
        EXPECT_FALSE(game::ZELUtil::inputable);
        seconds(0.5);
        EXPECT_EQ(message(), next);
        EXPECT_TRUE(game::ZELUtil::inputable);
    }
    for (const char* next : {"uitut_007", "uitut_008", "uitut_009"}) {
        ASSERT_TRUE(input.click(pointedAt()));
        EXPECT_FALSE(game::ZELUtil::inputable);
        seconds(1);
        EXPECT_EQ(message(), next);
    }
    EXPECT_EQ(pointedAt(), "DButton");
    ASSERT_TRUE(input.click("DButton"));
    EXPECT_FALSE(storyMovedOn());
    seconds(1);
    EXPECT_TRUE(storyMovedOn());
    EXPECT_TRUE(game::ZELUtil::inputable);
    EXPECT_EQ(Tutorial::current.get(), nullptr);
}

TEST_F(TutorialRuns, MissingItemsAreWaitedForAndLoggedOnceARun) {
    hud();
    start();
    seconds(3.5);
    EXPECT_EQ(events("missing_tut_items1"), 1);
    EXPECT_EQ(events("got_tut_items1"), 0);
    EXPECT_EQ(Tutorial::current.get(), nullptr);
    give("NOOB Sword");
    seconds(1.2);
    EXPECT_EQ(events("got_tut_items1"), 1);
    frames(5);
    EXPECT_EQ(pointedAt(), "InventoryButton");
}

TEST_F(TutorialRuns, NoBagButtonGivesUpAfterFiveStartsAndMovesTheStoryOn) {
    give("NOOB Sword");
    start();
    seconds(6);
    EXPECT_EQ(events("missing_tut_items1b"), 4);
    EXPECT_EQ(events("missing_tut_items1c"), 1);
    EXPECT_TRUE(storyMovedOn());
    // The next run counts its own tries.
    start();
    seconds(1.2);
    EXPECT_EQ(events("missing_tut_items1b"), 5);
    EXPECT_EQ(events("missing_tut_items1c"), 1);
}

TEST_F(TutorialRuns, AnUnshowableRowEndsTheRunWithEverythingBack) {
    hud();
    give("My Settings");   // passes the item test, but there is no helmet to point at
    start();
    frames(10);
    ASSERT_EQ(pointedAt(), "InventoryButton");
    ASSERT_TRUE(input.click("InventoryButton"));
    frames(10);
    EXPECT_EQ(Tutorial::current.get(), nullptr);
    EXPECT_TRUE(game::ZELUtil::inputable);
    game::InventoryUI_New* inv = game::InventoryUI_New::instance.get();
    ASSERT_NE(inv, nullptr);
    EXPECT_FALSE(inv->overrideInventoryList);   // the bag lists everything again
    EXPECT_FALSE(storyMovedOn());
}

TEST_F(TutorialRuns, SecondRunDamagesTheSwordsAndLowersLifeASecondApart) {
    hud();
    give("NOOB Sword");
    give("NOOB Sword Gold");
    give("Energy Drink");
    const float max = me->getMaxLife();
    ZELTutorialManager::StartInventoryButtonTutorial2(*entry);
    for (auto* w : me->getItemsOfType<game::Weapon>()) EXPECT_DOUBLE_EQ(w->getLife(), w->getMaxLife() - 50);
    frames(10);
    EXPECT_EQ(message(), "uitut_010");
    for (float f : {0.9f, 0.7f, 0.5f, 0.3f}) {
        seconds(1);
        EXPECT_NEAR(me->getLife(), max * f, 0.5f);
    }
    ASSERT_TRUE(input.tap({5, 5}));
    frames(10);
    EXPECT_EQ(message(), "uitut_011");
    EXPECT_FLOAT_EQ(me->getEnergy(), 1);
    ASSERT_TRUE(input.tap({5, 5}));
    frames(10);
    EXPECT_EQ(events("got_tut_items2"), 1);
    EXPECT_FLOAT_EQ(me->getLife(), 10);
    ASSERT_EQ(pointedAt(), "InventoryButton");
    ASSERT_TRUE(input.click("InventoryButton"));
    frames(10);
    // One grid entry for each sword name; no chocolate, so the drink step comes at once.
    game::InventoryUI_New* inv = game::InventoryUI_New::instance.get();
    ASSERT_TRUE(inv && inv->overrideInventoryList);
    EXPECT_EQ(inv->overrideInventoryList().size(), 3u);
    EXPECT_EQ(message(), "uitut_015");
}

TEST_F(TutorialRuns, MapRunMovesTheStoryOnFirstAndWaitsForTheButton) {
    ZELTutorialManager::startMapsTut(*entry);
    frames(2);
    EXPECT_TRUE(storyMovedOn());
    closeBoxes();   // what the story showed next
    seconds(0.5);
    EXPECT_EQ(Tutorial::current.get(), nullptr);   // no HUD yet
    hud();
    seconds(0.3);
    ASSERT_EQ(pointedAt(), "MapButton");
    ASSERT_TRUE(input.click("MapButton"));
    seconds(1.2);
    EXPECT_EQ(shownMessage(), "That was the map");
}

// From the bag to the player's file and on: the level decides whether the name-tag steps come, and without a
// strength upgrade its steps are skipped.
TEST_F(TutorialRuns, SecondRunLevelBranchAndASkippedUpgrade) {
    for (const auto& [level, expected] : {std::pair{4, "uitut_022"}, std::pair{5, "uitut_027"}}) {
        SCOPED_TRACE(level);
        hud();
        give("My File");
        give("Name Tag");
        me->setLevel(level);
        ASSERT_NO_FATAL_FAILURE(secondRunToTheBag());
        ASSERT_EQ(message(), "uitut_018");   // no food or drink: straight to the file
        const std::string cell = "InventoryUI_New/Panel/MainPanel/Scroll/Viewport/Content/" + pointedAt() + "/Holder/InventoryItem";
        ASSERT_TRUE(input.click(cell));
        seconds(0.2);
        ASSERT_EQ(message(), "uitut_019");
        ASSERT_TRUE(input.click("InventoryUIUseButton"));
        seconds(0.2);
        ASSERT_NE(eng.find("PlayerInfoUI"), nullptr) << "using the file opens the player's screen";
        EXPECT_EQ(pointedAt(), "LevelData");
        ASSERT_EQ(message(), "uitut_020");
        ASSERT_TRUE(input.tap({5, 5}));
        seconds(0.2);
        ASSERT_EQ(message(), "uitut_021");
        EXPECT_EQ(pointedAt(), "PlayerInfoData");
        ASSERT_TRUE(input.tap({5, 5}));
        seconds(0.2);
        EXPECT_EQ(eng.find("PlayerInfoUI"), nullptr);
        EXPECT_EQ(message(), expected);
        EXPECT_EQ(ZELTutorialManager::strengthUpgradeTut_retry, 0);   // skipped, not retried

        if (Tutorial* t = Tutorial::current.get()) t->finish();
        game::ZELUtil::resetRun();
        frames(2);
        for (auto* o : eng.findObjectsOfType<game::InventoryUI_New>(true)) eng.destroyImmediate(&o->gameObject());
        if (engine::GameObject* h = eng.find("HUD")) eng.destroyImmediate(h);
        for (const auto& it : std::vector(me->itemList)) if (it) eng.destroyImmediate(&it->gameObject());
        me->itemList.clear();
        frames(2);
    }
}

} // namespace

namespace {

// A message a step shows while its overlay is up opens a message box: no part of the overlay may carry the
// box's name, or the box's look-up finds the overlay's part and nothing is shown.
TEST_F(TutorialRuns, AStepsMessageOpensABoxWhileTheOverlayIsUp) {
    hud();
    give("Energy Drink");
    ASSERT_NO_FATAL_FAILURE(secondRunToTheBag());
    ASSERT_EQ(message(), "uitut_015");   // no food: the drink
    ASSERT_TRUE(input.click("InventoryUI_New/Panel/MainPanel/Scroll/Viewport/Content/" + pointedAt() + "/Holder/InventoryItem"));
    seconds(0.2);
    ASSERT_EQ(message(), "uitut_016");
    ASSERT_TRUE(input.click("InventoryUIUseButton"));
    frames(2);
    auto* box = game::ZELUtil::findOrCreate<game::MessageUI>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->gameObject().activeInHierarchy());
    EXPECT_NE(ui::dumpUi(eng).find("uitut_017"), std::string::npos) << ui::dumpUi(eng);
}

} // namespace
