// Attacks, energy, moving to a point, auto-facing, throws, idle choice, motion tracking and tackle mode,
// on fighters stepped frame by frame with colliders behind them for the rays.

#include "CombatFixture.h"

#include <glm/geometric.hpp>

namespace {

using namespace combattest;
using game::AttackComponent;

// A fighter whose nearest opponent is whoever the test names.
class Seeker : public AttackComponent {
public:
    // Held as a Ref, and findOpponent() reads it at call time, so a case can name the opponent
    // after the fighter has been created.
    engine::Ref<AttackComponent> opponent;
    AttackComponent* findOpponent() override { return opponent.get(); }
};

// Adds two things to the shared combat fixture: fighters animated by the shipped Fighter
// controller, and a helper that advances whole frames of 0.02 s.
class MovementTest : public CombatTest {
public:
    // The content folder is set before the load because load() takes only the controller's name. A
    // failed load is reported here with its message, before any test body uses the controller.
    MovementTest() {
        engine::AnimatorController::contentFolder() = std::string(MARROWBY_SOURCE_DIR) + "/content/animators";
        std::string error;
        shipped = engine::AnimatorController::load("Fighter", error);
        EXPECT_TRUE(shipped) << error;
    }
    // Used by the tests that check real states or parameters, such as "Throw Stuff" and "Idle". F
    // lets a test ask for a fighter subclass.
    template <class F = AttackComponent>
    F& shippedFighter(const std::string& name, glm::vec3 at = glm::vec3(0)) {
        F& f = fighter<F>(name, at, 0, false);
        auto& a = f.gameObject().template addComponent<engine::Animator>();
        a.setController(shipped);
        // The fighter took its animator at creation; this one came after.
        f.awake();
        return f;
    }
    // Simulated time is n times 0.02 s, so frames(30) is 0.6 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.step(0.02);
    }
    std::shared_ptr<const engine::AnimatorController> shipped;
};

// One attack costs 2.5 energy, taken only by a living fighter in sub-state 0. An attack with too
// little left still happens: 2 minus 2.5 ends at 0, not below.
TEST_F(MovementTest, AttacksSpendEnergyOnlyWhenAbleAndPlayTheStateUnlessItIsZero) {
    struct Case {
        const char* what;
        bool dead;
        int subState;
        float energy;
        int stateHash;
        float energyAfter;
        bool plays;
    };
    const int attack2 = AttackComponent::ANIM_ATTACK2_HASH;
    const Case cases[] = {
        {"able", false, 0, 20, attack2, 17.5f, true},
        {"clamped at 0", false, 0, 2, attack2, 0, true},
        {"state 0", false, 0, 20, 0, 17.5f, false},
        {"hurt", false, AttackComponent::HURT_SUBSTATE, 20, attack2, 20, false},
        {"dead", true, 0, 20, attack2, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case creates its own pair of fighters, so energy, target and animation state never
        // carry over from the case before.
        auto& a = fighter<Seeker>("a");
        auto& b = fighter("b", {0, 0, 5});
        a.opponent = engine::Ref<AttackComponent>(&b);
        a.isDead = c.dead;
        a.currentSubState = c.subState;
        a.setEnergy(c.energy);
        a.performAttack(c.stateHash, 0);
        EXPECT_FLOAT_EQ(a.getEnergy(), c.energyAfter);
        // With hash 0 the energy is still spent, 20 to 17.5, but no state is started. The hurt and
        // dead cases show neither effect.
        EXPECT_EQ(playing(*a.getAnimator(), "Attack2"), c.plays);
        EXPECT_EQ(a.getTarget() == &b, !c.dead && c.subState == 0);  // faced only when able
        eng.destroy(&a.gameObject());
        eng.destroy(&b.gameObject());
        eng.step(0.02);
    }
}

// The melee holder pays 2.5 from 50 for the swing, while the holder of a ranged weapon stays at
// 50. Hash 0 keeps animation out of it, so only the cost is compared.
TEST_F(MovementTest, MeleeWeaponSwingCostsTheHolderThrownAndRangedWeaponsDoNot) {
    auto& a = fighter("a");
    weapon(a, 5);
    a.performAttack(0, 0);
    EXPECT_FLOAT_EQ(a.getEnergy(), 47.5f);
    auto& b = fighter("b");
    weapon<game::RangedWeapon>(b, 5);
    b.performAttack(0, 0);
    EXPECT_FLOAT_EQ(b.getEnergy(), 50);
}

// A running step costs 0.15, so 7.1 drops to 6.95. That is under the limit, and the same walk()
// call turns the run off but leaves the fighter walking.
TEST_F(MovementTest, RunningCostsEnergyAndStopsBelowSeven) {
    auto& a = fighter("a");
    a.setEnergy(7.1f);
    a.isRun = true;
    a.walk({1, 0, 0});
    EXPECT_NEAR(a.getEnergy(), 6.95f, 1e-4f);
    EXPECT_FALSE(a.isRun);
    EXPECT_TRUE(a.isWalking);
    EXPECT_TRUE(a.touchedCountroller);
    // The limit is strict: exactly 7 is not enough to run, 7.01 is.
    a.setEnergy(7);
    EXPECT_FALSE(a.hasEnergyToRun());
    a.setEnergy(7.01f);
    EXPECT_TRUE(a.hasEnergyToRun());
    // Forcing isRun on below the limit still charges the step: 0.1 minus 0.15 is held at 0.
    a.setEnergy(0.1f);
    a.isRun = true;
    a.walk({1, 0, 0});
    EXPECT_FLOAT_EQ(a.getEnergy(), 0);  // clamped
    // isWalking is cleared by hand first, so that its staying false proves that walk() does
    // nothing for a dead fighter.
    a.isDead = true;
    a.isWalking = false;
    a.walk({1, 0, 0});
    EXPECT_FALSE(a.isWalking);
}

// moveTo() keeps a distance from the point that depends on what is held: 5 with bare hands, 7 with
// a melee weapon, none with a thrown one. A fighter that starts closer than its distance steps
// back, if there is room behind it.
TEST_F(MovementTest, MoveToStopsShortBacksAwayUnlessBlockedAndCallsDoneOnce) {
    struct Case {
        const char* what;
        int weaponKind;  // 0 none, 1 melee, 2 thrown
        float startZ;
        bool wallBehind;
        float endZ;  // the point is at z = 0
    };
    const Case cases[] = {
        {"bare hands stop at 5", 0, 20, false, 5},
        {"melee weapon stops at 7", 1, 20, false, 7},
        {"melee weapon backs away from 6 to 7", 1, 6, false, 7},
        {"backing into a wall is refused", 1, 6, true, 6},
        {"thrown weapon goes all the way", 2, 20, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& a = fighter("a", {0, 0, c.startZ});
        a.gameObject().setLayer(9);
        if (c.weaponKind == 1) weapon(a, 5);
        if (c.weaponKind == 2) weapon<game::ThrowingWeapon>(a, 5);
        engine::GameObject* wall = nullptr;
        if (c.wallBehind) {
            wall = &eng.createObject("wall");
            // The fighter at z = 6 faces the point at 0, so its back is towards this wall. The
            // wall's near face is at 14.5, which is 8.5 away, and that already refuses a step back
            // of a single unit.
            wall->transform().setPosition({0, 0, 15});
            wall->addComponent<engine::BoxCollider>().size = {10, 10, 1};
        }
        int done = 0;
        a.onDoneMoveTo = [&] { ++done; };
        eng.step(0.02);
        EXPECT_EQ(done, 1);  // nothing pending: the next frame reports done
        // The callback is set again because the first report came before any move was asked for.
        // The counter carries on from 1, so the final 2 means one report for the move itself,
        // although frames go on running after arrival.
        a.onDoneMoveTo = [&] { ++done; };
        a.moveTo({0, 0, 0}, true, true, 200);
        // 220 frames are 4.4 s, enough for the longest case, 20 units down to 0. The refused case
        // must report done as well, without having moved.
        frames(220);
        EXPECT_NEAR(a.transform().position().z, c.endZ, 0.05f);
        EXPECT_EQ(done, 2);
        if (wall) eng.destroy(wall);
        eng.destroy(&a.gameObject());
        eng.step(0.02);
    }
}

// The reach is 8 with bare hands, 10 with a held weapon and 25 with a thrown one. Out of reach,
// autoFaceTarget() returns null. What then happens to the old target depends on the weapon: only
// the thrown one clears it.
TEST_F(MovementTest, AutoFacingReachesByWhatIsHeldAndOnlyAThrownWeaponLetsGoOfTheTarget) {
    struct Case {
        const char* what;
        int weaponKind;
        float distance;
        bool faces;
        bool keepsOldTarget;
    };
    const Case cases[] = {
        {"bare hands within 8", 0, 7.9f, true, false},
        {"bare hands beyond 8", 0, 8.5f, false, true},
        {"weapon within 10", 1, 9.9f, true, false},
        {"weapon beyond 10 keeps the target", 1, 30, false, true},
        {"thrown within 25", 2, 24.9f, true, false},
        {"thrown beyond 25 clears the target", 2, 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& a = fighter<Seeker>("a");
        auto& old = fighter("old", {0, 0, -3});
        auto& b = fighter("b", {c.distance, 0, 0});
        if (c.weaponKind == 1) weapon(a, 5);
        if (c.weaponKind == 2) weapon<game::ThrowingWeapon>(a, 5);
        a.opponent = engine::Ref<AttackComponent>(&b);
        // The old target stands elsewhere and is set first, so the checks can tell three results
        // apart: switched to b, kept the old one, or no target at all.
        a.setTarget(&old);
        engine::Transform* faced = a.autoFaceTarget();
        EXPECT_EQ(faced != nullptr, c.faces);
        EXPECT_EQ(a.getTarget() == &b, c.faces);
        EXPECT_EQ(a.getTarget() == &old, c.keepsOldTarget);
        if (c.faces) {
            // Facing is spread over frames, so the rotation is read only after 0.6 s. The opponent
            // lies on the +x side, so the turned forward vector must have x near 1.
            frames(30);
            const glm::vec3 forward = a.transform().rotation() * glm::vec3(0, 0, 1);
            EXPECT_NEAR(forward.x, 1, 0.05f);
        }
        for (auto* f : {&a.gameObject(), &old.gameObject(), &b.gameObject()}) eng.destroy(f);
        eng.step(0.02);
    }
}

// The point is 8 units up, so a plain look rotation would tilt the body. Checking x and z on every
// step shows that the turn is about the vertical axis throughout, not just at its end.
TEST_F(MovementTest, TurningStaysUprightAndNormalised) {
    auto& a = fighter("a");
    a.faceTowards(glm::vec3(5, 8, 5), 10);  // above: the look has a pitch part
    for (int i = 0; i < 10; ++i) {
        eng.step(0.02);
        const glm::quat r = a.transform().rotation();
        EXPECT_FLOAT_EQ(r.x, 0);
        EXPECT_FLOAT_EQ(r.z, 0);
        EXPECT_NEAR(glm::length(r), 1, 1e-5f);
    }
    // The turn was asked for over 10 frames and 10 steps were run, so the count has reached
    // exactly 0.
    EXPECT_EQ(a.turnFramesRemaining(), 0);
}

TEST_F(MovementTest, ThrowsCrossFadeLaunchAfterAMomentAndRefuseAnotherWhilePending) {
    struct Case {
        const char* what;
        int kind;  // 0 plain weapon, 1 throwable plain weapon (a launcher fires its ammunition: LauncherTest)
        bool throws;
    };
    const Case cases[] = {{"plain weapon", 0, false}, {"throwable weapon", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& a = shippedFighter("a");
        game::Weapon* w = c.kind == 2 ? static_cast<game::Weapon*>(&weapon<game::LaunchingWeapon>(a, 5)) : &weapon(a, 5);
        w->isThrowable = c.kind == 1;
        // Without gravity the weapon's velocity comes from the throw alone.
        w->gameObject().addComponent<engine::Rigidbody>().setUseGravity(false);
        w->transform().setParent(&a.transform(), false);
        // The weapon is listed as an item as well as held, so the launch has two records to clear.
        a.itemList.emplace_back(w);
        a.throwAt({0, 0, 10});
        EXPECT_EQ(a.isThrowPending(), c.throws);
        if (!c.throws) {
            eng.destroy(&a.gameObject());
            eng.step(0.02);
            continue;
        }
        EXPECT_TRUE(playing(*a.getAnimator(), "Throw Stuff"));
        // This aims the opposite way while the first throw is pending. If it replaced or followed
        // the first, the weapon's z velocity would not end up positive.
        a.throwAt({0, 0, -10});  // ignored, not queued
        eng.runFor(0.4, 0.02);
        EXPECT_EQ(a.currentWeapon.get(), w);  // still in hand
        // The launch falls between 0.4 and 0.5 s after the call. By then the weapon has left the
        // hand, the item list and the fighter's transform.
        eng.runFor(0.1, 0.02);
        EXPECT_EQ(a.currentWeapon.get(), nullptr);
        EXPECT_TRUE(a.itemList.empty());
        EXPECT_EQ(w->transform().parent(), nullptr);
        EXPECT_GT(w->getComponent<engine::Rigidbody>()->velocity().z, 0);  // towards the first point
        eng.runFor(0.9, 0.02);
        EXPECT_TRUE(a.isThrowPending());
        eng.runFor(0.1, 0.02);
        EXPECT_FALSE(a.isThrowPending());  // 1.45 s after the throw
        eng.destroy(&a.gameObject());
        // The launch unparented the weapon, so destroying the fighter no longer takes it along.
        eng.destroy(&w->gameObject());
        eng.step(0.02);
    }
}

// A target counts as near between 11.9 and 12.1 units, and nearness switches to the aggressive
// lists. Holding a weapon picks the weapon list of each mood, and a ranged weapon gives 90
// whatever the mood.
TEST_F(MovementTest, IdleChoiceByWeaponAggressionAndRangedWeapon) {
    struct Case {
        const char* what;
        int kind;  // 0 none, 1 melee, 2 ranged
        bool targetNear;
        int idle;
    };
    const Case cases[] = {
        {"calm bare", 0, false, 3}, {"calm armed", 1, false, 4}, {"aggressive bare", 0, true, 5},
        {"aggressive armed", 1, true, 6}, {"ranged even when aggressive", 2, true, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& a = shippedFighter("a");
        auto& t = fighter("t", {0, 0, c.targetNear ? 11.9f : 12.1f});
        // Each list holds a single number, so the value of "Idle" tells exactly which list was
        // used.
        a.idleAnims = {3};
        a.idleWeaponAnims = {4};
        a.aggressiveAnims = {5};
        a.aggressiveWeaponAnims = {6};
        if (c.kind == 1) weapon(a, 5);
        if (c.kind == 2) weapon<game::RangedWeapon>(a, 5);
        a.setTarget(&t);
        EXPECT_TRUE(a.startIdle());
        EXPECT_EQ(a.getAnimator()->getInteger("Idle"), c.idle);
        EXPECT_EQ(a.getAnimator()->getBool("agressive"), c.targetNear);
        for (auto* f : {&a.gameObject(), &t.gameObject()}) eng.destroy(f);
        eng.step(0.02);
    }
}

// Uses lastFallCheckTime as the witness for each ray: it changes only when a new ray is cast, so
// both the spacing of rays and their absence can be checked.
TEST_F(MovementTest, FallRaysAtMostEveryQuarterSecondAndGroundGivesAGrace) {
    auto& a = fighter("a", {0, 40, 0});
    a.detectFallHeight = true;
    eng.runFor(0.3, 0.02);  // motion tracking ready
    auto& ground = eng.createObject("ground");
    ground.transform().setPosition({0, 0, 0});
    ground.addComponent<engine::BoxCollider>().size = {100, 1, 100};
    ground.setLayer(25);
    auto& otherLayer = eng.createObject("glass");
    // The fall runs from y = 40 to 35 and this slab's top is at 35.5, well within the ray's 5
    // units. If its layer counted, speedV would read 0 instead of staying below -2.
    otherLayer.transform().setPosition({0, 35, 0});
    otherLayer.addComponent<engine::BoxCollider>().size = {100, 1, 100};
    otherLayer.setLayer(9);  // not ground for the fall ray
    // Falling 5 units a second, far above the ground: nothing under the ray within 5.
    float y = 40;
    std::vector<float> checks;
    for (int i = 0; i < 50; ++i) {
        y -= 0.1f;
        a.transform().setPosition({0, y, 0});
        const float before = a.lastFallCheckTime;
        eng.step(0.02);
        if (a.lastFallCheckTime != before) checks.push_back(a.lastFallCheckTime);
        EXPECT_LT(a.speedV, -2);
    }
    // 50 steps make 1 s, and with a ray about every quarter second at least three must show up.
    // The assert also keeps the spacing loop from passing on an empty list.
    ASSERT_GE(checks.size(), 3u);
    for (std::size_t i = 1; i < checks.size(); ++i) EXPECT_GT(checks[i] - checks[i - 1], 0.25f - 1e-4f);
    // Near the ground the ray hits and the fall reads 0 for the next quarter second without another ray.
    a.transform().setPosition({0, 4, 0});
    y = 4;
    // The next ray may not be due yet, so up to 20 steps (0.4 s) are allowed. Even then y is about
    // 2, still above the ground's top at 0.5.
    for (int i = 0; i < 20 && a.lastGroundedTime == 0; ++i) {
        y -= 0.1f;
        a.transform().setPosition({0, y, 0});
        eng.step(0.02);
    }
    ASSERT_GT(a.lastGroundedTime, 0);
    const float grounded = a.lastGroundedTime, checked = a.lastFallCheckTime;
    // Ten steps are 0.2 s, inside the quarter-second grace. The body still drops 0.1 a step, so a
    // speed of 0 comes from the grace and not from standing still.
    for (int i = 0; i < 10; ++i) {
        a.transform().setPosition({0, y -= 0.1f, 0});
        eng.step(0.02);
        EXPECT_FLOAT_EQ(a.speedV, 0);
    }
    EXPECT_EQ(a.lastFallCheckTime, checked);
    EXPECT_EQ(a.lastGroundedTime, grounded);
}

TEST_F(MovementTest, TackleModeAfterMoreThanASecondOfRunning) {
    auto& a = fighter("a");
    a.setTackleAttackLevel(1);
    a.isRun = true;
    a.walk({1, 0, 0});
    EXPECT_FALSE(a.isTackleMode);
    for (int i = 0; i < 40; ++i) {
        eng.step(0.02);
        // Energy is refilled on each step so that the run cannot end through tiredness, which
        // would clear isRun and restart the count.
        a.setEnergy(50);
        a.walk({1, 0, 0});
    }
    EXPECT_FALSE(a.isTackleMode);  // 0.8 s
    for (int i = 0; i < 15; ++i) {
        eng.step(0.02);
        a.setEnergy(50);
        a.walk({1, 0, 0});
    }
    EXPECT_TRUE(a.isTackleMode);  // 1.1 s: the steps never renewed the start
    a.isRun = false;
    a.walk({1, 0, 0});
    EXPECT_FALSE(a.isTackleMode);
    // Running again after one walking step must not count the earlier 1.1 s.
    a.isRun = true;
    a.walk({1, 0, 0});
    EXPECT_FALSE(a.isTackleMode);  // a new run starts over
}

TEST_F(MovementTest, TouchingALooseItemPicksItUp) {
    auto& a = fighter("a");
    auto& apple = eng.createObject("Apple").addComponent<game::UnGroupedItem>();
    // The contact is built by hand with just the object touched, so no physics is needed. The item
    // is then found under its object's name.
    engine::Collision hit;
    hit.gameObject = &apple.gameObject();
    a.onCollisionEnter(hit);
    EXPECT_EQ(a.getItemByName("Apple"), &apple);
}

} // namespace
