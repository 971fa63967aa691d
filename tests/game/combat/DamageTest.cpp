// The damage rule of one hit, the incremental multiplier, armour, rage gain and the level caps.

#include "CombatFixture.h"

#include <glm/geometric.hpp>

#include <functional>

namespace {

using combattest::CombatTest;
using game::AttackComponent;

using DamageTest = CombatTest;

// Runs one hit per row between a fresh pair and checks life, energy and the wear of both weapons.
// The common start is strength 10 with bare hands, so a plain hit costs 10 and the rows show what
// changes that.
TEST_F(DamageTest, DamageTableOnLifeEnergyAndWear) {
    struct Case {
        const char* what;
        // Runs after the common strength and life are set, so a row can override them, and before
        // the weapons are looked up.
        std::function<void(DamageTest&, AttackComponent& attacker, AttackComponent& victim)> arrange;
        // Handed straight to receiveHit: true for a contact by hand or held weapon, false for a
        // shot or a throw.
        bool melee;
        float damage;       // life lost
        float energy;       // energy lost
        float weaponWear;   // the attacker's weapon
        float victimWear;   // the victim's weapon (clash)
    };
    auto combo = [](const char* state) {
        // Captures the state name by value, because the returned function runs long after combo
        // has ended.
        return [state](DamageTest& t, AttackComponent& a, AttackComponent&) { t.enter(a, state); };
    };
    // The victim stands at the origin, so the attacker's x is the distance of the shot. Strength
    // 10 and weapon damage 990 add up to 1000, which the victim loses in full from half the range
    // of 100 onwards. At distance 0 it loses 649.3, and at 25 half of that, 324.65.
    auto ranged = [](float distance) {
        return [distance](DamageTest& t, AttackComponent& a, AttackComponent&) {
            a.setStrength(10);
            auto& gun = t.weapon<game::RangedWeapon>(a, 990);
            gun.setRange(100);
            a.transform().setPosition({distance, 0, 0});
        };
    };
    const Case cases[] = {
        {"bare hands, third combo step", combo("Attack3"), true, 50, 1.5f, 0, 0},
        {"bare hands, a shot", combo("Attack3"), false, 10, 1.5f, 0, 0},
        {"melee weapon, second step, attack level 2",
         [](DamageTest& t, AttackComponent& a, AttackComponent&) {
             t.enter(a, "Attack2");
             a.currentAttackLevel = 2;
             t.weapon(a, 4);
         },
         true, 90, 1.5f, 1, 0},
        {"clash on the victim's weapon",
         [](DamageTest& t, AttackComponent& a, AttackComponent& v) {
             // A weapon damage of 0 leaves strength alone: 10 x attack level 2 x 2.5 for a melee
             // weapon is 50. The clash of 4 is what the victim's weapon loses, while the
             // attacker's own wears by the usual 1.
             a.currentAttackLevel = 2;
             game::Weapon& w = t.weapon(a, 0);
             w.setMaxClash(4);
             w.setClash(4);
             t.weapon(v, 0);
         },
         true, 50, 1.5f, 1, 4},
        {"broken weapon: nothing, not even wear",
         [](DamageTest& t, AttackComponent& a, AttackComponent&) { t.weapon(a, 4).setLife(0); }, true, 0, 0, 0, 0},
        {"melee contact with a gun", ranged(1), true, 0, 0, 0, 0},
        {"shot at distance 0", ranged(0), false, 649.3f, 1.5f, 1, 0},
        {"shot at a quarter of the range", ranged(25), false, 324.65f, 1.5f, 1, 0},
        {"shot at half the range", ranged(50), false, 1000, 1.5f, 1, 0},
        {"shot beyond half the range", ranged(80), false, 1000, 1.5f, 1, 0},
        {"thrown weapon", [](DamageTest& t, AttackComponent& a, AttackComponent&) { t.weapon<game::ThrowingWeapon>(a, 5); },
         false, 15, 1.5f, 1, 0},
        {"armour of 0.5 halves", [](DamageTest& t, AttackComponent&, AttackComponent& v) { t.armor(v, 0.5f); }, true, 5,
         1.5f, 0, 0},
        {"blocking zombie",
         [](DamageTest&, AttackComponent&, AttackComponent& v) {
             v.currentSubState = AttackComponent::BLOCK_SUBSTATE;
             v.isZombiefied = true;
         },
         true, 1.75f, 0.5f, 0, 0},
        {"zombie attacker bare-handed", [](DamageTest&, AttackComponent& a, AttackComponent&) { a.isZombiefied = true; },
         true, 12.5f, 1.5f, 0, 0},
        {"counter window, attacker not in rage",
         [](DamageTest& t, AttackComponent& a, AttackComponent& v) {
             // The open window turns the blow into a loss of 5 energy and no life, yet the
             // attacker's weapon still wears. In the next row rage cancels the window, and the
             // plain 10 damage and 1.5 energy return.
             t.weapon(a, 0);
             v.counterWindowOpen = true;
         },
         true, 0, 5, 1, 0},
        {"counter window, attacker in rage",
         [](DamageTest& t, AttackComponent& a, AttackComponent& v) {
             a.getAnimator()->setBool("rageMode", true);
             v.counterWindowOpen = true;
         },
         true, 10, 1.5f, 0, 0},
        {"victim rolling", [](DamageTest&, AttackComponent&, AttackComponent& v) { v.currentSubState = AttackComponent::ROLLING_SUBSTATE; },
         true, 0, 0, 0, 0},
        {"attacker countering", [](DamageTest&, AttackComponent& a, AttackComponent&) { a.currentSubState = AttackComponent::COUNTER_SUBSTATE; },
         true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& attacker = fighter("attacker", {1, 0, 0}, 1);
        auto& victim = fighter("victim", {0, 0, 0});
        attacker.setStrength(10);
        victim.setMaxLife(5000);
        // Enough life that the largest loss in the table, 1000, does not kill, since a death would
        // hide the true damage.
        victim.setLife(5000);
        c.arrange(*this, attacker, victim);
        // Looked up after arrange, which is what equips them. Both stay null in a bare-handed row,
        // and receiveHit then gets a null weapon.
        game::Weapon* mine = attacker.currentWeapon.get();
        game::Weapon* theirs = victim.currentWeapon.get();
        const double mineBefore = mine ? mine->getLife() : 0, theirsBefore = theirs ? theirs->getLife() : 0;
        victim.receiveHit(attacker, mine, c.melee);
        EXPECT_NEAR(5000 - victim.getLife(), c.damage, 0.01f);
        // Relies on a new fighter starting with 50 energy.
        EXPECT_NEAR(50 - victim.getEnergy(), c.energy, 1e-4f);
        if (mine) {
            EXPECT_NEAR(mineBefore - mine->getLife(), c.weaponWear, 1e-6);
        }
        if (theirs) {
            EXPECT_NEAR(theirsBefore - theirs->getLife(), c.victimWear, 1e-6);
        }
        // Clears the pair at once, so that the next row's fighters do not share their places with
        // the old ones.
        eng.destroyImmediate(&attacker.gameObject());
        eng.destroyImmediate(&victim.gameObject());
    }
}

// The cap applies when a player is above level 200 and more than 50 levels above the victim.
// Strength 1000 then counts as 150, which equals the victim's level 100 plus the gap of 50. With
// the weapon held to 186 the hit is 336 x 2.5 = 840; the level 120 weapon keeps its 500, giving
// 650 x 2.5 = 1625. Level 80 against 10 is outside the gap but below the cap, and 260 against 220
// is only 40 apart.
TEST_F(DamageTest, TheLevelCapLimitsOnlyHighPlayersFarAboveTheirVictim) {
    struct Case {
        const char* what;
        // Becomes the attacker's enemyType; 0 is the player's side in these rows.
        std::uint8_t side;
        int attackerLevel;
        int victimLevel;
        int weaponLevel;
        float damage;
    };
    // Strength 1000, a melee weapon of damage 500: (strength + weapon) x 2.5 unless capped.
    const Case cases[] = {
        {"level 80 is below the cap", 0, 80, 10, 80, 3750},
        {"level 260 on level 100: strength 150, weapon 1.24 x 150", 0, 260, 100, 200, (150 + 186) * 2.5f},
        {"a low weapon keeps its damage", 0, 260, 100, 120, (150 + 500) * 2.5f},
        {"a non-player is never capped", 3, 260, 100, 200, 3750},
        {"within the gap", 0, 260, 220, 260, 3750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& attacker = fighter("attacker", {1, 0, 0}, c.side);
        auto& victim = fighter("victim", {0, 0, 0}, 1);
        attacker.setStrength(1000);
        attacker.setLevel(c.attackerLevel);
        victim.setLevel(c.victimLevel);
        victim.setMaxLife(10000);
        victim.setLife(10000);
        auto& w = weapon(attacker, 500);
        w.setLevel(c.weaponLevel);
        victim.receiveHit(attacker, &w, true);
        EXPECT_NEAR(10000 - victim.getLife(), c.damage, 0.01f);
        eng.destroyImmediate(&attacker.gameObject());
        eng.destroyImmediate(&victim.gameObject());
    }
    // Nothing was configured, so these are the fallback values that the rows above were worked out
    // with.
    EXPECT_EQ(AttackComponent::getMaxLevelCap(), 200);
    EXPECT_EQ(AttackComponent::getMaxLevelGap(), 50);
}

// A value below 1 is returned as it is but counts as not yet read, so the next call goes back to
// the configuration. A value of 1 or more stays, whatever the configuration says later, until the
// static is set back to 0.
TEST_F(DamageTest, LevelCapsAreReadAgainOnlyWhileBelowOne) {
    setConfig("maxLevelCap", -3);
    setConfig("maxLevelGap", 40);
    EXPECT_EQ(AttackComponent::getMaxLevelCap(), -3);
    EXPECT_EQ(AttackComponent::getMaxLevelGap(), 40);
    setConfig("maxLevelCap", 150);
    setConfig("maxLevelGap", 60);
    EXPECT_EQ(AttackComponent::getMaxLevelCap(), 150);  // -3 was below 1: read again
    EXPECT_EQ(AttackComponent::getMaxLevelGap(), 40);   // kept
}

// Asking for the multiplier itself counts as a hit, so the order of these calls is part of the
// test. Each further hit by the same attacker adds 0.025. A pause of 6 seconds keeps the count,
// and one of 7 seconds starts it again at 1.
TEST_F(DamageTest, RepeatedHitsOfOneAttackerCountMoreUntilTheFighterRests) {
    auto& a = fighter("a", {1, 0, 0}, 1);
    auto& b = fighter("b", {2, 0, 0}, 1);
    auto& v = fighter("v");
    EXPECT_FLOAT_EQ(v.getIncrementalMultiplier(a), 1.0f);
    eng.runFor(6.0);
    EXPECT_FLOAT_EQ(v.getIncrementalMultiplier(a), 1.025f);
    EXPECT_FLOAT_EQ(v.getIncrementalMultiplier(b), 1.0f);  // each attacker on its own
    EXPECT_FLOAT_EQ(v.getIncrementalMultiplier(a), 1.05f);
    eng.runFor(7.0);
    EXPECT_FLOAT_EQ(v.getIncrementalMultiplier(a), 1.0f);

    // Each limb contact is a separate hit and counts.
    v.setMaxLife(1000);
    v.setLife(1000);
    a.setStrength(100);
    // Lets the count from the call above run out; otherwise the first hit would already be
    // multiplied by 1.025.
    eng.runFor(7.0);
    v.receiveHit(a, nullptr, false);
    v.receiveHit(a, nullptr, false);
    // The first hit costs 100 x 1 and the second 100 x 1.025.
    EXPECT_NEAR(1000 - v.getLife(), 100 + 102.5f, 0.01f);
}

// Checks the absorbed share and the wear together, since the wear follows from the share. With
// pieces of 0.3 and 0.4 the share is 0.7, so a hit of 100 lets 30 through and one piece loses 30
// life.
TEST_F(DamageTest, ArmourAbsorbsAShareAndWearsOneRandomPiece) {
    struct Case {
        const char* what;
        std::vector<float> defences;
        bool pvp;
        float maxDefCap;  // 0: not configured
        // Bounds of the accepted share, equal where no chance is involved. Player against player
        // the share falls within 0.05 of the cap: a cap of 0.5 gives 0.45 to 0.55.
        float lowShare, highShare;
    };
    const Case cases[] = {
        {"one piece", {0.3f}, false, 0, 0.3f, 0.3f},
        {"pieces add up", {0.3f, 0.4f}, false, 0, 0.7f, 0.7f},
        {"above 0.9 a random share up to 0.99", {0.8f, 0.6f}, false, 0, 0.9f, 0.99f},
        {"player against player without armour", {}, true, 0, 0.85f, 0.95f},
        {"player against player, configured cap", {0.2f}, true, 0.5f, 0.45f, 0.55f},
        {"a cap above 1 never heals", {}, true, 5, 0.99f, 0.99f},
        {"negative defence absorbs nothing", {-2.0f}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::PlayerAttackComponent::isPvP = c.pvp;
        // The configuration outlasts a row, so a row without a cap must remove the one set before
        // it.
        if (c.maxDefCap > 0) setConfig("maxDefCap", c.maxDefCap);
        else clearConfig("maxDefCap");
        auto& a = fighter("a", {1, 0, 0}, 1);
        auto& v = fighter("v");
        std::vector<game::Armor*> pieces;
        for (float d : c.defences) pieces.push_back(&armor(v, d));
        // Runs parallel to pieces and counts how often each was the one to wear.
        std::vector<int> wornCount(pieces.size(), 0);
        // Repeated because both the share and the piece are drawn at random; twenty rounds give
        // each of two pieces ample chance to be picked.
        for (int i = 0; i < 20; ++i) {
            // Sturdy enough that no hit breaks a piece (a broken piece leaves the body).
            for (auto* p : pieces) {
                p->setMaxLife(1000);
                p->setLife(1000);
            }
            const float r = v.getArmorReduction(100, a, nullptr);
            EXPECT_GE(r, c.lowShare - 1e-5f);
            EXPECT_LE(r, c.highShare + 1e-5f);
            // One piece wore by the part of the hit it let through.
            int worn = 0;
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                // Life was put back to 1000 at the start of the round, so this is the wear of a
                // single hit.
                const double lost = 1000 - pieces[k]->getLife();
                if (lost == 0) continue;
                ++worn;
                ++wornCount[k];
                EXPECT_NEAR(lost, (1 - r) * 100, 1e-3);
            }
            // Exactly one piece wears per hit, even when several share in absorbing it.
            EXPECT_EQ(worn, pieces.empty() ? 0 : 1);
        }
        for (int n : wornCount) EXPECT_GT(n, 0);  // every piece takes its turn
        eng.destroyImmediate(&a.gameObject());
        eng.destroyImmediate(&v.gameObject());
    }
}

TEST_F(DamageTest, AnotherPlayersArmourWearEffectMultipliesTheWearExceptForShots) {
    for (const bool shot : {false, true}) {
        SCOPED_TRACE(shot);
        auto& a = fighter<game::NetworkAttackComponent>("a", {1, 0, 0});
        auto& v = fighter("v");
        game::Armor& piece = armor(v, 0.5f);
        v.rageEffect = 7;
        v.effectMultiplier = 3;
        // The gun's damage of 0 does not matter, as the hit of 10 is passed in directly; only the
        // kind of weapon counts.
        game::Weapon* w = shot ? static_cast<game::Weapon*>(&weapon<game::RangedWeapon>(a, 0)) : nullptr;
        v.getArmorReduction(10, a, w);
        EXPECT_NEAR(100 - piece.getLife(), shot ? 5 : 15, 1e-4);
        eng.destroyImmediate(&a.gameObject());
        eng.destroyImmediate(&v.gameObject());
    }
}

TEST_F(DamageTest, ZeroDamageNeverKillsAndOnlyLifeAtZeroDoes) {
    auto& a = fighter("a", {1, 0, 0}, 1);
    auto& v = fighter("v");
    game::PlayerAttackComponent::isPvP = true;
    // Capped at 0.99, so a hundredth of a hit still gets through and the victim is not immune.
    setConfig("maxDefCap", 5);  // absorbs all it may: 0.99
    v.setLife(0.05f);
    v.receiveHit(a, nullptr, false);
    EXPECT_FALSE(v.isDead);
    // The loss of 0.01 is what 0.99 absorption leaves of a hit of 1.
    EXPECT_NEAR(v.getLife(), 0.04f, 1e-4f);
    a.setStrength(100);
    // A hundredth of a hit of 100 is about 1, far more than the 0.04 left, and life stops at 0
    // instead of going negative.
    v.receiveHit(a, nullptr, false);
    EXPECT_TRUE(v.isDead);
    EXPECT_FLOAT_EQ(v.getLife(), 0);
}

// The waiting time depends on the victim's kind, but the time of the last gain is shared by all
// victims. Gains fall at about 10, 12.5 and 18 seconds. The refused hits at 11 and 15.5 do not
// restart the wait: if they did, the hits at 12.5 and 18 would come too early and gain nothing.
TEST_F(DamageTest, TheLocalPlayerGainsRageNoFasterThanTheVictimsKindAllows) {
    setConfig("rageGainTimeCap1", 2);
    // Used for kind two, which has no numbered key of its own here.
    setConfig("rageGainTimeCap", 5);
    auto& player = localPlayer({1, 0, 0});
    auto& kindOne = fighter("one", {0, 0, 0}, 1);
    auto& kindTwo = fighter("two", {0, 0, 3}, 2);
    for (auto* v : {&kindOne, &kindTwo}) {
        v->setMaxLife(1000);
        v->setLife(1000);
    }
    // The player's own slow trickle runs beside the hits: only what a hit adds counts here.
    auto gain = [&](game::AttackComponent& victim, game::AttackComponent& attacker) {
        // Read directly before the hit with no engine step between, which keeps the trickle out of
        // the difference.
        const float before = player.getRage();
        victim.receiveHit(attacker, nullptr, false);
        return player.getRage() - before;
    };
    // The last gain is reset to time 0, so the clock must first run past the waiting time or the
    // first hit would gain nothing.
    eng.runFor(10);
    EXPECT_FLOAT_EQ(gain(kindOne, player), 1);
    eng.runFor(1);
    EXPECT_FLOAT_EQ(gain(kindOne, player), 0);  // within 2 s
    eng.runFor(1.5);
    EXPECT_FLOAT_EQ(gain(kindOne, player), 1);
    eng.runFor(3);
    EXPECT_FLOAT_EQ(gain(kindTwo, player), 0);  // the fallback: 5 s
    eng.runFor(2.5);
    EXPECT_FLOAT_EQ(gain(kindTwo, player), 1);
    // In rage the player gains none.
    player.getAnimator()->setBool("rageMode", true);
    // Longer than both waiting times, so the missing gain can be put down to rage alone.
    eng.runFor(10);
    EXPECT_FLOAT_EQ(gain(kindOne, player), 0);
    // A non-player attacker gives nobody rage.
    player.getAnimator()->setBool("rageMode", false);
    // Rage is off and the wait is over again, which leaves the attacker's kind as the reason for
    // the zero.
    eng.runFor(10);
    EXPECT_FLOAT_EQ(gain(kindTwo, kindOne), 0);
}

// The message goes out through the attacking player's hub, yet names the victim as both sender and
// target.
TEST_F(DamageTest, AHitOnTheBallAnnouncesTheEffectsEndThroughTheLocalPlayersHub) {
    auto& player = localPlayer({1, 0, 0});
    auto& hub = player.gameObject().addComponent<combattest::RecordingHub>();
    // Switched on after the fixture's reset, which leaves the game logged out.
    game::NetworkCore::isLoggedIn = true;
    auto& v = fighter("v");
    v.nickName = "bob";
    v.rageEffect = 9;
    v.receiveHit(player, nullptr, false);
    // Fatal on purpose: with no message recorded, reading the first one below would be out of
    // bounds.
    ASSERT_EQ(hub.sent.size(), 1u);
    const gs::Object& m = hub.sent[0];
    EXPECT_EQ(m.getInt("rageEffect"), 0);
    EXPECT_EQ(*m.getText("particles"), "RageEffectParticles_I_Helper");
    EXPECT_EQ(*m.getText("fromPlayerName"), "bob");
    EXPECT_EQ(*m.getText("targetPlayerName"), "bob");
    EXPECT_FLOAT_EQ(*m.getFloat("effectTime"), 10);
    EXPECT_EQ(v.rageEffect, 9);  // the fighter's own code stays
    // Ending the effect does not use up the hit; the victim loses life as well.
    EXPECT_LT(v.getLife(), 50);
}

} // namespace
