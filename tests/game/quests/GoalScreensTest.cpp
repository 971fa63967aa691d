// The goal screens on their real templates (the count text, the turning rewards, the preview) and the HUD's
// goal button (following the menu buttons, and which taps count).

#include "../ui/ScreenFixture.h"

#include "net/NetworkFeatures.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GoalButton.h"
#include "quests/goals/GoalScreens.h"
#include "items/VorlikItem.h"
#include "ui/ZELText.h"
#include "world/interaction/InteractionUI.h"

#include <engine/Transform.h>
#include <engine/world/Physics.h>
#include <ui/Graphics.h>

namespace {

using game::GoalAvailableUI;
using game::GoalButton;

// Checks goal offers on the GoalAvailableUI template and taps on the goal button by stepping the
// clock and reading text, flags and counters. The first fixture opens an offer and hands back its
// screen, so a test can watch the rewards turn. The second builds a player, a control and a button
// by hand and lets the body land, because a tap depends on standing on the ground. Cases share one
// engine and several static flags, so each pass has to put screens, input and position back before
// the next.
class GoalScreensTest : public uitest::ScreenTest {
protected:
    // The two lists go in as given, even with unequal lengths, because one case wants to see what
    // the screen does with a reward that has no matching count.
    GoalAvailableUI& offer(std::vector<std::string> names, std::vector<std::int32_t> counts, std::int32_t id = 7) {
        game::GoalInfo goal;
        goal.id = id;
        goal.title = "greet";
        goal.desc = "bye";
        goal.rewardList = std::move(names);
        goal.rewardCountList = std::move(counts);
        // ASSERT needs a function returning void, so this is an EXPECT; the lookup below relies on
        // the screen being there.
        EXPECT_TRUE(game::openAvailableGoal(goal));
        frames(2);
        return *eng.find("GoalAvailableUI")->getComponent<GoalAvailableUI>();
    }
    static std::string countText(GoalAvailableUI& s) { return s.countLabel->text(); }
};

TEST_F(GoalScreensTest, TheCountShowsOnlyAboveOneAndSeveralRewardsTurnEveryFourSeconds) {
    struct Case {
        const char* name;
        std::vector<std::string> rewards;
        std::vector<std::int32_t> counts;
        // Reward index and count text at 0 s, 3.8 s, 4.8 s and 9.3 s.
        std::vector<std::pair<int, std::string>> seen;
    };
    // With a turn every 4 s, 3.8 s is before the first, 4.8 s after one and 9.3 s after two. Two
    // rewards therefore read index 0, 0, 1, 0, and the count of 1 at index 1 shows no text. With
    // unequal lists the rewards still turn, but even the first shows no count.
    const std::vector<Case> cases = {
        {"one of one", {"Apple"}, {1}, {{0, ""}, {0, ""}, {0, ""}, {0, ""}}},
        {"three of one", {"Apple"}, {3}, {{0, "x3"}, {0, "x3"}, {0, "x3"}, {0, "x3"}}},
        {"two rewards", {"Apple", "Energy Drink"}, {3, 1}, {{0, "x3"}, {0, "x3"}, {1, ""}, {0, "x3"}}},
        {"unequal arrays", {"Apple", "Energy Drink"}, {3}, {{0, ""}, {0, ""}, {1, ""}, {0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoalAvailableUI& s = offer(c.rewards, c.counts);
        EXPECT_EQ(s.goalTitleLabel->getText(), "Hello") << "the title through the translation table";
        const double at[] = {0, 3.8, 4.8, 9.3};
        double now = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // runFor takes a span, so the steps are the gaps between the sample times: 0, 3.8, 1.0
            // and 4.5 s.
            eng.runFor(at[i] - now, uitest::FRAME);
            now = at[i];
            EXPECT_EQ(s.rewardIndex, c.seen[i].first) << "at " << at[i];
            EXPECT_EQ(countText(s), c.seen[i].second) << "at " << at[i];
        }
        const bool paired = c.rewards.size() == c.counts.size();
        EXPECT_EQ(s.rewardPreview.get() != nullptr, paired) << "a preview only for a reward whose count is known";
        if (paired) {
            // Read after 9.3 s, when two rewards have turned twice, so the expected preview is the
            // first one again.
            EXPECT_EQ(s.rewardPreview->gameObject().name(), c.rewards[std::size_t(s.rewardIndex)]);
        }
        // A reference of its own that turns null when the preview is destroyed; the screen's field
        // can't be read any more once the screen is gone.
        engine::Ref<game::VorlikItem> preview = s.rewardPreview;
        s.closeAndReOpenPreviousUI();
        frames(3);
        EXPECT_FALSE(preview.get()) << "the preview goes with the screen";
        // The old screen must be gone before the next case, since offer finds its screen by this
        // same name.
        EXPECT_EQ(eng.find("GoalAvailableUI"), nullptr);
    }
}

// A goal button laid out as on the HUD, and a player standing on a floor (or lifted off it).
class GoalButtonTest : public uitest::ScreenTest {
protected:
    GoalButtonTest() {
        game::PlayerAttackComponent::allowMoving = true;
        auto& root = eng.createObject("Root");
        // The controller sits on the root and the player on its child, so moving the body carries
        // the player along.
        body = &root.addComponent<engine::CharacterController>();
        auto& model = eng.createObject("Player");
        model.setTag("Player");
        model.transform().setParent(&root.transform(), false);
        player = &model.addComponent<game::PlayerAttackComponent>();
        control = &model.addComponent<game::MyCameraRelativeControl>();
        eng.createObject("PlayerCamera");
        auto& floor = eng.createObject("Floor");
        // A box 1 high centred at -1.5 has its top at -1, so the body starts above it and settles
        // within the three seconds allowed below.
        floor.transform().setPosition({0, -1.5f, 0});
        floor.addComponent<engine::BoxCollider>().size = {50, 1, 50};
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        frames(1);
        // Wired after a first frame, so that nothing the components do at their start replaces
        // these links.
        player->myController = control;
        control->character = body;
        // An ASSERT can't return from a constructor, so EXPECT records a body that never landed.
        EXPECT_TRUE(eng.runUntil([&] { return body->isGrounded(); }, 3.0, 0.02));

        auto& o = eng.createObject("GoalButton");
        auto& b = eng.createObject("Button");
        b.transform().setParent(&o.transform(), false);
        eng.createObject("Particles").transform().setParent(&b.transform(), false);
        // Added last, when the button and its particles already hang below the object.
        button = &o.addComponent<GoalButton>();
        GoalButton::isShown = false;
    }
    ~GoalButtonTest() override {
        game::PlayerAttackComponent::allowMoving = false;
        GoalButton::isShown = false;
    }
    // What is on screen now, as opposed to GoalButton::isShown, which keeps the wish while the
    // menu hides the button.
    bool shown() const { return button->isButtonActive(); }

    engine::CharacterController* body = nullptr;
    game::PlayerAttackComponent* player = nullptr;
    game::MyCameraRelativeControl* control = nullptr;
    GoalButton* button = nullptr;
};

// Takes the wish from setVisible and the menu's state apart: after show and a hidden menu the
// button is off while isShown stays true, and that is what brings it back with the menu. The glow
// doesn't come back with it.
TEST_F(GoalButtonTest, ItFollowsTheMenuButtonsWithoutForgettingWhetherItShouldShow) {
    EXPECT_FALSE(shown()) << "hidden until an answer shows it";
    EXPECT_FALSE(button->isHighlighted());
    struct Case {
        const char* name;
        bool show, highlight;
        std::vector<bool> menu;  // the menu buttons shown or hidden, in turn
        bool shownAfter, glowAfter, isShownAfter;
    };
    for (const Case& c : std::vector<Case>{
             {"hidden stays hidden", false, false, {true}, false, false, false},
             {"hidden with the menu", true, false, {false}, false, false, true},
             {"back with the menu", true, false, {false, true}, true, false, true},
             {"back without its glow", true, true, {false, true}, true, false, true},
             {"glowing until the menu moves", true, true, {}, true, true, true},
         }) {
        SCOPED_TRACE(c.name);
        // The cases share one button, so each starts from hidden and without glow.
        button->setVisible(false, false);
        button->setVisible(c.show, c.highlight);
        // Through the control's own switch: the button follows without anything wired by hand.
        for (bool menu : c.menu) control->showMenuButtons(menu);
        EXPECT_EQ(shown(), c.shownAfter);
        EXPECT_EQ(button->isHighlighted(), c.glowAfter);
        EXPECT_EQ(GoalButton::isShown, c.isShownAfter);
    }
}

TEST_F(GoalButtonTest, ATapRunsTheWaitingActionOnlyWithInputOnTheGroundAndNoScreenOpen) {
    struct Case {
        const char* name;
        bool inputable, airborne;
        const char* screen;  // "", "plain" or "interaction"
        bool runs;
    };
    for (const Case& c : std::vector<Case>{
             {"standing, nothing open", true, false, "", true},
             {"input blocked", false, false, "", false},
             {"airborne", true, true, "", false},
             {"a screen open", true, false, "plain", false},
             {"only the interaction menu", true, false, "interaction", true},
         }) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        button->action = [&runs] { ++runs; };
        if (c.airborne) {
            // At 30 units up, one frame of falling can't reach the floor, so the tap really comes
            // in the air.
            body->transform().setPosition({0, 30, 0});
            frames(1);
            ASSERT_FALSE(body->isGrounded());
        }
        game::AbstractUI* open = nullptr;
        if (std::string(c.screen) == "plain") open = openScreen("GoalTapBlocker");
        if (std::string(c.screen) == "interaction") {
            // Made the current screen just like the plain one; it is its kind that must let the
            // tap through.
            open = &eng.createObject("InteractionUI").addComponent<game::InteractionUI>();
            util->setCurrentActiveUI(open);
        }
        frames(1);
        // Set after the last frame and right before the tap, so no step in between can change it,
        // and put back straight after because it is static.
        game::ZELUtil::inputable = c.inputable;
        button->onMessage("onClick", {});
        game::ZELUtil::inputable = true;
        EXPECT_EQ(runs, c.runs ? 1 : 0);
        // An action that ran is cleared, so a second tap can't run it again.
        EXPECT_EQ(static_cast<bool>(button->action), !c.runs) << "a refused tap keeps the action for the next";

        if (open) {
            // Unset before the object goes, so the shared helper isn't left with a dead screen
            // that could refuse the next case's tap.
            util->setCurrentActiveUI(nullptr);
            eng.destroy(&open->gameObject());
        }
        body->transform().setPosition({0, 0, 0});
        // The next case must start grounded, or a refusal could come from the fall and not from
        // the condition under test.
        ASSERT_TRUE(eng.runUntil([&] { return body->isGrounded(); }, 3.0, 0.02));
    }
}

} // namespace
