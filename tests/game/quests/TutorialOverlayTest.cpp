// The tutorial overlay on canvas widgets: what it changes while a step waits, how it places its message box,
// and that answering the step puts everything back.

#include "../ui/ScreenFixture.h"

#include "quests/NewQuest.h"
#include "quests/Tutorial.h"
#include "quests/ZELTutorialManager.h"
#include "quests/tutorial/RectAnchor.h"
#include "quests/tutorial/TutorialManager.h"
#include "ui/Outline_ZEL.h"
#include "ui/RichTextTools.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>
#include <ui/UiDump.h>

using game::Outline_ZEL;
using game::Tutorial;
using game::TutorialAnchor;
using game::TutorialSettings;

namespace {

// Each row ends in a newline, so lines(3) gives "line\nline\nline\n", and zero or a negative n
// gives an empty string.
std::string lines(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "line\n";
    return out;
}

// Holds one canvas screen for each test, with an alpha and sorting order chosen to be told apart
// from what the overlay writes. Steps started through show() count their answers in `answered`, so
// a test can tell a callback that ran once from one that ran twice or not at all.
class TutorialOverlay : public uitest::ScreenTest {
protected:
    TutorialOverlay() {
        auto& loc = l10n::Localization::shared();
        loc.addEntries("EN", {{"short", "Tap here"},
                              {"tall", "one\ntwo\nthree\nfour\nfive\nsix\nseven"},
                              {"huge", lines(40)}});
        screen = &eng.createObject("Screen");
        screen->addComponent<ui::RectTransform>();
        canvas = &screen->addComponent<ui::Canvas>();
        // The overlay is expected to lift the pointed-at element to one above this, so 3 here is
        // why the tests look for 4.
        canvas->sortingOrder = 3;
        group = &screen->addComponent<ui::CanvasGroup>();
        // Differs from the 0.5 a waiting step sets, so the tests can see that the old value came
        // back.
        group->alpha = 0.8f;
        screen->addComponent<ui::GraphicRaycaster>();
    }

    // A button on the screen, its centre `at` pixels from the screen's centre.
    engine::GameObject& widget(const std::string& name, ui::Vec2 at, ui::Vec2 size = {120, 60}, bool withButton = true) {
        engine::GameObject& o = eng.createObject(name, &screen->transform());
        auto& r = o.addComponent<ui::RectTransform>();
        r.setSizeDelta(size);
        r.setAnchoredPosition(at);
        o.addComponent<ui::Image>();
        // Without a button of its own, the element makes the overlay add one, which it must take
        // away again afterwards.
        if (withButton) o.addComponent<ui::Button>();
        return o;
    }
    // Starts a step and lets it settle. The pointer is raw and read before the frames run, so use
    // it only while the step is up; tests that check the end of a step read Tutorial::current
    // instead.
    Tutorial* show(engine::GameObject& target, const std::string& key, TutorialAnchor anchor, bool tapAnywhere = false,
                   int fontSize = 25) {
        TutorialSettings s;
        s.message = key;
        s.requiredItem = target.getComponent<ui::RectTransform>();
        s.anchor = anchor;
        s.onClick = [this] { ++answered; };
        s.tapAnywhere = tapAnywhere;
        s.fontSize = fontSize;
        Tutorial::ShowTutorial(s);
        Tutorial* t = Tutorial::current.get();
        // The box is placed over several frames, so `wired` and the placement are checked only
        // after these have passed.
        frames(40);
        return t;
    }
    static engine::GameObject* childNamed(engine::GameObject& parent, const std::string& name) {
        engine::Transform* t = parent.transform().find(name);
        // A missing child gives null rather than an error, which lets a test assert that something
        // is gone.
        return t ? &t->gameObject() : nullptr;
    }

    engine::GameObject* screen = nullptr;
    ui::Canvas* canvas = nullptr;
    ui::CanvasGroup* group = nullptr;
    int answered = 0;
};

TEST_F(TutorialOverlay, RectAnchorIsAPlainValue) {
    // Being constexpr, this line stops compiling if the type can no longer be built at compile
    // time.
    constexpr game::RectAnchor a(game::VerticalAlign::Bottom, game::HorizontalAlign::Right);
    game::RectAnchor b = a;
    // Changes the copy alone; `a` must still say Right, which shows that the two share nothing.
    b.horizontalAlign = game::HorizontalAlign::Left;
    EXPECT_EQ(a.verticalAlign, game::VerticalAlign::Bottom);
    EXPECT_EQ(a.horizontalAlign, game::HorizontalAlign::Right);
    EXPECT_NE(a, b);
}

TEST_F(TutorialOverlay, WaitingStepDimsTheScreenAndAnsweringPutsItBack) {
    engine::GameObject& target = widget("Target", {0, 0});
    // Kept so the end of the test can check for this very button, not merely for some button.
    ui::Button* own = target.getComponent<ui::Button>();
    Tutorial* t = show(target, "short", TutorialAnchor::MiddleRight);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->wired);
    EXPECT_EQ(t->placedAnchor, TutorialAnchor::MiddleRight);   // fits at the first anchor
    EXPECT_EQ(t->messageText->text(), "Tap here");
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // With the screen's group no longer taking raycasts, its other widgets can't answer while the
    // step waits.
    EXPECT_FALSE(group->blocksRaycasts);
    ASSERT_NE(target.getComponent<ui::CanvasGroup>(), nullptr);
    // The element sits under the dimmed group, so without this it would be faded and deaf to taps
    // like the rest.
    EXPECT_TRUE(target.getComponent<ui::CanvasGroup>()->ignoreParentGroups);
    ASSERT_NE(target.getComponent<ui::Canvas>(), nullptr);
    EXPECT_TRUE(target.getComponent<ui::Canvas>()->overrideSorting);
    // The screen's order 3 plus 1 draws the element above the dark layer.
    EXPECT_EQ(target.getComponent<ui::Canvas>()->sortingOrder, 4);
    // The last sibling is drawn over the earlier ones, so the dark layer has to be here to cover
    // the whole screen.
    engine::Transform& last = *screen->transform().child(screen->transform().childCount() - 1);
    EXPECT_EQ(last.gameObject().name(), "darkLayer");
    EXPECT_EQ(last.gameObject().getComponent<ui::RectTransform>()->sizeDelta(), ui::Vec2(10000, 10000));
    // The layer lies over everything, so it must let taps through.
    EXPECT_FALSE(last.gameObject().getComponent<ui::Image>()->raycastTarget);
    // The message box sits to the element's right, on screen.
    const ui::Rect box = t->messageBox->screenRect(), item = target.getComponent<ui::RectTransform>()->screenRect();
    EXPECT_GE(box.xMin(), item.xMax());

    // Only the element answers: a tap beside it does nothing.
    EXPECT_FALSE(input.tap({50, 50}));
    frames(2);
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(input.click(target));
    // Checked before any frame is stepped: the callback runs inside the click, while the clean-up
    // is given two frames.
    EXPECT_EQ(answered, 1);
    frames(2);
    EXPECT_FLOAT_EQ(group->alpha, 0.8f);
    EXPECT_TRUE(group->blocksRaycasts);
    // The element had no group, canvas or raycaster before the step, so putting it back means
    // removing them, not resetting their fields.
    EXPECT_EQ(target.getComponent<ui::CanvasGroup>(), nullptr);
    EXPECT_EQ(target.getComponent<ui::Canvas>(), nullptr);
    EXPECT_EQ(target.getComponent<ui::GraphicRaycaster>(), nullptr);
    EXPECT_EQ(target.getComponent<ui::Button>(), own);   // its own button stays
    EXPECT_EQ(childNamed(*screen, "darkLayer"), nullptr);
    EXPECT_EQ(Tutorial::current.get(), nullptr);
    EXPECT_EQ(eng.find("Tutorial"), nullptr);
    // A second tap is an ordinary tap again.
    EXPECT_TRUE(input.click(target));
    // Still 1, so the step's listener has left the button that stays behind.
    EXPECT_EQ(answered, 1);
}

TEST_F(TutorialOverlay, ExistingValuesComeBackAndAnAddedButtonGoes) {
    engine::GameObject& target = widget("Plain", {0, 0}, {120, 60}, false);
    auto& ownCanvas = target.addComponent<ui::Canvas>();
    ownCanvas.sortingOrder = 9;
    auto& ownGroup = target.addComponent<ui::CanvasGroup>();
    Tutorial* t = show(target, "short", TutorialAnchor::BottomCenter);
    ASSERT_TRUE(t && t->wired);
    ASSERT_NE(target.getComponent<ui::Button>(), nullptr);
    // The order comes from the screen, 3 + 1 = 4, and not from the element's own 9.
    EXPECT_EQ(ownCanvas.sortingOrder, 4);
    EXPECT_TRUE(ownGroup.ignoreParentGroups);
    EXPECT_TRUE(input.click(target));
    frames(2);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(target.getComponent<ui::Button>(), nullptr);
    // The same component must survive with its old values; removing it and adding a new one would
    // fail here.
    EXPECT_EQ(target.getComponent<ui::Canvas>(), &ownCanvas);
    EXPECT_EQ(ownCanvas.sortingOrder, 9);
    EXPECT_FALSE(ownCanvas.overrideSorting);
    EXPECT_FALSE(ownGroup.ignoreParentGroups);
}

TEST_F(TutorialOverlay, TextElementsGetAnOutlineEffectThatGoesBack) {
    engine::GameObject& label = eng.createObject("Label", &screen->transform());
    label.addComponent<ui::RectTransform>().setSizeDelta({200, 40});
    label.addComponent<game::ZELText>().setText("Hello there");
    auto& effect = label.addComponent<ui::Outline>();
    effect.effectDistance = {1, -1};
    Tutorial* t = show(label, "short", TutorialAnchor::BottomCenter, true);
    ASSERT_TRUE(t && t->wired);
    EXPECT_EQ(t->kind, Tutorial::ElementKind::Text);
    // The outline already on the label is widened from (1, -1) to (5, -5) in place, so the
    // reference taken above stays good.
    EXPECT_EQ(effect.effectDistance, ui::Vec2(5, -5));
    EXPECT_EQ(effect.effectColor, t->itemBorderColor);
    // A tap-anywhere step ends on a tap away from the element, running its follow-up once.
    EXPECT_TRUE(input.tap({40, 40}));
    frames(2);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(effect.effectDistance, ui::Vec2(1, -1));
    EXPECT_EQ(Tutorial::current.get(), nullptr);
}

TEST_F(TutorialOverlay, AnAnchorThatDoesNotFitFallsBackToTheOthersInTurn) {
    // In the top-left corner: nothing above or to the left fits, the right side does.
    engine::GameObject& corner = widget("Corner", {-570, 320}, {100, 60});
    Tutorial* t = show(corner, "short", TutorialAnchor::TopLeft);
    ASSERT_TRUE(t && t->wired);
    EXPECT_EQ(t->placedAnchor, TutorialAnchor::MiddleRight);
    // The other anchors are tried before the text is made smaller, so the size is still the one
    // asked for.
    EXPECT_EQ(t->fontSizeInUse, 25);
    EXPECT_TRUE(t->messageBox->screenRect().xMin() >= 0);
}

TEST_F(TutorialOverlay, TooBigForEveryAnchorShrinksTheTextThenStopsAtAFloor) {
    // As wide as the screen: the box fits only above or below, once its text is small enough.
    engine::GameObject& middle = widget("Middle", {0, 0}, {1200, 300});
    Tutorial* t = show(middle, "tall", TutorialAnchor::Auto, false, 40);
    // Shrinking goes on over further frames, so this waits longer than show() does.
    frames(200);
    ASSERT_TRUE(t && t->wired);
    EXPECT_LT(t->fontSizeInUse, 40);
    // The size drops in steps of 5, as in 40, 35, 30, so the difference must divide evenly.
    EXPECT_EQ((40 - t->fontSizeInUse) % 5, 0);
    EXPECT_TRUE(game::RichTextTools::isFullyOnScreen(*t->messageBox));
    // Ends the first step so that the next show() starts with no step up.
    t->finish();
    frames(2);

    Tutorial* never = show(middle, "huge", TutorialAnchor::Auto, false, 60);
    frames(400);
    ASSERT_TRUE(never && never->wired);   // shown anyway, at the smallest size
    EXPECT_EQ(never->fontSizeInUse, Tutorial::MIN_FONT_SIZE);
    // When no anchor fits even at the smallest size, the box stays at this one.
    EXPECT_EQ(never->placedAnchor, TutorialAnchor::BottomRight);
}

TEST_F(TutorialOverlay, AnElementGoneInactiveSkipsTheStepAndMovesTheStoryOn) {
    engine::GameObject& questObject = eng.createObject("Quest");
    auto& quest = questObject.addComponent<game::NewQuest>();
    auto tutorialEntry = std::make_shared<game::QuestDialog>();
    auto after = std::make_shared<game::QuestDialog>();
    after->isUITut = true;
    after->cutScene = "NoSuchEntry";   // names nothing: shown, it only logs
    quest.startStories = {tutorialEntry, after};
    // The index names the entry to show next: entry 0 is the running tutorial, so moving on must
    // show `after`.
    quest.storyIndex = 1;
    tutorialEntry->quest = &quest;
    after->quest = &quest;
    // Ties the step to its story entry, which is how skipping the step can move the quest on.
    game::ZELTutorialManager::fromStory.set(*tutorialEntry);

    engine::GameObject& target = widget("Vanishing", {0, 0});
    TutorialSettings s;
    s.message = "short";
    s.requiredItem = target.getComponent<ui::RectTransform>();
    s.onClick = [this] { ++answered; };
    Tutorial::ShowTutorial(s);
    // Must come before any frame is stepped, which is why this test doesn't use show(): that would
    // wire the step first.
    target.setActive(false);
    game::ZELUtil::inputable = false;   // as a button step of a run leaves it
    frames(40);
    EXPECT_TRUE(log.contains("Tutorial required item not found!  Skipping tutorial to prevent lockup"));
    EXPECT_EQ(Tutorial::current.get(), nullptr);
    EXPECT_EQ(eng.find("Tutorial"), nullptr);
    EXPECT_TRUE(log.contains("no tutorial step NoSuchEntry"));   // the next entry was shown
    EXPECT_FLOAT_EQ(group->alpha, 0.8f);   // nothing was changed on the screen
    EXPECT_TRUE(game::ZELUtil::inputable);
    // A skipped step moves the story on without running its own callback.
    EXPECT_EQ(answered, 0);
}

TEST_F(TutorialOverlay, UiDumpShowsTheMessageByTheElement) {
    engine::GameObject& target = widget("InventoryButton", {-500, 0});
    show(target, "short", TutorialAnchor::MiddleRight);
    const std::string dump = ui::dumpUi(eng);
    EXPECT_NE(dump.find("Tap here"), std::string::npos) << dump;
    EXPECT_NE(dump.find("InventoryButton"), std::string::npos) << dump;
}

TEST_F(TutorialOverlay, ShortChainsAtSize25AndAFrameAroundANonGraphicElement) {
    engine::GameObject& rectOnly = eng.createObject("IMG_55", &screen->transform());
    // A rect with no image or text on it is what makes the step treat the element as non-graphic.
    rectOnly.addComponent<ui::RectTransform>().setSizeDelta({200, 100});
    // Takes no target, so the run has to find the object made above by itself.
    game::TutorialManager::StartNonGraphicTutorial();
    frames(40);
    Tutorial* t = Tutorial::current.get();
    ASSERT_TRUE(t && t->wired);
    EXPECT_EQ(t->kind, Tutorial::ElementKind::NonGraphic);
    EXPECT_EQ(t->fontSizeInUse, 25);
    // With no graphic to outline, the frame is a separate object under the element; it must be
    // gone once the step is answered.
    EXPECT_NE(rectOnly.getComponentInChildren<Outline_ZEL>(), nullptr);
    EXPECT_TRUE(input.tap({5, 5}));
    frames(2);
    EXPECT_TRUE(log.contains("Click on the rect only tutorial.."));
    EXPECT_EQ(rectOnly.getComponentInChildren<Outline_ZEL>(), nullptr);

    // No rage-move item in any slot: nothing to point at, nothing shown.
    game::TutorialManager::StartSlotUpgradeTutorial();
    frames(5);
    EXPECT_EQ(Tutorial::current.get(), nullptr);
}

} // namespace
