// The four action buttons on a fixed clock: taps and spam, stuns, the peace area, swimming, the jump.

#include "PlayerFixture.h"

#include "player/MyCameraRelativeControl.h"
#include "ui/MessageUI.h"

#include <engine/world/Animator.h>
#include <ui/SimInput.h>

namespace playertest {
namespace {

using P = game::PlayerAttackComponent;

class ButtonsTest : public PlayerTest {
protected:
    // A local player on the shipped fighter controller, beside the one the scene made.
    ButtonsTest() {
        std::string error;
        auto shipped = engine::AnimatorController::load("Fighter", error);
        EXPECT_TRUE(shipped) << error;
        engine::GameObject& o = eng.createObject("Fighter");
        o.addComponent<engine::CharacterController>();
        o.addComponent<engine::Animator>().setController(shipped);
        player = &o.addComponent<P>();
        o.addComponent<game::MyCameraRelativeControl>();
        eng.step(0.02);
        game::ZELUtil::inputable = true;
        player->isCanAttack = true;
        player->setMaxEnergy(100);
        player->updateEnergy(100);
    }
    engine::Animator& anim() { return *player->getAnimator(); }
    void tapA() {
        player->onAPressed();
        player->onAReleased();
    }
    bool messageShown() {
        engine::GameObject* o = eng.find("MessageUI");
        return o && o->activeInHierarchy();
    }
};

TEST_F(ButtonsTest, ThreeTapsCountOneTwoThreeAndTheWindowStartsOver) {
    ASSERT_NE(player->getAnimator(), nullptr);
    for (int n = 1; n <= 3; ++n) {
        tapA();
        EXPECT_EQ(anim().getInteger(P::BTN_A_TAP_COUNT), n);
        EXPECT_FALSE(anim().getBool(player->btnAHash));  // held only between press and release
        eng.runFor(0.1);
    }
    eng.runFor(0.25);  // the window of 0.5 s from the first tap is over
    EXPECT_EQ(player->getTapCount(P::BTN_A_TAP), 0);
    EXPECT_EQ(logCount("Spam: "), 0);
    tapA();
    EXPECT_EQ(anim().getInteger(P::BTN_A_TAP_COUNT), 1);
}

TEST_F(ButtonsTest, HammeringKeepsTheCountUntilASpamCheckSeesNoNewTap) {
    for (int i = 0; i < 5; ++i) tapA();
    eng.runFor(0.52);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Spam: 5"));
    EXPECT_EQ(player->getTapCount(P::BTN_A_TAP), 5);
    tapA();  // a tap within the spam check keeps growing the count
    EXPECT_EQ(player->getTapCount(P::BTN_A_TAP), 6);
    eng.runFor(0.36);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Still Spam: 6"));
    EXPECT_EQ(player->getTapCount(P::BTN_A_TAP), 6);
    eng.runFor(0.36);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Done Spam: 6"));
    EXPECT_EQ(player->getTapCount(P::BTN_A_TAP), 0);
}

TEST_F(ButtonsTest, AStunnedPlayerSetsNoBoolAndReleasesCountZero) {
    player->onAPressed();  // one tap counted before the stun
    player->stunned = true;
    EXPECT_EQ(player->releaseButton(P::BTN_A_TAP, player->btnAHash), 0);
    player->onBPressed();
    EXPECT_FALSE(anim().getBool(player->btnBHash));
    EXPECT_EQ(player->getTapCount(P::BTN_B_TAP), 0);
    player->stunned = false;

    // A movement stun blocks only C and D.
    player->moveStunned = true;
    struct Case { const char* name; bool usable; };
    for (Case c : {Case{"A", true}, Case{"B", true}, Case{"C", false}, Case{"D", false}})
        EXPECT_EQ(player->canUseButton(c.name), c.usable) << c.name;
    player->onDPressed();
    EXPECT_FALSE(player->isRun);
}

TEST_F(ButtonsTest, APeaceAreaRefusesAWithAMessageAndNoBool) {
    player->isCanAttack = false;
    player->onAPressed();
    EXPECT_FALSE(anim().getBool(player->btnAHash));
    EXPECT_EQ(player->getTapCount(P::BTN_A_TAP), 0);
    EXPECT_FALSE(game::QuestInitializer::invincibleCountDownOver);
    EXPECT_TRUE(messageShown());

    player->isCanAttack = true;
    player->onAPressed();
    EXPECT_TRUE(anim().getBool(player->btnAHash));
    EXPECT_TRUE(game::QuestInitializer::invincibleCountDownOver);
}

TEST_F(ButtonsTest, ConnectingOrInputOffBlocksPressesAndTriggers) {
    game::NetworkCore::isConnecting = true;
    player->onAPressed();
    EXPECT_FALSE(anim().getBool(player->btnAHash));
    EXPECT_FALSE(player->fireButtonTrigger(P::BTN_A_TAP));
    game::NetworkCore::isConnecting = false;
    game::ZELUtil::inputable = false;
    EXPECT_FALSE(player->fireButtonTrigger(P::BTN_A_TAP));
    game::ZELUtil::inputable = true;
    EXPECT_TRUE(player->fireButtonTrigger(P::BTN_A_TAP));
    player->isDead = true;
    EXPECT_FALSE(player->fireButtonTrigger(P::BTN_A_TAP));
    player->isDead = false;
}

TEST_F(ButtonsTest, SwimmingCDivesAndBRisesUnderWater) {
    player->isSwimming = true;
    player->underwater = true;
    player->onCPressed();
    EXPECT_EQ(player->underwaterYDirection, -2);
    EXPECT_FALSE(anim().getBool(player->btnCHash));
    player->onCReleased();
    EXPECT_EQ(player->underwaterYDirection, 0);
    player->onBPressed();
    EXPECT_EQ(player->underwaterYDirection, 2);
    player->onBReleased();
    EXPECT_EQ(player->underwaterYDirection, 0);
    player->underwater = false;  // at the surface B does nothing
    player->onBPressed();
    EXPECT_EQ(player->underwaterYDirection, 0);
}

TEST_F(ButtonsTest, TheJumpWaitsHalfASecondAndIsRefusedWhenTiredOrPending) {
    game::MyCameraRelativeControl* control = player->myController.get();
    ASSERT_NE(control, nullptr);
    // Swimming at the surface counts as ground for the jump.
    player->isSwimming = true;
    player->underwater = false;
    struct Case { float energy; float speed; float after; };
    for (Case c : {Case{100, 45, 95}, Case{60, 35, 57}}) {
        player->updateEnergy(c.energy);
        control->isJumpMode = false;
        player->onDPressed();
        EXPECT_TRUE(player->isRun);
        player->onDReleased();
        EXPECT_FALSE(player->isRun);
        EXPECT_TRUE(player->jumpPending);
        player->onDPressed();
        player->onDReleased();  // pending: no second jump
        eng.runFor(0.45);
        EXPECT_FALSE(control->isJumpMode);
        eng.runFor(0.1);
        EXPECT_TRUE(control->isJumpMode) << c.energy;
        EXPECT_FLOAT_EQ(control->targetJumpSpeed, c.speed);
        EXPECT_NEAR(player->getEnergy(), c.after, 1e-3f);  // one jump only
        EXPECT_FALSE(player->jumpPending);
        eng.runFor(0.6);
    }
    // Energy 7: the exhausted state, no jump.
    player->updateEnergy(7);
    player->onDPressed();
    player->onDReleased();
    EXPECT_FALSE(player->jumpPending);
    eng.step(0.2);
    EXPECT_TRUE(anim().getCurrentAnimatorStateInfo(0).isName(P::EXHAUSTED_STATE));
}

// The player as the game makes it: the HUD's four buttons reach its handlers by press and release.
using HudButtonsTest = PlayerTest;

TEST_F(HudButtonsTest, TheHudsFourButtonsReachThePlayersHandlers) {
    ASSERT_NE(player, nullptr);
    game::ZELUtil::inputable = true;
    player->isCanAttack = true;
    ui::SimInput input(eng);
    const std::pair<const char*, int> buttons[] = {
        {"AButton", P::BTN_A_TAP}, {"BButton", P::BTN_B_TAP}, {"CButton", P::BTN_C_TAP}, {"DButton", P::BTN_D_TAP}};
    for (const auto& [name, trigger] : buttons) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(input.click(name));
        EXPECT_EQ(player->getTapCount(trigger), 1);  // pressed: the tap counted; released: the button let go
        EXPECT_FALSE(player->isRun);
    }
}

} // namespace
} // namespace playertest
