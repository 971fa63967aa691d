// The counter-attack area a fighter releases at its feet, and breakable props.

#include "CombatFixture.h"

#include "combat/BreakableProp.h"
#include "combat/CounterAttackAOE.h"

#include "engine/world/LegacyAnimation.h"

namespace {

using namespace combattest;
using game::AttackComponent;

// Every test here starts with one attacker at the origin, whose animation event releases the area.
// Victims are placed within about 1 unit of it or well out of reach.
class CounterAreaTest : public CombatTest {
public:
    CounterAreaTest() {
        attacker = &fighter("attacker", {0, 0, 0}, 0);
        attacker->gameObject().addComponent<engine::AudioSource>();
        attacker->awake();  // takes its source
    }

    static void rage(AttackComponent& f, int move) {
        // The move number is written after the mode has started, so the number from the test is
        // the one that stands.
        f.startRageMode();
        f.rageMode = move;
    }
    // A strike leaves its victim stunned with exactly 1 energy. Checking both tells it from a
    // blocked hit, which costs energy without a stun.
    static bool struck(const AttackComponent& f) { return f.isStunned() && f.getEnergy() == 1; }

    // The area the attacker's animation event releases, and the fixed steps that follow.
    game::CounterAttackAOE* release() {
        attacker->counterAOE();
        // The area is found by object name, so an earlier one must be gone before the next release
        // or the search could return the old one.
        engine::GameObject* o = eng.find("CounterAttackAOE");
        return o ? o->getComponent<game::CounterAttackAOE>() : nullptr;
    }

    // Created in the constructor and owned by the engine's world, not by the fixture.
    AttackComponent* attacker = nullptr;
};

TEST_F(CounterAreaTest, StrikesWhoStandsInsideForAThirdOfASecondAndGoesAfterOne) {
    auto& inside = fighter("inside", {1, 0, 0}, 1);
    auto& blocker = fighter("blocker", {0, 0, 1}, 1);
    blocker.currentSubState = AttackComponent::BLOCK_SUBSTATE;
    auto& late = fighter("late", {40, 0, 0}, 1);
    game::CounterAttackAOE* area = release();
    ASSERT_TRUE(area);
    // The area destroys itself, so the raw pointer must not be used at the end. The Ref turns
    // false instead.
    engine::Ref<game::CounterAttackAOE> ref(area);
    EXPECT_EQ(area->attacker.get(), attacker);
    EXPECT_EQ(area->transform().position(), attacker->getBodyPoint(false));  // the foot point
    ASSERT_EQ(attacker->getAudioSource()->oneShotCount(), 1);
    EXPECT_EQ(attacker->getAudioSource()->oneShots().back().clip->name, "CounterRelease");
    eng.step(0.02);
    eng.step(0.02);
    EXPECT_TRUE(struck(inside));
    EXPECT_FALSE(blocker.isStunned());  // a blocker pays energy and life instead
    // The cost of blocking is checked as a range: more than 6 and at most 31 percent of energy,
    // and more than 1 and at most 8 percent of life.
    EXPECT_LT(blocker.getEnergy(), blocker.getMaxEnergy() * 0.94f);
    EXPECT_GE(blocker.getEnergy(), blocker.getMaxEnergy() * 0.69f);
    EXPECT_LT(blocker.getLife(), blocker.getMaxLife() * 0.99f);
    EXPECT_GE(blocker.getLife(), blocker.getMaxLife() * 0.92f);
    EXPECT_FALSE(attacker->isStunned());  // its own body is inside too
    eng.runFor(0.4, 0.02);
    EXPECT_FALSE(area->areaCollider->enabled());
    // The late fighter is moved well inside the area only after the collider is off. The object
    // itself still exists at that moment, so it is the collider's state that spares the fighter.
    late.getMyTransformForMoving().setPosition({1, 0, -1});
    eng.runFor(0.1, 0.02);
    EXPECT_FALSE(late.isStunned());
    EXPECT_TRUE(ref);
    eng.runFor(0.55, 0.02);
    EXPECT_FALSE(ref);
}

// The victim's move decides first. Move 4 counters whatever the attacker does. Move 3 is spared
// only against an attacker also in move 3, and move 5 only against one that is not. No rage and
// move 14 are both struck.
TEST_F(CounterAreaTest, RageMovesDecideWhoIsStruckWhoIsSparedAndWhoCounters) {
    enum Outcome { STRUCK, SPARED, COUNTERS };
    struct Case {
        int victimMove;  // 0: not in rage
        bool attackerMove3;
        Outcome outcome;
    };
    const Case cases[] = {
        {0, true, STRUCK},   {0, false, STRUCK},   {4, true, COUNTERS}, {4, false, COUNTERS},
        {3, true, SPARED},   {3, false, STRUCK},   {14, true, STRUCK},  {14, false, STRUCK},
        {5, true, STRUCK},   {5, false, SPARED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "victim move " << c.victimMove << ", attacker in move 3: " << c.attackerMove3);
        auto& v = fighter("victim", {1, 0, 0}, 1);
        if (c.victimMove) rage(v, c.victimMove);
        // The attacker is shared by all cases, so its rage and move number are cleared before the
        // case sets its own.
        attacker->endRageMode();
        attacker->rageMode = 0;
        if (c.attackerMove3) rage(*attacker, 3);
        game::CounterAttackAOE* area = release();
        ASSERT_TRUE(area);
        eng.step(0.02);
        eng.step(0.02);
        EXPECT_EQ(struck(v), c.outcome == STRUCK);
        // A countering victim is not struck: it starts its own CounterAttack1 and its rage ends.
        EXPECT_EQ(v.currentAttackName == "CounterAttack1", c.outcome == COUNTERS);
        if (c.outcome == COUNTERS) EXPECT_FALSE(v.isInRage());
        // The area outlives the two steps of a case, so it is removed by hand. Otherwise release()
        // could find it again in the next case.
        eng.destroy(&area->gameObject());
        eng.destroy(&v.gameObject());
        eng.step(0.02);
    }
}

// Calls the trigger handler directly, so the victim's distance of 30 does not matter. The last
// call strikes with the same body that was ignored at first, which shows that the missing attacker
// was the reason.
TEST_F(CounterAreaTest, OnlyAFightersOwnBodyCountsAndNothingWithoutAnAttacker) {
    auto& v = fighter("victim", {30, 0, 0}, 1);
    engine::GameObject& limb = eng.createObject("arm", &v.transform());
    auto& armCollider = limb.addComponent<engine::SphereCollider>();
    armCollider.isTrigger = true;
    engine::GameObject& o = eng.createObject("bare");
    auto& bare = o.addComponent<game::CounterAttackAOE>();
    bare.onTriggerEnter(*v.getBodyCollider());  // never initialised: no attacker
    EXPECT_FALSE(v.isStunned());
    bare.init(*attacker);
    bare.onTriggerEnter(armCollider);
    EXPECT_FALSE(v.isStunned());
    bare.onTriggerEnter(*v.getBodyCollider());
    EXPECT_TRUE(struck(v));
}

// Each sound list gets a single clip with its own name, so a played clip tells which list it came
// from. The fixed loot seed makes the item count repeat from run to run.
class BreakablePropTest : public CombatTest {
public:
    BreakablePropTest() {
        util->punchMetalSounds = {engine::AudioClip::named("Metal")};
        util->punchSounds = {engine::AudioClip::named("Punch")};
        util->kidFightSounds = {engine::AudioClip::named("Creak")};
        game::ZELUtil::seedLootRandom(11);
    }

    game::BreakableProp& prop(const std::string& name, glm::vec3 at = glm::vec3(0)) {
        engine::GameObject& o = eng.createObject(name);
        // Kept inactive until the components and fields are in place, so the prop wakes with its
        // collider, animation, mesh and settings already there.
        o.setActive(false);
        o.transform().setPosition(at);
        o.addComponent<engine::CapsuleCollider>().isTrigger = true;
        o.addComponent<engine::Rigidbody>();
        o.addComponent<engine::AudioSource>();
        o.addComponent<engine::Animation>().addClip("Hurt1", 0.5f);
        // The mesh sits on a child, so the prop has to look below itself to swap it.
        engine::GameObject& look = eng.createObject("mesh", &o.transform());
        look.addComponent<engine::SkinnedMeshRenderer>().setSharedMesh(engine::Mesh::named("Whole"));
        auto& p = o.addComponent<game::BreakableProp>();
        p.enemyType = 1;
        p.brokenMesh = engine::Mesh::named("Broken");
        // A chance of 1 makes the fight sound certain, so the tests can expect an exact count.
        p.fightSoundChance = 1;
        o.setActive(true);
        return p;
    }
};

// A prop carries the limb tag that lets players' blows count, but it never looks for an opponent
// of its own.
TEST_F(BreakablePropTest, APropIsAFighterThatFightersMayBeat) {
    auto& p = prop("crate");
    EXPECT_TRUE(p.givesItemWhenDie);
    EXPECT_EQ(p.legacyAnimation.get(), p.getComponent<engine::Animation>());
    EXPECT_EQ(p.opponentLimbTag, "playerLimb");
    EXPECT_EQ(p.getDropLevel(), 10);
    EXPECT_EQ(p.findOpponent(), nullptr);
}

TEST_F(BreakablePropTest, AHurtPropPlaysHurt1AndItsFightSound) {
    auto& p = prop("crate");
    p.setMaxLife(100);
    p.setLife(100);
    auto& hitter = fighter("hitter", {0, 0, 2});
    hitter.setStrength(10);
    p.receiveHit(hitter, nullptr, false);
    // Strength 10 takes exactly 10 from a life of 100, and the prop survives, so this is the plain
    // hurt reaction without breaking.
    EXPECT_FLOAT_EQ(p.getLife(), 90);
    EXPECT_TRUE(p.legacyAnimation->isPlaying("Hurt1"));
    ASSERT_EQ(p.getAudioSource()->oneShotCount(), 1);
    EXPECT_EQ(p.getAudioSource()->oneShots().back().clip->name, "Creak");
}

// Breaking swaps the mesh and turns the collider off at once. Gravity comes on after
// deathSinkDelay, and within 3 s more the object is gone.
TEST_F(BreakablePropTest, BreakingFreezesOnlyZShowsTheBrokenMeshThenDiesAndSinks) {
    auto& p = prop("crate", {1, 0, 1});
    engine::Ref<game::BreakableProp> ref(&p);
    auto* renderer = p.getComponentInChildren<engine::SkinnedMeshRenderer>();
    p.kill();
    EXPECT_TRUE(p.isDead);
    // Compared for equality, so any other frozen axis would fail the check too.
    EXPECT_EQ(p.getComponent<engine::Rigidbody>()->constraints(), game::BreakableProp::FREEZE_POSITION_Z);
    EXPECT_EQ(renderer->sharedMesh()->name, "Broken");
    EXPECT_TRUE(p.legacyAnimation->isPlaying("Hurt1"));
    EXPECT_EQ(p.getAudioSource()->oneShotCount(), 1);  // the hurt's fight sound
    EXPECT_FALSE(p.getBodyCollider()->enabled());
    eng.runFor(p.deathSinkDelay + 0.1, 0.05);
    EXPECT_TRUE(p.getComponent<engine::Rigidbody>()->useGravity());
    eng.runFor(3.0, 0.05);
    EXPECT_FALSE(ref);
}

// At one in ten, 300 props should leave about 30 items. The limits of 16 to 49 are wide enough for
// chance but still catch a rate that is far off.
TEST_F(BreakablePropTest, AboutOneBrokenPropInTenLeavesAnItem) {
    int left = 0;
    for (int i = 0; i < 300; ++i) {
        auto& p = prop("crate" + std::to_string(i), {float(i), 0, 0});
        p.kill();
    }
    // Adds a bool per item, so only those marked for the player are counted.
    for (auto* item : eng.findObjectsOfType<game::VorlikItem>()) left += item->isForPlayerOnly;
    EXPECT_GT(left, 15);
    EXPECT_LT(left, 50);
}

TEST_F(BreakablePropTest, HitsOnAnyPropsShareOneMetalPunchEveryTenthOfASecond) {
    auto& a = prop("a");
    auto& b = prop("b", {3, 0, 0});
    // Moves the clock past the tenth of a second first, so the first call is free to sound.
    eng.step(0.2);
    a.playHitSound();
    b.playHitSound();
    // The second prop is silent because the time of the last punch is shared by all props, not
    // kept by each one.
    const int shots = a.getAudioSource()->oneShotCount() + b.getAudioSource()->oneShotCount();
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(a.getAudioSource()->oneShots().back().clip->name, "Metal");
    // 0.15 s is more than the shared gap, so the other prop may now sound. Its total of 1 also
    // confirms that its first call made no sound.
    eng.step(0.15);
    b.playHitSound();
    EXPECT_EQ(b.getAudioSource()->oneShotCount(), 1);
}

// Asks for a turn and offers an item, then lets 0.5 s pass so that a delayed reaction would show
// as well.
TEST_F(BreakablePropTest, APropNeverTurnsIdlesOrPicksUpAnything) {
    auto& p = prop("crate");
    const glm::quat facing = p.transform().rotation();
    p.faceTowards({10, 0, 0});
    auto& apple = eng.createObject("Apple").addComponent<game::UnGroupedItem>();
    p.touchItem(apple.gameObject());
    eng.runFor(0.5, 0.02);
    EXPECT_EQ(p.transform().rotation(), facing);  // no per-frame step turns it
    EXPECT_TRUE(p.itemList.empty());
    EXPECT_FALSE(apple.owner);
}

} // namespace

namespace {

using BreakablePropTemplateTest = combattest::CombatTest;

// A prop as scenes place it: beaten from its template until it breaks, then gone.
TEST_F(BreakablePropTemplateTest, APlacedPropIsBeatenUntilItBreaksAndGoes) {
    // Built from its template instead of by hand, so the life of 30 and both meshes come from
    // content.
    auto* p = game::ZELUtil::instantiate<game::BreakableProp>("TrashCan");
    ASSERT_TRUE(p);
    engine::Ref<game::BreakableProp> ref(p);
    EXPECT_FLOAT_EQ(p->getLife(), 30);
    auto* can = p->getComponentInChildren<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(can);
    auto& hitter = fighter("hitter", {0, 0, 2});
    hitter.setStrength(12);
    // Two hits of 12 bring 30 down to 6, so the can is hurt but keeps its whole mesh. The third
    // hit exceeds what is left, breaks it and credits the hitter with a beat-down.
    p->receiveHit(hitter, nullptr, false);
    p->receiveHit(hitter, nullptr, false);
    EXPECT_FALSE(p->isDead);
    EXPECT_EQ(can->sharedMesh()->name, "TrashCan");
    EXPECT_TRUE(p->legacyAnimation->isPlaying("Hurt1"));
    p->receiveHit(hitter, nullptr, false);
    EXPECT_TRUE(p->isDead);
    EXPECT_EQ(can->sharedMesh()->name, "TrashCanBroken");
    EXPECT_EQ(hitter.getBeatDowns(), 1);
    eng.runFor(p->deathSinkDelay + 3.1, 0.05);
    EXPECT_FALSE(ref);
}

} // namespace
