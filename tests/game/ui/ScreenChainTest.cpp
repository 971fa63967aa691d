/*
 * Opens and closes stacks of screens and checks which one is current, visible and able to take
 * input. Opening links the new screen to the one below and takes that one's input at once, while
 * hiding it, switching its camera and darkening its previews follow a frame later; closing walks
 * the links back. Many tests therefore check the same thing before and after frames(), and moving
 * such a call changes what is tested. The fixture also watches the player's stick, whose
 * visibility depends on the current screen.
 */
#include "ScreenFixture.h"

#include "items/VorlikItem.h"
#include "player/PlayerAttackComponent.h"
#include "world/interaction/InteractionUI.h"

#include <engine/GameObject.h>
#include <engine/world/Camera.h>
#include <engine/world/Media.h>

#include <vector>

using game::AbstractUI;
using game::InteractionUI;

namespace {

// Records the order in which screens are destroyed.
std::vector<std::string> destroyedOrder;
// The base class does its own cleanup first, so recording the name adds to the normal teardown and
// replaces none of it.
struct RecordingUI : AbstractUI {
    void onDestroy() override {
        AbstractUI::onDestroy();
        destroyedOrder.push_back(gameObject().name());
    }
};

class ScreenChain : public uitest::ScreenTest {
protected:
    // The type is registered by name so that openScreen can build it from the string
    // "RecordingUI". The list of names is global and has to be emptied, or it would still hold the
    // screens of an earlier test.
    ScreenChain() {
        engine::ComponentTypes::add<RecordingUI>("RecordingUI");
        destroyedOrder.clear();
        // The player's stick follows the current screen's controls flag.
        game::ZELUtil::getPlayer();
        joystick = &eng.createObject("LeftJoystick");
    }
    engine::GameObject* joystick = nullptr;
};

TEST_F(ScreenChain, OpeningOverNoScreenAndClosingGivesTheControlsBack) {
    AbstractUI* a = openScreen("ScreenA");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->previousUI);
    EXPECT_EQ(current(), a);
    EXPECT_TRUE(a->isInputable());
    EXPECT_FALSE(joystick->activeSelf());   // controlsEnabled is false by default
    EXPECT_EQ(labelOf(a)->text(), "Hello");  // translated when shown

    a->closeAndReOpenPreviousUI();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, AbstractUI::CLOSE_UNGATED_LOG));
    EXPECT_EQ(current(), nullptr);
    // The stick is back before any frame has run, although the closed screen's object leaves the
    // engine only with the next one.
    EXPECT_TRUE(joystick->activeSelf());
    frames();
    EXPECT_EQ(eng.find("ScreenA"), nullptr);
}

TEST_F(ScreenChain, CoveredScreenIsHiddenOneFrameLaterAndComesBackTranslated) {
    AbstractUI* a = openScreen("ScreenA", "AbstractUI", {{"controlsEnabled", true}});
    frames();
    AbstractUI* b = openScreen("ScreenB");
    EXPECT_EQ(b->previousUI.get(), a);
    EXPECT_EQ(a->childUI.get(), b);
    EXPECT_FALSE(a->isInputable());
    EXPECT_TRUE(a->gameObject().activeSelf());   // hidden only one frame later
    EXPECT_TRUE(cameraOf(a)->enabled());
    frames();
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(current(), b);
    EXPECT_FALSE(joystick->activeSelf());

    // The label now holds a key instead of finished text. Showing A again turns it into "Goodbye",
    // so screens coming back are translated again and not just made visible.
    labelOf(a)->setText("bye");   // what A shows is translated again when it comes back
    b->closeAndReOpenPreviousUI();
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(current(), a);
    EXPECT_TRUE(a->isInputable());
    EXPECT_TRUE(joystick->activeSelf());
    EXPECT_EQ(labelOf(a)->text(), "Goodbye");
    frames();
    EXPECT_TRUE(cameraOf(a)->enabled());
    EXPECT_EQ(eng.find("ScreenB"), nullptr);
}

TEST_F(ScreenChain, CoverThatKeepsThePreviousVisibleTakesOnlyItsInput) {
    AbstractUI* a = openScreen("ScreenA");
    frames();
    AbstractUI* b = openScreen("ScreenB", "AbstractUI", {{"hidePreviousUI", false}});
    frames();
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_FALSE(a->isInputable());
    EXPECT_FALSE(cameraOf(a)->enabled());   // a covered screen receives no touches

    b->closeAndReOpenPreviousUI();
    EXPECT_EQ(current(), a);                // activated directly: it never left
    EXPECT_TRUE(a->isInputable());
    // Input is back at once, but the camera follows the flag only with the next frame.
    EXPECT_FALSE(cameraOf(a)->enabled());
    frames();
    EXPECT_TRUE(cameraOf(a)->enabled());
}

TEST_F(ScreenChain, ClosingAScreenClosesTheScreensOnTopOfItTopFirst) {
    AbstractUI* a = openScreen("ScreenA", "RecordingUI");
    AbstractUI* b = openScreen("ScreenB", "RecordingUI");
    AbstractUI* c = openScreen("ScreenC", "RecordingUI");
    frames();
    // Closing the middle screen takes C down with it, and A becomes current, not C. The closed
    // flags are set at once; the objects are destroyed in the next frame, C before B, so a screen
    // never outlives the one it was opened on.
    b->closeAndReOpenPreviousUI();
    EXPECT_TRUE(b->closed);
    EXPECT_TRUE(c->closed);
    EXPECT_FALSE(a->closed);
    EXPECT_EQ(current(), a);
    frames();
    EXPECT_EQ(destroyedOrder, (std::vector<std::string>{"ScreenC", "ScreenB"}));
    EXPECT_TRUE(a->gameObject().activeInHierarchy());
}

TEST_F(ScreenChain, CloseIsRefusedInNetworkModeWhileNotInputable) {
    game::NetworkCore::isNetworkMode = true;
    AbstractUI* a = openScreen("ScreenA");
    a->setInputable(false);
    // Connected, with a living player and no input, the close does nothing at all: no flag, no log
    // line, and the screen stays current.
    a->closeAndReOpenPreviousUI();
    EXPECT_FALSE(a->closed);
    EXPECT_FALSE(log.contains(AbstractUI::CLOSE_UNGATED_LOG));
    EXPECT_EQ(current(), a);

    // Connecting, or with a dead player, the close goes through and says so.
    struct Lenient {
        bool connecting, dead;
    };
    // Each row sets just one of the two conditions, so each is shown to be enough alone. The log
    // is cleared per row, or the line from the first close would satisfy the check for the second.
    for (Lenient c : {Lenient{true, false}, Lenient{false, true}}) {
        log.clear();
        game::NetworkCore::isConnecting = c.connecting;
        game::ZELUtil::getPlayer()->isDead = c.dead;
        AbstractUI* s = openScreen("ScreenS");
        s->setInputable(false);
        s->closeAndReOpenPreviousUI();
        EXPECT_TRUE(s->closed);
        EXPECT_TRUE(log.contains(AbstractUI::CLOSE_UNGATED_LOG));
        frames();
    }
}

TEST_F(ScreenChain, SecondCloseInTheSameFrameDoesNothing) {
    AbstractUI* a = openScreen("ScreenA");
    AbstractUI* b = openScreen("ScreenB");
    frames();
    b->closeAndReOpenPreviousUI();
    AbstractUI* c = openScreen("ScreenC");   // opened on A before B is gone
    // B has already handed over to A, and C now lies on A. If this second close ran again, it
    // would make A current underneath C.
    b->closeAndReOpenPreviousUI();
    int closes = 0;
    // The comparison adds 1 for each matching line, so the log line serves as a counter of closes
    // that really went through.
    for (auto& line : log.lines()) closes += line.text == AbstractUI::CLOSE_UNGATED_LOG;
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(current(), c);
    EXPECT_FALSE(c->closed);
    frames();
    EXPECT_EQ(c->previousUI.get(), a);
}

TEST_F(ScreenChain, BackToInteractionUIClosesEverythingAboveTheMenu) {
    auto* menu = openScreen<InteractionUI>("Menu", "InteractionUI");
    AbstractUI* a = openScreen("ScreenA");
    AbstractUI* b = openScreen("ScreenB");
    frames();
    // In network mode this would normally make A refuse to close. The way back to the menu has to
    // get past that, or the player would be stuck above it.
    a->setInputable(false);   // not inputable, and yet the menu's child closes
    game::NetworkCore::isNetworkMode = true;
    AbstractUI::backToInteractionUI();
    EXPECT_TRUE(a->closed);
    EXPECT_TRUE(b->closed);
    EXPECT_EQ(current(), menu);
    // The menu is current here and still does not count as an open screen.
    EXPECT_TRUE(game::ZELUtil::isNoScreenOpen());
    frames();
    EXPECT_TRUE(menu->gameObject().activeSelf());

    // The menu itself current with nothing on top, or no menu in the chain: nothing happens.
    AbstractUI::backToInteractionUI();
    EXPECT_FALSE(menu->closed);
    // The menu has to leave the chain first, so that Lone is opened with no menu anywhere below
    // it.
    menu->closeAndReOpenPreviousUI();
    frames();
    AbstractUI* lone = openScreen("Lone");
    AbstractUI::backToInteractionUI();
    EXPECT_FALSE(lone->closed);
}

TEST_F(ScreenChain, CoveredScreenDestroyedBeforeTheDeferredStepIsLeftAlone) {
    AbstractUI* a = openScreen("ScreenA");
    AbstractUI* b = openScreen("ScreenB");
    // B has scheduled the hiding of A for the next frame, and A is destroyed before that step
    // comes. The step must cope with a screen that no longer exists.
    eng.destroy(&a->gameObject());
    frames(2);
    EXPECT_EQ(eng.find("ScreenA"), nullptr);
    EXPECT_EQ(current(), b);
    b->closeAndReOpenPreviousUI();   // the covered screen is gone: back to no screen
    EXPECT_EQ(current(), nullptr);
}

TEST_F(ScreenChain, CoverOpenedAndClosedInOneFrameLeavesThePreviousShown) {
    AbstractUI* a = openScreen("ScreenA");
    frames();
    AbstractUI* b = openScreen("ScreenB");
    // The hiding of A is still pending when B closes. If it ran regardless, A would be current and
    // yet invisible after the next frame.
    b->closeAndReOpenPreviousUI();
    frames(2);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(current(), a);
    EXPECT_TRUE(cameraOf(a)->enabled());
}

TEST_F(ScreenChain, LaterInputWriteInAFrameWins) {
    AbstractUI* a = openScreen("ScreenA");
    frames();
    // Both orders are tried, since the camera is switched a frame later: it has to end up with the
    // last value written, whichever one that was.
    a->setInputable(false);
    a->setInputable(true);
    frames();
    EXPECT_TRUE(cameraOf(a)->enabled());
    a->setInputable(true);
    a->setInputable(false);
    frames();
    EXPECT_FALSE(cameraOf(a)->enabled());
}

TEST_F(ScreenChain, ScreensSoundAtPitchOneAndSwitchOffOcclusionCulling) {
    ASSERT_TRUE(util->effectsSource);
    auto& source = *util->effectsSource;
    // Half speed is set so that the pitch check means something: a sound that followed the time
    // scale would not play at 1.
    eng.setTimeScale(0.5);
    // Built in code: the screen's object wakes with its camera already under it.
    engine::GameObject& root = eng.createObject("Sounding");
    // The object stays inactive while it is put together. It wakes at setActive(true) below, when
    // the camera and the sound names are already in place; woken earlier, the screen would find
    // neither.
    root.setActive(false);
    auto& camera = eng.createObject("Camera", &root.transform()).addComponent<engine::Camera>();
    auto& s = root.addComponent<AbstractUI>();
    s.openSound = "open";
    s.closeSound = "close";
    root.setActive(true);
    EXPECT_FALSE(camera.useOcclusionCulling);
    ASSERT_EQ(source.oneShots().size(), 1u);
    EXPECT_EQ(source.oneShots().back().clip->name, "open");
    EXPECT_EQ(source.pitch, 1.0f);

    s.closeAndReOpenPreviousUI();
    frames();
    // The count includes the opening sound, so closing added exactly one.
    EXPECT_EQ(source.oneShotCount(), 2);
    EXPECT_EQ(source.oneShots().back().clip->name, "close");

    game::ZELUtil::soundFXOff = true;
    openScreen("Quiet", "AbstractUI", {{"openSound", "open"}});
    // The count is still 2: with effects off, the opening sound named above is not played.
    EXPECT_EQ(source.oneShotCount(), 2);
}

TEST_F(ScreenChain, ItemPreviewsOfACoveredScreenGoDarkOneFrameLater) {
    AbstractUI* store = openScreen("Store", "AbstractUI", {{"hidePreviousUI", false}});
    engine::GameObject& preview = eng.createObject("Sword", &store->gameObject().transform());
    preview.addComponent<game::VorlikItem>();
    // One renderer sits on a child and the other on the item itself, and they are of different
    // kinds, so the search for previews has to cover both levels and both types.
    auto& mesh = eng.createObject("Blade", &preview.transform()).addComponent<engine::MeshRenderer>();
    auto& skin = preview.addComponent<engine::SkinnedMeshRenderer>();
    frames();
    AbstractUI* box = openScreen("Box", "AbstractUI", {{"hidePreviousUI", false}});
    EXPECT_TRUE(mesh.enabled());
    frames();
    EXPECT_FALSE(mesh.enabled());
    EXPECT_FALSE(skin.enabled());
    EXPECT_TRUE(store->gameObject().activeSelf());
    box->closeAndReOpenPreviousUI();
    // Unlike the darkening, the return needs no frame: both renderers are on as soon as the box is
    // closed.
    EXPECT_TRUE(mesh.enabled());
    EXPECT_TRUE(skin.enabled());

    // A cover that leaves 3D previews alone.
    openScreen("Overlay", "AbstractUI", {{"hidePreviousUI", false}, {"isDisablePrevious3DObjects", false}});
    frames();
    EXPECT_TRUE(mesh.enabled());
}

} // namespace
