// Fighters on the shipped controller: the combo count, the attack-state report and the sub-states through the
// controller's transitions; rage effects per code with their particle objects and countdowns.

#include "CombatFixture.h"

#include "combat/NerdRageManager.h"
#include "combat/RageParticles.h"
#include "combat/StateBehaviours.h"
#include "actors/NetworkedNPC.h"

#include "engine/Log.h"
#include "engine/world/AnimatorController.h"

#include "engine/world/Camera.h"
#include "engine/world/Geometry.h"

namespace combattest {
namespace {

using game::AttackComponent;
using game::PlayerAttackComponent;

// A fighter that counts what the animator's actions and the effect's end ask of it.
class CountingFighter : public AttackComponent {
public:
    // Plain totals and a list in call order, so a test can tell an action that ran twice from one
    // that ran once, and an effect that ended once from one reported again.
    int hitSounds = 0, fightSounds = 0;
    std::vector<int> endedEffects;
    // Empty by default, which makes the fighter an ordinary one. A test that assigns a number
    // turns it into an NPC: with 9 set, the stun announced on it names its target as the text "9"
    // and carries the NPC flag.
    std::optional<std::int32_t> npcId;
    void playHitSound() override { ++hitSounds; }
    void playFightSound() override { ++fightSounds; }
    void onRageEffectEnded(int effect) override { endedEffects.push_back(effect); }
    std::optional<std::int32_t> networkNpcId() const override { return npcId; }
};

// Base for both groups of tests here. The controller is loaded once per test and shared by the
// fighters stateFighter builds, while each fighter gets its own Animator and therefore its own
// parameters and states.
class StatesAndRageTest : public CombatTest {
public:
    // EXPECT is used because a fatal gtest assertion cannot return out of a constructor. A failed
    // load therefore lets the test body go on with an empty controller, and the loader's error
    // text in the report is the thing to read first.
    StatesAndRageTest() {
        std::string error;
        shipped = engine::AnimatorController::load("Fighter", error);
        EXPECT_TRUE(shipped) << error;
    }

    // A fighter on the shipped controller, registered on its states.
    template <class F = CountingFighter>
    F& stateFighter(const std::string& name, std::shared_ptr<const engine::RuntimeAnimatorController> c = nullptr) {
        engine::GameObject& o = eng.createObject(name);
        auto& body = o.addComponent<engine::CapsuleCollider>();
        // The capsule reaches from y 0 to y 2. The rage effect test relies on this: an effect sits
        // at centre 1 plus half height 1 plus 1, so at y 3. Changing the body here moves that
        // expected height.
        body.isTrigger = true;
        body.center = {0, 1, 0};
        body.height = 2;
        o.addComponent<engine::AudioSource>();
        // Without a controller of its own the fighter gets the shipped one. Tests that need a
        // particular behaviour list pass a small controller built from JSON.
        o.addComponent<engine::Animator>().setController(c ? c : shipped);
        F& f = o.addComponent<F>();
        o.addComponent<game::RegisterState>();
        return f;
    }

    // Read from the animator's integer and not from a field of the fighter, because the state
    // behaviours keep the combo count as a controller parameter. The combo-over flag below is a
    // parameter too.
    static int counter(AttackComponent& f) { return f.getAnimator()->getInteger(game::EndComboStateBehavior::COMBO_COUNTER); }
    static bool comboOver(AttackComponent& f) { return f.getAnimator()->getBool(AttackComponent::COMBO_OVER); }
    // The fixed step of 0.02 makes the short waits countable: run(0.04) is two steps and run(0.06)
    // three. The checks made in the middle of a transition depend on that.
    void run(double seconds) { eng.runFor(seconds, 0.02); }

    std::shared_ptr<const engine::AnimatorController> shipped;
};

TEST_F(StatesAndRageTest, ComboCountsOverlappingAttackStatesAndEndsWithTheLast) {
    auto& f = stateFighter("Kid");
    engine::Animator& a = *f.getAnimator();
    // Lets the animator settle in its default state, so that the trigger below starts from idle.
    run(0.1);
    a.setTrigger("Attack1");
    run(0.2);
    EXPECT_EQ(counter(f), 1);
    EXPECT_FALSE(comboOver(f));
    // Both taps are set before the second attack, so they are pending together. One is used up on
    // the way into the next blow, the other has to stay set until the whole combo ends.
    a.setTrigger(PlayerAttackComponent::BTN_A_TAP);
    a.setTrigger(PlayerAttackComponent::BTN_D_TAP);
    a.setTrigger("Attack2");
    run(0.04);  // passing from the first attack into the second: both count
    EXPECT_TRUE(a.isInTransition(0));
    EXPECT_EQ(counter(f), 2);
    run(0.2);   // the first is left
    EXPECT_EQ(counter(f), 1);
    EXPECT_FALSE(comboOver(f));
    EXPECT_TRUE(a.isTriggerSet(PlayerAttackComponent::BTN_D_TAP));  // A's tap went into the combo's next blow
    // Long enough for the second attack to play out. Its exit takes the count from 1 to 0, and
    // reaching 0 is what sets the combo-over flag and clears the taps still pending.
    run(1.0);   // the second ends into idle
    EXPECT_EQ(counter(f), 0);
    EXPECT_TRUE(comboOver(f));
    for (int tap : {PlayerAttackComponent::BTN_A_TAP, PlayerAttackComponent::BTN_D_TAP}) EXPECT_FALSE(a.isTriggerSet(tap));

    // An exit without its entry goes below 0 and still ends the combo; the next entry writes 0.
    a.setTrigger("Attack3");
    run(0.06);
    // Overwriting the count while Attack3 is playing imitates an exit whose entry was not counted.
    // The exit then takes 0 to -1, which still counts as an ended combo, and the entry into
    // Attack1 takes -1 back to 0 and lowers the combo-over flag.
    a.setInteger(game::EndComboStateBehavior::COMBO_COUNTER, 0);
    a.setTrigger(PlayerAttackComponent::BTN_B_TAP);
    run(1.0);
    EXPECT_EQ(counter(f), -1);
    EXPECT_TRUE(comboOver(f));
    EXPECT_FALSE(a.isTriggerSet(PlayerAttackComponent::BTN_B_TAP));
    a.setTrigger("Attack1");
    run(0.06);
    EXPECT_EQ(counter(f), 0);
    EXPECT_FALSE(comboOver(f));
}

TEST_F(StatesAndRageTest, TheShippedFighterControllerBuildsEveryBehaviourBeforeAnyNpcExists) {
    // The local player's body comes up at start, before anything asks for an NPC or another player.
    engine::LogCapture log;
    // The absolute path makes the load independent of the working directory. The cache has to be
    // emptied after the change, because the fixture's constructor has already loaded a controller
    // under the same name.
    engine::AnimatorController::contentFolder() = std::string(MARROWBY_SOURCE_DIR) + "/content/animators";
    engine::AnimatorController::clearCache();
    std::string error;
    auto shipped = engine::AnimatorController::load("Fighter", error);
    // Restored before the ASSERT, since a failed ASSERT leaves the test at once and the changed
    // folder is static state that later tests would inherit.
    engine::AnimatorController::contentFolder() = "content/animators";
    ASSERT_TRUE(shipped) << error;
    // The object has an Animator and no fighter at all, so the behaviours have to come into being
    // from the controller alone. The log capture, opened before the load, would show a type name
    // the registry does not know.
    auto& animator = eng.createObject("Body").addComponent<engine::Animator>();
    animator.setController(shipped);
    eng.step(0.02);
    EXPECT_FALSE(animator.getBehaviours<game::NetworkSyncAnimStateBehaviorNPC>().empty());
    EXPECT_FALSE(animator.getBehaviours<game::SubStateDetectionBehavior>().empty());
    EXPECT_FALSE(log.contains("unknown state behaviour"));
    // Drops the controller read from the source folder, so that the next load by name reads its
    // file again.
    engine::AnimatorController::clearCache();
}

TEST_F(StatesAndRageTest, AttackStateReportsOnlyForTheRegisteredLocalPlayer) {
    engine::GameObject& o = eng.createObject("Player");
    auto& body = o.addComponent<engine::CapsuleCollider>();
    body.isTrigger = true;
    o.addComponent<engine::Animator>().setController(shipped);
    auto& p = o.addComponent<PlayerAttackComponent>();
    auto& hub = o.addComponent<RecordingHub>();
    // The hub is switched off as a component and still records: the checks below read what it
    // collected in sent.
    hub.setEnabled(false);
    hub.playerName = "alice";
    // Set before the first run, so the player is already known as the local one when the states
    // register. The second fighter plays the same attacks and has to stay without a registered
    // player.
    game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(&p);
    p.nickName = "alice";
    auto& npc = stateFighter("Thug");
    run(0.1);
    // One reporter for the whole attack machine, registered on the player only.
    auto reporters = p.getAnimator()->getBehaviours<game::AttackAnimStateBehavior>();
    ASSERT_EQ(reporters.size(), 1u);
    EXPECT_EQ(reporters[0]->player.get(), &p);
    for (const auto& r : npc.getAnimator()->getBehaviours<game::AttackAnimStateBehavior>()) EXPECT_EQ(r->player.get(), nullptr);

    game::NetworkCore::isLoggedIn = true;
    // Counts one kind of message only, so other traffic on the same hub does not disturb the
    // totals. The comparison yields a bool, which adds 0 or 1.
    auto attackStates = [&] {
        int n = 0;
        for (const gs::Object& m : hub.sent) n += m.getShort("a") == game::NetworkCore::ACTION_ANIM_STATE;
        return n;
    };
    // With attacking switched off the state is still entered, but the entry must neither send a
    // report nor take energy. The energy is remembered here as the base for both this check and
    // the later one.
    p.isCanAttack = false;
    const float energy = p.getEnergy();
    p.getAnimator()->setTrigger("Attack1");
    npc.getAnimator()->setTrigger("Attack1");
    run(0.06);
    EXPECT_EQ(attackStates(), 0);
    EXPECT_FLOAT_EQ(p.getEnergy(), energy);
    // Lets the first attack end on both fighters, so that the next trigger begins a new entry.
    run(1.0);

    p.isCanAttack = true;
    p.getAnimator()->setTrigger("Attack2");
    npc.getAnimator()->setTrigger("Attack2");
    run(0.06);
    ASSERT_EQ(attackStates(), 1);  // the NPC's attack reports nothing
    // This reference points into the hub's list, so it is read before another attack adds to that
    // list. After Attack3 the test fetches the last message afresh.
    const gs::Object& m = hub.sent.back();
    // The hash is taken over the full path: layer, state machine and state. The bare name
    // "Attack2" would give a different number.
    EXPECT_EQ(m.getInt("h"), engine::animatorHash("Base Layer.Attacks.Attack2"));
    EXPECT_EQ(*m.getText("playerName"), "alice");
    EXPECT_FLOAT_EQ(p.getEnergy(), energy - 2.5f);  // the bare-handed swing
    run(1.0);
    p.getAnimator()->setTrigger("Attack3");
    run(0.06);
    EXPECT_EQ(attackStates(), 2);
    EXPECT_EQ(hub.sent.back().getInt("h"), engine::animatorHash("Base Layer.Attacks.Attack3"));
}

TEST_F(StatesAndRageTest, OnlyTheFirstOfSeparateReportersIsRegistered) {
    std::string error;
    auto c = engine::AnimatorController::fromJson(nlohmann::json::parse(R"({
      "name": "Two", "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
        {"name": "Idle"},
        {"name": "A", "behaviours": [{"type": "AttackAnimStateBehavior"}]},
        {"name": "B", "behaviours": [{"type": "AttackAnimStateBehavior"}]}]}]})"), error);
    ASSERT_TRUE(c) << error;
    engine::GameObject& o = eng.createObject("Player");
    o.addComponent<engine::Animator>().setController(c);
    // The object carries no RegisterState, so reporting an attack must not depend on that
    // component.
    auto& p = o.addComponent<PlayerAttackComponent>();
    auto& hub = o.addComponent<RecordingHub>();
    hub.setEnabled(false);
    p.isCanAttack = true;
    game::NetworkCore::isLoggedIn = true;
    run(0.05);
    // B goes first on purpose. The player may attack and is logged in, so silence here can only
    // come from B's reporter having no player. Entering A next shows that the same set-up does
    // send once the first reporter is reached.
    enter(p, "B");
    EXPECT_TRUE(hub.sent.empty());
    enter(p, "A");
    ASSERT_EQ(hub.sent.size(), 1u);
    EXPECT_EQ(hub.sent[0].getShort("a"), game::NetworkCore::ACTION_ANIM_STATE);
}

TEST_F(StatesAndRageTest, SubStatesFollowTheStatesEnteredAndStayWhenLeft) {
    auto& f = stateFighter("Kid");
    run(0.05);
    // One row per state: the sub-state number it reports, then the answer expected from each
    // query. All six queries are checked for each row, so a number that answers to one query too
    // many is caught as well.
    struct Case {
        const char* state;
        int id;
        bool blocking, attacking, inRage, rolling, countering, hurt;
    };
    // The rows run on the same fighter, so each must also undo the one before: Idle after Block
    // has to clear blocking. Nerd Rage answers to both attacking and rage, while Death1 reports 8
    // without answering to any of the six.
    const Case cases[] = {
        {"Block", 2, true, false, false, false, false, false},
        {"Idle", 1, false, false, false, false, false, false},
        {"Attack1", 3, false, true, false, false, false, false},
        {"Roll", 11, false, false, false, true, false, false},
        {"CounterAttack1", 10, false, false, false, false, true, false},
        {"Hurt2", 7, false, false, false, false, false, true},
        {"Death1", 8, false, false, false, false, false, false},
        {"Nerd Rage", 12, false, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        enter(f, c.state);
        EXPECT_EQ(f.currentSubState, c.id);
        EXPECT_EQ(f.isBlocking(), c.blocking);
        EXPECT_EQ(f.isAttacking(), c.attacking);
        EXPECT_EQ(f.isInRage(), c.inRage);
        EXPECT_EQ(f.isRolling(), c.rolling);
        EXPECT_EQ(f.isCountering(), c.countering);
        EXPECT_EQ(f.isDeadOrHurt(), c.hurt);
    }
    // Leaving a state reports nothing: the block stays until another reporting state is entered.
    enter(f, "Block");
    // FireGun reports no sub-state, so the number stays at Block's 2 while it plays. Once it has
    // run out, the animator is back in Idle, which reports 1.
    enter(f, "FireGun");
    EXPECT_EQ(f.currentSubState, 2);
    EXPECT_TRUE(f.isBlocking());
    run(1.5);
    EXPECT_EQ(f.currentSubState, 1);

    // A fighter without RegisterState never reports.
    engine::GameObject& o = eng.createObject("Bare");
    o.addComponent<engine::Animator>().setController(shipped);
    auto& bare = o.addComponent<AttackComponent>();
    // Expecting 0, the untouched starting value, shows that the state was entered without anyone
    // being told. Idle would have left 1 and Block 2.
    run(0.05);
    enter(bare, "Block");
    EXPECT_EQ(bare.currentSubState, 0);
}

// The counter moves' hand set (4) carries a counter on into a second burst, still countering; below it
// the counter ends after the first.
TEST_F(StatesAndRageTest, TheFourthHandSetCountersWithASecondBurst) {
    // Each round uses a new fighter with its own name, so no hand set or running counter carries
    // over from the round before.
    for (int set : {2, 3, 4}) {
        SCOPED_TRACE(set);
        auto& f = stateFighter("Kid" + std::to_string(set));
        run(0.05);
        f.getAnimator()->setInteger("handAtk", set);
        f.counterAttack();
        // The checks fall at 0.4, 1.1 and 2.1 seconds. At 0.4 the first burst plays for each set,
        // at 1.1 only set 4 is still countering, now in its second burst, and at 2.1 that has
        // ended too.
        run(0.4);
        EXPECT_TRUE(playing(*f.getAnimator(), "CounterAttack1"));
        run(0.7);
        EXPECT_EQ(playing(*f.getAnimator(), "CounterAttack2"), set == 4);
        EXPECT_EQ(f.isCountering(), set == 4);
        run(1.0);
        EXPECT_FALSE(f.isCountering());
    }
}

TEST_F(StatesAndRageTest, GenericActionsRunInOrderAndRageParticlesEndRageModeEachAfterItsTime) {
    std::string error;
    auto c = engine::AnimatorController::fromJson(nlohmann::json::parse(R"({
      "name": "Actions", "parameters": [{"name": "rageMode", "type": "bool"}, {"name": "rageMove", "type": "int"}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
        {"name": "Idle"},
        {"name": "Sounds", "behaviours": [{"type": "GenericStateBehavior", "fields": {"actions": [4, 4, 5, 0, 9, -1, 8]}}]},
        {"name": "Nothing", "behaviours": [{"type": "GenericStateBehavior", "fields": {"actions": [0, 9]}}]},
        {"name": "Rage", "behaviours": [{"type": "GenericStateBehavior", "fields": {"actions": [1]}}]}]}]})"), error);
    ASSERT_TRUE(c) << error;
    auto& f = stateFighter("Kid", c);
    run(0.05);
    enter(f, "Sounds");
    // The list 4, 4, 5, 0, 9, -1, 8 plays the hit sound for each 4 and the fight sound for the 5.
    // The other codes leave both totals alone, and the negative one must not stop the rest.
    EXPECT_EQ(f.hitSounds, 2);
    EXPECT_EQ(f.fightSounds, 1);
    enter(f, "Nothing");
    EXPECT_EQ(f.hitSounds, 2);
    EXPECT_EQ(f.fightSounds, 1);

    auto particles = [&] { return eng.findObjectsOfType<game::RageParticles>(); };
    // Given a value other than 0 so that its reset is visible when the first particles end.
    f.getAnimator()->setInteger("rageMove", 4);
    enter(f, "Rage");
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_TRUE(f.getAnimator()->getBool("rageMode"));
    EXPECT_EQ(particles()[0]->transform().parent(), &f.transform());
    EXPECT_NEAR(particles()[0]->transform().position().y, 0.5f, 1e-4f);  // at the feet
    // The first particles are about 2 seconds old when the second ones start. After 2.6 more they
    // are past 4.6 and gone, with the second at 2.6 and still there; another 2 seconds bring those
    // to 4.6 as well. Passing through Idle is what makes the second entry into Rage a new one.
    run(2.0);
    enter(f, "Idle");
    enter(f, "Rage");
    EXPECT_EQ(particles().size(), 2u);
    run(2.6);  // the first ends: rage mode off, though the second still runs
    EXPECT_EQ(particles().size(), 1u);
    EXPECT_FALSE(f.getAnimator()->getBool("rageMode"));
    EXPECT_EQ(f.getAnimator()->getInteger("rageMove"), 0);
    run(2.0);
    EXPECT_TRUE(particles().empty());
}

TEST_F(StatesAndRageTest, RegisterStateRegistersFreshBehavioursAfterARebuildAndKeepsTheCacheOtherwise) {
    auto& f = stateFighter("Kid");
    auto& reg = *f.getComponent<game::RegisterState>();
    run(0.05);
    // A copy, because the list is replaced when the animator rebuilds. Its entries are used for
    // comparison only and must not be followed afterwards, as the behaviours they stood for may be
    // gone.
    const auto first = reg.subStateBehaviours;
    ASSERT_FALSE(first.empty());
    f.gameObject().setActive(false);
    f.gameObject().setActive(true);
    ASSERT_FALSE(reg.subStateBehaviours.empty());
    EXPECT_NE(reg.subStateBehaviours.front(), first.front());  // the animator rebuilt its behaviours
    // New entries in the list are not enough: the state has to report to this fighter again, which
    // only works if the fresh behaviours were given their owner.
    enter(f, "Block");
    EXPECT_EQ(f.currentSubState, 2);

    // With the state kept, switching the object off and on rebuilds nothing. The list must then be
    // the very same one and go on reporting.
    f.getAnimator()->keepAnimatorStateOnDisable = true;
    const auto kept = reg.subStateBehaviours;
    f.gameObject().setActive(false);
    f.gameObject().setActive(true);
    EXPECT_EQ(reg.subStateBehaviours, kept);
    enter(f, "Idle");
    EXPECT_EQ(f.currentSubState, 1);
}

// ---- rage effects

class RageEffectTest : public StatesAndRageTest {
public:
    // The base constructor has run by now. The short run at the end lets the player's components
    // start before a test applies an effect.
    RageEffectTest() {
        player = &localPlayer();
        player->nickName = "alice";
        hub = &player->gameObject().addComponent<RecordingHub>();
        hub->setEnabled(false);
        run(0.05);
    }
    // Finds active effects only. The test that disables one passes true to the search, to see
    // inactive ones as well.
    std::vector<game::RageEffectParticles*> effects() { return eng.findObjectsOfType<game::RageEffectParticles>(); }
    // Returns copies, so a test can hold on to its list while the hub goes on recording.
    std::vector<gs::Object> rageAnnouncements() const {
        std::vector<gs::Object> out;
        for (const gs::Object& m : hub->sent)
            if (m.getShort("a") == game::NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT) out.push_back(m);
        return out;
    }
    PlayerAttackComponent* player = nullptr;
    RecordingHub* hub = nullptr;
};

TEST_F(RageEffectTest, EachCodeActsOnTheFighterItLandsOn) {
    auto& kid = stateFighter("Kid");
    auto& npc = stateFighter("Thug");
    // Makes this fighter an NPC for the codes that treat the two kinds differently. The calls on
    // it pass true as the last argument to match.
    npc.npcId = 7;
    run(0.05);

    // 8: the weapon goes to the bag and the player publishes its equipment again.
    game::Weapon& w = weapon(kid, 5);
    w.transform().setParent(&kid.transform());
    // The arguments are the sender, the fighter it lands on, the code, the particle template, the
    // seconds, the multiplier and whether the target is an NPC.
    kid.applyRageEffect(player, kid, 8, "RageEffectParticles_Empty", 3, 1, false);
    EXPECT_EQ(kid.currentWeapon.get(), nullptr);
    EXPECT_EQ(engine::Engine::current().layers().layerToName(w.gameObject().layer()), "hidden");  // in the bag

    // 13: only movement for a fighter, a stun as well for an NPC.
    kid.applyRageEffect(player, kid, 13, "RageEffectParticles_Empty", 2, 1, false);
    EXPECT_TRUE(kid.isMoveStunned());
    EXPECT_FALSE(kid.isStunned());
    npc.applyRageEffect(player, npc, 13, "RageEffectParticles_Empty", 2, 1, true);
    EXPECT_TRUE(npc.isMoveStunned());
    EXPECT_TRUE(npc.isStunned());

    // 14: the stun flags end, without a ball as well.
    npc.applyRageEffect(player, npc, 14, "RageEffectParticles_Empty", 2, 1, true);
    EXPECT_FALSE(npc.isMoveStunned());
    EXPECT_FALSE(npc.isStunned());

    // 10: the heal option only for the local player's own effect, and off after the time.
    kid.applyRageEffect(player, kid, 10, "RageEffectParticles_Empty", 2, 1, false);
    EXPECT_FALSE(player->isExtraOptionEnabled());
    player->applyRageEffect(player, *player, 10, "RageEffectParticles_Empty", 2, 1, false);
    EXPECT_TRUE(player->isExtraOptionEnabled());
    EXPECT_EQ(player->rageEffect, 10);
    game::NetworkCore::isLoggedIn = true;
    EXPECT_TRUE(player->healPlayer("bob"));
    EXPECT_FALSE(player->healPlayer("bob"));  // the option is used up
    int heals = 0;
    // The action is tested first, so the name is dereferenced only on heal messages. Others need
    // not carry one.
    for (const gs::Object& m : hub->sent) heals += m.getShort("a") == game::NetworkCore::ACTION_HEAL && *m.getText("playerName") == "bob";
    EXPECT_EQ(heals, 1);
    // The heal above has used the option up, so it is switched on by hand. Otherwise the check
    // after 2.2 seconds would pass without the effect's 2 second end having done anything.
    player->setExtraOptionEnabled(true);
    run(2.2);
    EXPECT_FALSE(player->isExtraOptionEnabled());

    // 11 through the stunner template: a stun for the multiplier's seconds, unless in rage with rage mode 3.
    kid.endStun();
    kid.applyRageEffect(player, kid, 11, "RageEffectParticles_K_Stunner", 2, 1.5f, false);
    EXPECT_TRUE(kid.isStunned());
    kid.endStun();
    // Both halves of the exception are set: the animator's rage flag and the fighter's own rage
    // mode. The earlier stun was ended first, so a stun seen below could only be a new one.
    kid.getAnimator()->setBool("rageMode", true);
    kid.rageMode = 3;
    kid.applyRageEffect(player, kid, 11, "RageEffectParticles_K_Stunner", 2, 1.5f, false);
    EXPECT_FALSE(kid.isStunned());

    // 15: the duel manager is told; nothing else happens.
    auto& manager = eng.createObject("NerdRageManager").addComponent<game::NerdRageManager>();
    (void)manager;
    kid.applyRageEffect(player, kid, 15, "RageEffectParticles_Empty", 2, 1, false);
    EXPECT_EQ(kid.rageEffect, 15);
}

TEST_F(RageEffectTest, EffectSitsOverTheHeadCountsDownAndTheFirstOfTwoToEndClearsTheCode) {
    auto& kid = stateFighter("Kid");
    run(0.05);
    kid.applyRageEffect(player, kid, 7, "RageEffectParticles_Empty", 5, 2, false);
    ASSERT_EQ(effects().size(), 1u);
    // The reference is valid only while the effect lives. It runs for 5 seconds, so nothing may
    // use it after the two runs of 4.9 and 0.2 below.
    game::RageEffectParticles& e = *effects()[0];
    EXPECT_EQ(kid.currRageEffectParticles.get(), &e);
    EXPECT_EQ(e.owner.get(), &kid);
    EXPECT_EQ(e.fromWho.get(), player);
    EXPECT_EQ(e.transform().parent(), &kid.transform());
    EXPECT_NEAR(e.transform().position().y, 3.0f, 1e-4f);  // centre 1 + half height 1 + 1
    EXPECT_FLOAT_EQ(kid.effectMultiplier, 2);
    const auto* ps = e.getComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->main.startColor, e.particlesColor);
    run(4.9);
    EXPECT_EQ(kid.rageEffect, 7);
    run(0.2);
    EXPECT_EQ(kid.rageEffect, 0);
    EXPECT_TRUE(effects().empty());

    // Two effects: the second replaces the current one; the first to end clears the code.
    kid.applyRageEffect(player, kid, 7, "RageEffectParticles_Empty", 1, 1, false);
    kid.applyRageEffect(player, kid, 12, "RageEffectParticles_Empty", 3, 1, false);
    EXPECT_EQ(effects().size(), 2u);
    EXPECT_EQ(kid.rageEffect, 12);
    // The first effect ends after 1 second and sets the code to 0, although the code by then is
    // the second effect's 12 and that one still has about 1.9 seconds left.
    run(1.1);
    EXPECT_EQ(kid.rageEffect, 0);
    EXPECT_EQ(effects().size(), 1u);

    // Destroying or disabling an effect clears the code too.
    kid.rageEffect = 12;
    eng.destroy(&effects()[0]->gameObject());
    run(0.02);
    EXPECT_EQ(kid.rageEffect, 0);
    kid.applyRageEffect(player, kid, 5, "RageEffectParticles_Empty", 3, 1, false);
    // Disabling takes effect at once: the code is read as 0 before any further step. The object
    // itself goes with the next step.
    effects()[0]->gameObject().setActive(false);
    EXPECT_EQ(kid.rageEffect, 0);
    run(0.02);
    EXPECT_TRUE(eng.findObjectsOfType<game::RageEffectParticles>(true).empty());
}

TEST_F(RageEffectTest, PeerParticleNamesBuildOnlyEffectTemplates) {
    auto& kid = stateFighter("Kid");
    run(0.05);
    // None of these names is a plain effect template name: some lack the prefix, one has nothing
    // after it and one continues with a path. Each falls back to the empty template, and the code
    // still takes effect.
    for (const char* name : {"Crate", "../misc/Crate", "RageEffectParticles_", "RageEffectParticles_../Crate", "fx"}) {
        SCOPED_TRACE(name);
        kid.applyRageEffect(player, kid, 5, name, 1, 1, false);
        EXPECT_EQ(eng.find("Crate"), nullptr);
        ASSERT_NE(kid.currRageEffectParticles.get(), nullptr);
        EXPECT_EQ(kid.currRageEffectParticles->gameObject().name(), "RageEffectParticles_Empty");
        EXPECT_EQ(kid.rageEffect, 5);
    }
    kid.applyRageEffect(player, kid, 5, "RageEffectParticles_Missing", 1, 1, false);  // no such template
    EXPECT_EQ(kid.rageEffect, 5);
}

TEST_F(RageEffectTest, BallCarriesTheFighterUntilCleansedAndTheEndIsWatched) {
    auto& kid = stateFighter("Kid");
    run(0.05);
    kid.applyRageEffect(player, kid, 9, "RageEffectParticles_I_Helper", 3, 1, false);
    engine::GameObject* ball = kid.rageBall.get();
    ASSERT_NE(ball, nullptr);
    // A solid, non-kinematic ball is moved by the physics. The fighter does not fly by itself but
    // takes over the ball's position.
    EXPECT_FALSE(ball->getComponent<engine::SphereCollider>()->isTrigger);
    EXPECT_FALSE(ball->getComponent<engine::Rigidbody>()->isKinematic());
    // The call passed a multiplier of 1 and 3 seconds, so reading 3 shows that the ball replaced
    // the multiplier with the time.
    EXPECT_FLOAT_EQ(kid.effectMultiplier, 3);  // the effect's remaining time
    run(0.3);
    EXPECT_EQ(ball->transform().parent(), nullptr);
    EXPECT_GT(ball->transform().position().y, 0.5f);  // flying up
    EXPECT_FLOAT_EQ(kid.transform().position().y, ball->transform().position().y);
    EXPECT_TRUE(kid.endedEffects.empty());
    // Code 14 releases the fighter immediately, while the ball object goes in the next step. From
    // here on the pointer must not be followed, which is why the ball is looked up by name.
    kid.applyRageEffectLocal(14, 1, 1, false);
    EXPECT_EQ(kid.rageBall.get(), nullptr);
    run(0.05);
    EXPECT_EQ(eng.find("Ball"), nullptr);
    // Carries on past the effect's 3 seconds. The end is reported once and with the ball's code 9,
    // although 14 was applied in between.
    run(3.0);
    EXPECT_EQ(kid.endedEffects, std::vector<int>{9});  // once the particles set the code back to 0
}

TEST_F(RageEffectTest, TheHitThatEndsTheBallLaunchesNoOtherBall) {
    auto& kid = stateFighter("Kid");
    run(0.05);
    kid.applyRageEffect(player, kid, 9, "RageEffectParticles_I_Helper", 3, 1, false);
    engine::GameObject* ball = kid.rageBall.get();
    ASSERT_NE(ball, nullptr);
    run(0.1);
    // What every client applies once the ball is hit: effect 0 with the ball's own particles.
    kid.applyRageEffect(player, kid, 0, "RageEffectParticles_I_Helper", 10, 10, false);
    EXPECT_EQ(kid.rageEffect, 0);
    // The fighter keeps its first ball even though the same template was built again. The loop
    // then checks that whatever ball the new particles brought has nobody to carry.
    EXPECT_EQ(kid.rageBall.get(), ball);
    for (game::CarryTarget* each : eng.findObjectsOfType<game::CarryTarget>())
        if (&each->gameObject() != ball) EXPECT_EQ(each->target.get(), nullptr);  // the new particles' ball stays put
    run(0.05);
    // Only about 0.15 seconds have passed, so the report comes from the code having dropped to 0
    // and not from the effect's time running out.
    EXPECT_EQ(kid.endedEffects, std::vector<int>{9});
}

TEST_F(RageEffectTest, RageMoveLastsItsRealTimeAndLandsOnPerformerOrTarget) {
    auto& kid = stateFighter("Kid");
    kid.nickName = "kid";
    player->setTarget(&kid);
    game::NetworkCore::isLoggedIn = true;
    // At half speed 4.1 real seconds are only 2.05 game seconds. A 4 second rage mode that counted
    // game time would still be on at the check below.
    eng.setTimeScale(0.5);
    player->startRageMove(14, 0, 2, "RageEffectParticles_Empty");
    player->startRageMove(3, 4, 2, "RageEffectParticles_K_Stunner");
    // Code 14 goes to the performer and code 3 to the chosen target, so one list shows both ways
    // of picking who is hit.
    auto sent = rageAnnouncements();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(*sent[0].getText("targetPlayerName"), "alice");
    EXPECT_FLOAT_EQ(*sent[0].getFloat("effectTime"), 5);
    EXPECT_EQ(*sent[1].getText("targetPlayerName"), "kid");
    EXPECT_EQ(*sent[1].getText("fromPlayerName"), "alice");
    EXPECT_EQ(sent[1].getInt("rageEffect"), 3);
    EXPECT_EQ(player->rageMode, 3);
    run(4.1);  // real seconds; the game clock ran half as fast
    EXPECT_EQ(player->rageMode, 0);
    eng.setTimeScale(1);

    player->setTarget(nullptr);
    player->startRageMove(5, 1, 1, "RageEffectParticles_Empty");  // no target: nothing sent
    EXPECT_EQ(rageAnnouncements().size(), 2u);
}

TEST_F(RageEffectTest, RollingKHelperAnnouncesOneStunPerVictim) {
    auto& kid = stateFighter("Kid");
    kid.nickName = "kid";
    auto& npc = stateFighter("Thug");
    npc.npcId = 9;
    game::NetworkCore::isLoggedIn = true;
    run(0.05);
    player->applyRageEffect(player, *player, 11, "RageEffectParticles_K_Roll", 3, 2, false);
    auto* k = eng.findObjectsOfType<game::RageEffectParticles_K_Helper>()[0];
    EXPECT_EQ(k->owner.get(), player);
    EXPECT_FLOAT_EQ(k->multiplier, 2);
    // The contact handler is called directly, so the result does not depend on bodies meeting in
    // the physics.
    k->onTriggerStay(*kid.getBodyCollider());  // the owner is not rolling
    EXPECT_TRUE(rageAnnouncements().empty());
    // Set by hand instead of playing the roll. The helper asks its owner whether it is rolling,
    // and this number is what that answer rests on.
    player->currentSubState = AttackComponent::ROLLING_SUBSTATE;
    ASSERT_TRUE(player->isRolling());
    k->onTriggerStay(*player->getBodyCollider());  // itself
    // Three rounds over two victims make six contacts, and exactly two announcements may come of
    // them. Contact with the owner's own body adds none.
    for (int step = 0; step < 3; ++step) {
        k->onTriggerStay(*kid.getBodyCollider());
        k->onTriggerStay(*npc.getBodyCollider());
    }
    const auto sent = rageAnnouncements();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(*sent[0].getText("targetPlayerName"), "kid");
    EXPECT_EQ(*sent[0].getText("particles"), "RageEffectParticles_K_Stunner");
    EXPECT_EQ(sent[0].getInt("rageEffect"), 11);
    // The stun's time and multiplier both equal the helper's multiplier of 2, not the 3 seconds
    // the roll effect itself lasts.
    EXPECT_FLOAT_EQ(*sent[0].getFloat("effectTime"), 2);
    EXPECT_FLOAT_EQ(*sent[0].getFloat("effectMultiplier"), 2);
    EXPECT_EQ(*sent[1].getText("targetPlayerName"), "9");
    EXPECT_EQ(sent[1].getBool("targetIsNPC"), true);
}

TEST_F(RageEffectTest, JHelperTapCapturesTheEffectAndEndsOnAHitNearTheCamera) {
    engine::GameObject& cam = eng.createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>();
    // The box is 1 thick around z and 4 wide, so the ray along z meets its near face at z minus
    // 0.5: 79.5 for the far box and 19.5 for the near one, on either side of the 50 unit limit.
    auto box = [&](float z) -> engine::GameObject& {
        engine::GameObject& o = eng.createObject("Box");
        o.transform().setPosition({0, 0, z});
        o.addComponent<engine::BoxCollider>().size = {4, 4, 1};
        return o;
    };
    engine::GameObject& far = box(80);
    player->applyRageEffect(player, *player, 10, "RageEffectParticles_J_Tap", 3, 1.5f, false);
    auto* j = eng.findObjectsOfType<game::RageEffectParticles_J_Helper>()[0];
    run(0.5);
    const engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
    j->tryTap(ray);  // a hit beyond 50 units
    EXPECT_TRUE(j->isActive);
    // Captured as the time left on the current effect plus 1, so the value depends on when the tap
    // comes. The later tap must not refresh it.
    EXPECT_NEAR(j->effectTime, player->currRageEffectParticles->currDuration + 1, 1e-4f);
    EXPECT_FLOAT_EQ(j->effectMultiplier, 1.5f);
    box(20);
    // The far box goes with the next step, so the reference to it is not used again.
    eng.destroy(&far);
    run(0.02);
    j->tryTap(ray);
    EXPECT_FALSE(j->isActive);
    const float captured = j->effectTime;
    run(0.5);
    j->tryTap(ray);  // inactive: nothing more is captured
    EXPECT_FLOAT_EQ(j->effectTime, captured);
}

TEST_F(RageEffectTest, StatPumpParticlesOneAtATimeForTwoSeconds) {
    auto& kid = stateFighter("Kid");
    run(0.05);
    kid.showNerdRageEffects();
    run(1.0);
    // A second call while the first particles still run adds none and does not prolong them: at
    // 2.1 seconds they are gone, though a restart at 1 second would have kept them until 3.
    kid.showNerdRageEffects();
    int n = 0;
    for (engine::ParticleSystem* ps : eng.findObjectsOfType<engine::ParticleSystem>())
        n += ps->gameObject().name() == "statsPumpParticle_Kid";
    EXPECT_EQ(n, 1);
    run(1.1);
    EXPECT_EQ(eng.find("statsPumpParticle_Kid"), nullptr);
}

} // namespace
} // namespace combattest
