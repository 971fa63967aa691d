// Fall damage through the "Fall1" and "Landing" states of the shipped fighter controller.

#include "CombatFixture.h"

#include "combat/FallStateBehavior.h"
#include "combat/StateBehaviours.h"
#include "player/MyCameraRelativeControl.h"

namespace {

using namespace combattest;
using game::AttackComponent;
using game::FallStateBehavior;

// Falls are staged by switching animator states, not by dropping a body. Damage depends on the
// time between "Fall1" and "Landing", on the static gate and on whether the character controller
// stands on the ground.
class FallTest : public CombatTest {
public:
    FallTest() {
        // The behaviours are registered before the controller whose states use them is loaded.
        game::registerStateBehaviours();
        engine::AnimatorController::contentFolder() = std::string(MARROWBY_SOURCE_DIR) + "/content/animators";
        std::string error;
        shipped = engine::AnimatorController::load("Fighter", error);
        // An EXPECT and not an ASSERT, because googletest's fatal assertions return from the
        // function and do not compile in a constructor.
        EXPECT_TRUE(shipped) << error;
        game::QuestInitializer::isDoneInitForFallDamageSake = true;
    }
    ~FallTest() override {
        // Both flags are static and are put back here, so a test that fails halfway cannot leave
        // them changed for the next one.
        game::QuestInitializer::isDoneInitForFallDamageSake = false;
        game::PlayerAttackComponent::allowMoving = true;
    }

    // The local player on ground that its character controller stands on.
    game::PlayerAttackComponent& player() {
        engine::GameObject& root = eng.createObject("CharacterRoot");
        auto& ground = eng.createObject("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        // The box is 1 high and centred at y = -0.5, so its upper face lies at y = 0.
        ground.addComponent<engine::BoxCollider>().size = {50, 1, 50};
        auto& character = root.addComponent<engine::CharacterController>();
        root.transform().setPosition({0, 1.1f, 0});
        // The small move downwards presses the controller onto the box, so that it counts as
        // standing; damage is refused to a controller in the air.
        character.move({0, -0.5f, 0});
        auto& p = fighter<game::PlayerAttackComponent>("Player", {0, 1, 0}, 0, false);
        p.transform().setParent(&root.transform(), true);
        p.gameObject().addComponent<game::MyCameraRelativeControl>();
        p.gameObject().addComponent<engine::Animator>().setController(shipped);
        // Called again because the animator and the control were added after the fighter had been
        // created.
        p.awake();
        // With a maximum of 100, life lost reads directly as a percentage.
        p.setMaxLife(100);
        p.setLife(100);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
        eng.step(0.02);  // start: registers with the animator's behaviour
        return p;
    }
    // Falls for the seconds, then lands.
    void fall(AttackComponent& p, double seconds) {
        p.getAnimator()->play("Fall1");
        eng.runFor(seconds, 0.01);
        p.getAnimator()->play("Landing");
    }
    std::shared_ptr<const engine::AnimatorController> shipped;
};

// Every second beyond the first costs half of the maximum life: 1.5 s gives 0.5 × 50 % = 25 of
// 100, and 3 s gives the whole 100. The share is of the maximum, not of what is left, so 1.2 s
// costs 10 and kills a player who has 5.
TEST_F(FallTest, LandingCostsAShareOfMaximumLifeByTheTimeBeyondOneSecond) {
    struct Case {
        const char* what;
        double seconds;
        float lifeBefore;
        float lifeAfter;
        bool hurt;
        bool dead;
    };
    const Case cases[] = {
        {"one second is free", 1.0, 100, 100, false, false},
        {"1.1 s costs 5 %", 1.1, 100, 95, false, false},
        {"1.5 s costs 25 % and hurts", 1.5, 100, 75, true, false},
        {"3 s kills without a hurt", 3.0, 100, 0, false, true},
        {"a short fall kills a weak player", 1.2, 5, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& p = player();
        p.setLife(c.lifeBefore);
        fall(p, c.seconds);
        // One step of 0.01 s is worth 0.5 life, so the tolerance allows for a landing counted one
        // step early or late.
        EXPECT_NEAR(p.getLife(), c.lifeAfter, 0.6f);
        EXPECT_EQ(p.isDead, c.dead);
        EXPECT_EQ(playing(*p.getAnimator(), "Hurt14"), c.hurt);
        EXPECT_FALSE(p.getAnimator()->getBool("falling"));
        // Destroying the root takes the player along. The ground goes too, since player() builds a
        // new one for the next case, and the step lets the removal finish.
        eng.destroy(&p.transform().parent()->gameObject());
        eng.destroy(eng.find("ground"));
        eng.step(0.02);
    }
}

// A 2 s fall would cost 50 here, so an untouched 100 shows that each condition stops the damage by
// itself. The "falling" flag is still cleared on landing when the gate is shut.
TEST_F(FallTest, NoDamageWhileTheGateIsShutOrTheControllerIsInTheAir) {
    auto& p = player();
    game::QuestInitializer::isDoneInitForFallDamageSake = false;
    fall(p, 2);
    EXPECT_EQ(p.getLife(), 100);
    EXPECT_FALSE(p.getAnimator()->getBool("falling"));
    game::QuestInitializer::isDoneInitForFallDamageSake = true;
    // Held in the air: the touch control's gravity would bring the controller down within the fall.
    game::PlayerAttackComponent::allowMoving = false;
    p.transform().parent()->gameObject().getComponent<engine::CharacterController>()->move({0, 5, 0});
    fall(p, 2);
    EXPECT_EQ(p.getLife(), 100);
}

TEST_F(FallTest, FallingFlagFollowsTheStatesAndOnlyTheLocalPlayerIsTracked) {
    auto& p = player();
    engine::Animator& a = *p.getAnimator();
    a.play("Fall1");
    eng.step(0.02);
    EXPECT_TRUE(a.getBool("falling"));
    auto fallBehaviour = a.getBehaviour<FallStateBehavior>();
    ASSERT_TRUE(fallBehaviour);
    EXPECT_EQ(fallBehaviour->player.get(), &p);
    // One step has passed since "Fall1" began, so the start time lies 0.02 s back.
    EXPECT_NEAR(fallBehaviour->fallStartTime, eng.time() - 0.02, 0.03);
    EXPECT_EQ(a.getBehaviours<FallStateBehavior>().size(), 1u);  // one instance for both states
    a.play("Fall1");  // leaving towards "Fall1" keeps the flag
    eng.step(0.02);
    EXPECT_TRUE(a.getBool("falling"));
    a.crossFadeInFixedTime("Idle", 0.05f);  // towards any other state clears it
    // The run outlasts the blend of 0.05 s, so "Fall1" has been left by the time of the check.
    eng.runFor(0.1, 0.02);
    EXPECT_FALSE(a.getBool("falling"));

    // Another character's animator has no player: nothing happens there.
    auto& other = fighter("npc", {5, 0, 0}, 3, false);
    other.gameObject().addComponent<engine::Animator>().setController(shipped);
    other.awake();
    other.setLife(10);
    other.getAnimator()->play("Fall1");
    eng.step(0.02);
    EXPECT_FALSE(other.getAnimator()->getBool("falling"));
    // Three seconds would cost the local player the whole maximum life, so an unchanged 10 shows
    // that this animator is not tracked.
    eng.runFor(3, 0.05);
    other.getAnimator()->play("Landing");
    eng.step(0.02);
    EXPECT_EQ(other.getLife(), 10);
}

} // namespace
