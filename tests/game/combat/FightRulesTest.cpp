// Who may fight whom, hurt choices and knock-downs, stuns with their stars, and the counter window.

#include "CombatFixture.h"

#include "combat/StunnedStars.h"

namespace {

using combattest::CombatTest;
using game::AttackComponent;

// A fighter that keeps the level protection.
class Protected : public AttackComponent {
public:
    // canAttack() consults this on the fighter that wants to attack, so in the tests below the
    // refusing side is the one of this class.
    bool ignoresNewbieProtection(const AttackComponent&) const override { return false; }
};

using FightRulesTest = CombatTest;

// Each row builds two fresh fighters, changes one circumstance and asks whether `me` may attack
// `other`. The question has a direction: the level rows depend on `me` being the Protected one.
TEST_F(FightRulesTest, CanAttackTable) {
    struct Case {
        const char* what;
        // Side 0 is a player, 3 and 4 are kinds of NPC, and 255 may fight every side.
        std::uint8_t mySide, otherSide;
        // Runs once both fighters exist. It also receives the test itself, so that a row can add a
        // local player.
        std::function<void(FightRulesTest&, AttackComponent& me, AttackComponent& other)> arrange;
        bool expected;
    };
    auto none = [](FightRulesTest&, AttackComponent&, AttackComponent&) {};
    const Case cases[] = {
        {"two players", 0, 0, none, true},
        {"start-up protection running", 0, 0,
         [](FightRulesTest&, AttackComponent&, AttackComponent&) { game::QuestInitializer::invincibleCountDownOver = false; }, false},
        {"this fighter dead", 0, 0, [](FightRulesTest&, AttackComponent& me, AttackComponent&) { me.isDead = true; }, false},
        {"same kind of NPC", 4, 4, none, false},
        {"player on an NPC, even in a peace area", 0, 3,
         [](FightRulesTest&, AttackComponent& me, AttackComponent&) { me.isInPeaceArea = true; }, true},
        {"the side that fights every side", 255, 3, none, true},
        {"NPC on a player", 3, 0, none, true},
        {"peace area", 0, 0, [](FightRulesTest&, AttackComponent& me, AttackComponent&) { me.isInPeaceArea = true; }, false},
        {"same clan", 0, 0,
         [](FightRulesTest&, AttackComponent& me, AttackComponent& o) { me.clan = o.clan = "Owls"; }, false},
        {"same clan where friends may fight", 0, 0,
         [](FightRulesTest&, AttackComponent& me, AttackComponent& o) {
             me.clan = o.clan = "Owls";
             game::QuestInitializer::ignoreFriendStatic = true;
         },
         true},
        {"both in a prize fight", 0, 0,
         [](FightRulesTest&, AttackComponent& me, AttackComponent& o) { me.isInPrizeFightMode = o.isInPrizeFightMode = true; }, true},
        {"only this one in a prize fight", 0, 0,
         [](FightRulesTest&, AttackComponent& me, AttackComponent&) { me.isInPrizeFightMode = true; }, false},
        {"only the other in a prize fight", 0, 0,
         [](FightRulesTest&, AttackComponent&, AttackComponent& o) { o.isInPrizeFightMode = true; }, false},
        {"other far above, protection kept", 0, 0,
         [](FightRulesTest&, AttackComponent&, AttackComponent& o) { o.setLevel(2); }, false},
        {"other 1.5 times the level", 0, 0,
         [](FightRulesTest&, AttackComponent& me, AttackComponent& o) {
             // 15 against 10 is a ratio of 1.5 and still allowed, while the row above refuses
             // level 2 against the starting level 1, a ratio of 2.
             me.setLevel(10);
             o.setLevel(15);
         },
         true},
        {"protection off on the local player", 0, 0,
         [](FightRulesTest& t, AttackComponent&, AttackComponent& o) {
             // Level 9 against 1 would be refused. The flag that lifts this sits on the local
             // player, who stands 30 away and takes no part in the fight.
             o.setLevel(9);
             t.localPlayer({30, 0, 0}).disableNewbieProtection = true;
         },
         true},
        {"clan war lifts the protection", 0, 0,
         [](FightRulesTest& t, AttackComponent&, AttackComponent& o) {
             // The same setup as above, lifted by the clan war flag of the local player instead.
             o.setLevel(9);
             t.localPlayer({30, 0, 0}).isInClanWar = true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& me = fighter<Protected>("me", {0, 0, 0}, c.mySide);
        auto& other = fighter("other", {1, 0, 0}, c.otherSide);
        c.arrange(*this, me, other);
        EXPECT_EQ(me.canAttack(other), c.expected);
        // Holds in every row: no circumstance lets a fighter attack itself.
        EXPECT_FALSE(me.canAttack(me));
        // Objects are looked up by name, so they must be gone before the next row creates its own.
        // "Player" exists only in the rows that added one, hence the null check.
        for (const char* name : {"me", "other", "Player"})
            if (engine::GameObject* o = eng.find(name)) eng.destroyImmediate(o);
        // The cached player and both static switches are put back, or a row's change would leak
        // into the rows after it.
        game::ZELUtil::cachedPlayer.reset();
        game::QuestInitializer::invincibleCountDownOver = true;
        game::QuestInitializer::ignoreFriendStatic = false;
    }
}

// A staff level works in both directions: the player can neither be attacked nor attack. On a
// networked fighter the same -5 has no effect, because staffLevel() reads 0 there.
TEST_F(FightRulesTest, StaffLevelProtectsOnlyWhenTheServerSetIt) {
    auto& player = localPlayer();
    auto& npc = fighter("npc", {2, 0, 0}, 3);
    auto& avatar = fighter<game::NetworkAttackComponent>("bob", {3, 0, 0});
    player.adminLevel = -5;  // as the server's user data sets it
    EXPECT_FALSE(npc.canAttack(player));
    EXPECT_FALSE(player.canAttack(npc));
    // The player's own level goes back to 0 first, so that only the avatar's value could still
    // cause a refusal.
    player.adminLevel = 0;
    avatar.adminLevel = -5;  // what bob's client published about itself
    EXPECT_TRUE(player.canAttack(avatar));
    EXPECT_TRUE(avatar.canAttack(player));
    EXPECT_EQ(avatar.staffLevel(), 0);
}

// canAttack() has a side effect here: refusing because of the level shows a HUD line if the local
// player is involved. The refusal itself is repeated on every call; only the line is held back.
TEST_F(FightRulesTest, RefusingAWeakOpponentWarnsAtMostOncePerThreeSecondsOfPhysicsTime) {
    auto& player = localPlayer({1, 0, 0});
    player.setLevel(5);
    auto& npc = fighter<Protected>("npc", {0, 0, 0});
    auto& far = fighter<Protected>("far", {9, 0, 0});
    auto& strong = fighter("strong", {5, 0, 0});
    strong.setLevel(5);
    eng.runFor(3.1);  // the warning time starts at 0
    EXPECT_FALSE(npc.canAttack(player));
    // Refused again at the same moment, but without a second line.
    EXPECT_FALSE(npc.canAttack(player));
    EXPECT_EQ(hudLinesWith("cannotPickOnWeak"), 1);
    EXPECT_FALSE(far.canAttack(strong));  // neither is the local player: no warning
    EXPECT_EQ(hudLinesWith("cannotPickOnWeak"), 1);
    eng.runFor(2.0);
    EXPECT_FALSE(npc.canAttack(player));
    EXPECT_EQ(hudLinesWith("cannotPickOnWeak"), 1);
    // 2 s and 1.5 s make 3.5 s since the first line, so the next refusal warns again.
    eng.runFor(1.5);
    EXPECT_FALSE(npc.canAttack(player));
    EXPECT_EQ(hudLinesWith("cannotPickOnWeak"), 2);
    EXPECT_FALSE(far.canAttack(player));  // another fighter that refuses keeps its own time
    EXPECT_EQ(hudLinesWith("cannotPickOnWeak"), 3);
}

// The rows go through the choice in order of precedence. A counter-attacking opponent decides it
// outright; otherwise low energy opens the way to a knock-down, and an opponent already in a
// knock-down state continues the chain: 14 leads to 15, 15 to 16, and 16 back to 15.
TEST_F(FightRulesTest, HurtChoiceAndTheKnockDownChain) {
    struct Case {
        const char* what;
        // Shares of the default maximum of 50. An energy share of 0.3 counts as tired, while 0.5
        // does not, even with a sure knock-down chance.
        float energyShare, lifeShare;
        // A chance in percent: 101 beats every roll and 0 none, which takes the luck out of the
        // rows. 51 becomes sure only when low life doubles it to 102.
        int knockDown;
        const char* opponentState;  // none: no opponent
        bool blocking;
        std::vector<const char*> allowed;
        bool knockedDown;
    };
    const std::vector<const char*> anyHurt{"Hurt1", "Hurt2", "Hurt3", "Hurt4", "Hurt5", "Hurt6"};
    // The last row has a chance of 0 and still ends in "Hurt15": a tired blocker is carried on by
    // the opponent's state, not by a roll.
    const Case cases[] = {
        {"opponent counter-attacking", 1, 1, 25, "CounterAttack1", false, {"Hurt999"}, false},
        {"blocking", 1, 1, 25, "Idle", true, {"Hurt4"}, false},
        {"fresh", 0.5f, 1, 101, "Idle", false, anyHurt, false},
        {"tired, sure knock-down", 0.3f, 1, 101, "Idle", false, {"Hurt14"}, true},
        {"tired, no knock-down", 0.3f, 1, 0, "Idle", false, anyHurt, false},
        {"tired and weak: twice the chance", 0.3f, 0.3f, 51, nullptr, false, {"Hurt14"}, true},
        {"chain from 14", 0.3f, 1, 101, "Hurt14", false, {"Hurt15"}, true},
        {"chain from 15", 0.3f, 1, 101, "Hurt15", false, {"Hurt16"}, true},
        {"chain from 16", 0.3f, 1, 101, "Hurt16", false, {"Hurt15"}, true},
        {"blocking and tired chains too", 0.3f, 1, 0, "Hurt14", true, {"Hurt15"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& me = fighter("me");
        auto& opponent = fighter("opponent", {1, 0, 0}, 1);
        me.setEnergy(50 * c.energyShare);
        me.setLife(50 * c.lifeShare);
        me.knockDownProbabiliy = c.knockDown;
        if (c.blocking) me.currentSubState = AttackComponent::BLOCK_SUBSTATE;
        if (c.opponentState) {
            // The opponent's state is read through the target, so rows without a state leave the
            // target unset.
            me.setTarget(&opponent);
            enter(opponent, c.opponentState);
        }
        // The choice may be random, so it is drawn ten times and each result must be on the
        // allowed list.
        for (int i = 0; i < 10; ++i) {
            const int hash = me.chooseHurtState();
            bool found = false;
            for (const char* name : c.allowed) found |= hash == engine::animatorHash(name);
            EXPECT_TRUE(found) << hash;
            // chooseHurtState() does more than return a hash: it also sets or clears the
            // knocked-down flag.
            EXPECT_EQ(me.isKnockedDown, c.knockedDown);
        }
        me.playHurt();
        eng.step(0.02);
        bool shows = false;
        // Checked against the whole list and not against the last hash, because playHurt() need
        // not show the same pick.
        for (const char* name : c.allowed) shows |= combattest::playing(*me.getAnimator(), name);
        EXPECT_TRUE(shows);
        eng.destroyImmediate(&me.gameObject());
        eng.destroyImmediate(&opponent.gameObject());
    }
}

// Clearing the flag is ignored during the hurt substate, so a knock-down lasts until the fighter
// has left it. Setting it is ignored on an object without a collider.
TEST_F(FightRulesTest, KnockedDownIsKeptWhileHurtAndNeedsACollider) {
    auto& me = fighter("me");
    me.setKnockedDown(true);
    me.currentSubState = AttackComponent::HURT_SUBSTATE;
    me.setKnockedDown(false);
    EXPECT_TRUE(me.isKnockedDown);
    me.currentSubState = AttackComponent::IDLE_SUBSTATE;
    me.setKnockedDown(false);
    EXPECT_FALSE(me.isKnockedDown);
    engine::GameObject& bare = eng.createObject("bare");
    auto& noBody = bare.addComponent<AttackComponent>();
    noBody.setKnockedDown(true);
    EXPECT_FALSE(noBody.isKnockedDown);
}

// The first stun runs from 0 to 3 s, the second from 1 to 6 s. The first one's end clears
// isStunned() at 3 s even though the second is still running, while the stars follow the latest
// stun and stay until 6 s.
TEST_F(FightRulesTest, ANewStunRestartsTheStarsAndEachStunEndsItself) {
    auto& attacker = fighter("attacker", {2, 0, 0}, 1);
    auto& me = fighter("me");
    me.stun(&attacker, 3);
    // Kept as a plain pointer, to tell later whether the second stun reused the same stars.
    game::StunnedStars* stars = me.starsOnHead.get();
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(stars->gameObject().activeSelf());
    EXPECT_TRUE(me.isStunned());
    // A stun makes attacker and victim each other's target.
    EXPECT_EQ(me.getTarget(), &attacker);
    EXPECT_EQ(attacker.getTarget(), &me);
    EXPECT_EQ(stars->transform().parent(), &me.getMyTransformForMoving());
    EXPECT_EQ(stars->transform().position(), me.getBodyPoint(true));

    eng.runFor(1.0);
    me.stun(&attacker, 5);
    EXPECT_EQ(me.starsOnHead.get(), stars);
    eng.runFor(2.1);  // the first stun's end
    EXPECT_FALSE(me.isStunned());
    EXPECT_TRUE(stars->gameObject().activeSelf());
    eng.runFor(2.7);  // 5.8 s after the first
    EXPECT_TRUE(stars->gameObject().activeSelf());
    EXPECT_EQ(me.starsOnHead.get(), stars);
    // Now 6.2 s in, past the second stun's end. The stars are switched off, taken off the fighter
    // and forgotten by it, which frees them for reuse.
    eng.runFor(0.4);
    EXPECT_FALSE(stars->gameObject().activeSelf());
    EXPECT_EQ(stars->transform().parent(), nullptr);
    EXPECT_EQ(me.starsOnHead.get(), nullptr);

    // A stun the attacker may not give does nothing.
    auto& ally = fighter("ally", {4, 0, 0}, 0);
    ally.clan = me.clan = "Owls";
    // Cleared beforehand, so that a target set by the refused stun would be noticed.
    ally.setTarget(nullptr);
    me.stun(&ally, 2);
    EXPECT_FALSE(me.isStunned());
    EXPECT_EQ(ally.getTarget(), nullptr);
}

TEST_F(FightRulesTest, AMoveStunEndsItself) {
    auto& me = fighter("me");
    me.moveStun(1);
    EXPECT_TRUE(me.isMoveStunned());
    eng.runFor(1.1);
    EXPECT_FALSE(me.isMoveStunned());
}

// Two stuns at once need two sets of stars. Once both have ended, another stun must take a set
// from the pool and not create a third.
TEST_F(FightRulesTest, StunStarsArePooledAndReused) {
    auto& a = fighter("a");
    auto& b = fighter("b", {3, 0, 0});
    // A stun needs no attacker; with null there is nobody to ask for permission or to take as a
    // target.
    a.stun(nullptr, 1);
    b.stun(nullptr, 1);
    ASSERT_NE(a.starsOnHead.get(), nullptr);
    EXPECT_NE(a.starsOnHead.get(), b.starsOnHead.get());
    const std::size_t pooled = util->stunnStarPool.size();
    eng.runFor(1.2);
    EXPECT_EQ(a.starsOnHead.get(), nullptr);
    a.stun(nullptr, 2.5f);
    EXPECT_EQ(util->stunnStarPool.size(), pooled);
    // `true` counts inactive objects as well, so stars made outside the pool would be found even
    // when switched off.
    EXPECT_EQ(eng.findObjectsOfType<game::StunnedStars>(true).size(), pooled);
    // Without a time the stun lasts the base 2.5 s give or take one.
    eng.runFor(1.4);
    EXPECT_TRUE(a.isStunned() || a.starsOnHead.get() != nullptr);
    b.stun(nullptr);
    // The longest possible stun is 2.5 + 1 = 3.5 s, so 3.6 s outlasts any draw.
    eng.runFor(3.6);
    EXPECT_FALSE(b.isStunned());
}

TEST_F(FightRulesTest, ACounterWindowOpensForHalfASecondAndAgainOnlyAfterThreeQuarters) {
    auto& me = fighter("me");
    me.onBlockReleased();
    EXPECT_TRUE(me.counterWindowOpen);
    EXPECT_FALSE(me.counterReady);
    eng.runFor(0.55);
    EXPECT_FALSE(me.counterWindowOpen);
    me.onBlockReleased();  // too soon: no window
    EXPECT_FALSE(me.counterWindowOpen);
    eng.runFor(0.25);
    EXPECT_TRUE(me.counterReady);
    me.onBlockReleased();
    EXPECT_TRUE(me.counterWindowOpen);
    // Death does not stop the running timers, so counterReady comes back, but a dead fighter's
    // release opens no window.
    me.isDead = true;
    eng.runFor(1.0);
    me.onBlockReleased();
    EXPECT_FALSE(me.counterWindowOpen);
    EXPECT_TRUE(me.counterReady);
}

// A blocker pays with energy and a little life but stays on its feet; anyone else keeps all life,
// loses nearly all energy and is stunned.
TEST_F(FightRulesTest, ACounterAttackAreaDrainsABlockerAndStunsTheOthers) {
    auto& attacker = fighter("attacker", {2, 0, 0}, 1);
    auto& blocker = fighter("blocker");
    blocker.currentSubState = AttackComponent::BLOCK_SUBSTATE;
    blocker.receiveCounterAttack(attacker);
    // The drains are random shares of the maximum of 50: energy loses 7 to 30 %, that is 3.5 to
    // 15, and life 2 to 7 %, that is 1 to 3.5. The 1e-4 allows for float rounding at the limits.
    EXPECT_GE(50 - blocker.getEnergy(), 50 * 0.07f - 1e-4f);
    EXPECT_LE(50 - blocker.getEnergy(), 50 * 0.3f + 1e-4f);
    EXPECT_GE(50 - blocker.getLife(), 50 * 0.02f - 1e-4f);
    EXPECT_LE(50 - blocker.getLife(), 50 * 0.07f + 1e-4f);
    EXPECT_FALSE(blocker.isStunned());

    auto& open = fighter("open", {0, 0, 3});
    open.receiveCounterAttack(attacker);
    EXPECT_TRUE(open.isStunned());
    // The energy is set to 1, not to 0.
    EXPECT_FLOAT_EQ(open.getEnergy(), 1);
    EXPECT_FLOAT_EQ(open.getLife(), 50);
}

} // namespace
