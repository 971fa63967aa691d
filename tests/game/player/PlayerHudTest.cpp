// The HUD bars, the money label, the target panel and the local player's fighter rules.

#include "PlayerFixture.h"

#include <set>

namespace playertest {
namespace {

// Drives one player fighter through its setters and hits, then reads the outcome from the named
// HUD widgets or from the fighter's own fields. Most tests share the fixture's player, engine and
// lookup helpers: they set a value, call the updating method and check the widget. The target
// tests build NPCs and pass them to setTarget, which fills the panel and ties the NPC's life to
// the enemy bar until the target changes or dies. The last test stands apart, with its own engine
// and no HUD, and resets the run state before and after itself.
TEST_F(PlayerTest, BarsAndMoneyFollowTheFighterWithoutAnyHookSetByHand) {
    player->setMaxLife(200);
    player->updateLife(50);
    EXPECT_FLOAT_EQ(slider("HealthBar").value(), 0.25f);
    player->setMaxEnergy(100);
    player->updateEnergy(40);
    EXPECT_FLOAT_EQ(slider("EnergyBar").value(), 0.4f);
    // No maximum is set for rage: 20 + 5 fills a quarter of the bar, so the bar is full at 100,
    // which is also the cap.
    player->setRage(20);
    player->addRage(5);
    EXPECT_FLOAT_EQ(slider("RageBar").value(), 0.25f);
    player->setLunchMoney(10);
    player->addLunchMoney(32);
    EXPECT_EQ(text("LunchMoneyLabel"), "$42");
}

TEST_F(PlayerTest, TheLowEnergyImageShowsAtFourteenOrLess) {
    auto* low = eng.find("lowEnergy")->getComponent<ui::Image>();
    EXPECT_FALSE(low->enabled());  // off from creation
    player->setMaxEnergy(100);
    struct Case { float energy; bool shown; };
    // The order matters: 14.1 and 14.0 pin the threshold, and going from 3 to 60 shows the image
    // switching off again.
    for (Case c : {Case{14.1f, false}, Case{14.0f, true}, Case{3, true}, Case{60, false}}) {
        player->updateEnergy(c.energy);
        EXPECT_EQ(low->enabled(), c.shown) << c.energy;
    }
}

TEST_F(PlayerTest, RageIsCappedAndEffectTwelveStopsItNearTheTarget) {
    // 99.8 + 0.5 would be 100.3; the excess is cut off.
    player->setRage(99.8f);
    player->addRage(0.5f);
    EXPECT_FLOAT_EQ(player->getRage(), 100);

    game::NPCAttackComponent& foe = npc("foe", 3);
    player->setTarget(&foe);
    player->rageEffect = 12;
    // Gains stop near the target; a rage move's cost is spent all the same.
    struct Case { float distance; float amount; float change; };
    // The distances lie on both sides of the cut-off. At 49 a gain of 1 leaves rage at 10 and at
    // 51 it makes 11, while a cost of 4 gives 6 at either distance.
    for (Case c : {Case{49, 1, 0}, Case{51, 1, 1}, Case{49, -4, -4}, Case{51, -4, -4}}) {
        foe.transform().setPosition({0, 0, c.distance});
        player->setRage(10);
        player->addRage(c.amount);
        EXPECT_FLOAT_EQ(player->getRage(), 10 + c.change) << c.distance << " " << c.amount;
    }
    player->setTarget(nullptr);  // without a target the rule does not apply
    player->setRage(10);
    player->addRage(1);
    EXPECT_FLOAT_EQ(player->getRage(), 11);
}

TEST_F(PlayerTest, AnNpcShowsAMadeUpLevelNearItsOwnNeverItAndAlwaysTheSame) {
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        game::NPCAttackComponent& n = npc("thug" + std::to_string(i), 10);
        player->setTarget(&n);
        const std::string first = text("EnemyName");
        ASSERT_TRUE(first.starts_with("(")) << first;
        // Skips the opening bracket, and stoi stops at the closing one: "(12) thug3" gives 12.
        const int shown = std::stoi(first.substr(1));
        EXPECT_GE(shown, 7);
        EXPECT_LE(shown, 13);
        EXPECT_NE(shown, 10);
        EXPECT_TRUE(first.ends_with(") thug" + std::to_string(i))) << first;
        seen.insert(first.substr(0, first.find(')')));
        // Going through no target and back fills the label a second time, so a level rolled on
        // each selection would show up as a different text.
        player->setTarget(nullptr);
        player->setTarget(&n);
        EXPECT_EQ(text("EnemyName"), first);  // made once
    }
    // One fixed offset from the real level would leave a single entry here; 40 NPCs must give at
    // least three.
    EXPECT_GT(seen.size(), 2u);
    for (int i = 0; i < 20; ++i) {
        game::NPCAttackComponent& n = npc("kid" + std::to_string(i), 1);
        player->setTarget(&n);
        const int shown = std::stoi(text("EnemyName").substr(1));
        // Three below level 1 would be -2, but only the levels above its own appear, so the label
        // never shows zero or a negative number.
        EXPECT_TRUE(shown == 2 || shown == 3 || shown == 4) << shown;
        EXPECT_NE(shown, 1);
    }
}

TEST_F(PlayerTest, AnotherPlayersNameIsShownAsTyped) {
    game::NPCAttackComponent& n = npc("x", 2);
    // A preset levelString is shown as it is, so the prefix is the real level 2, which a made-up
    // level would never be.
    n.levelString = "2";
    for (std::string name : {"<color=red>Boss</color>", "[FF0000]admin[-]", "uitut_010"}) {
        n.nickName = name;
        player->setTarget(nullptr);
        player->setTarget(&n);
        const std::string shown = text("EnemyName");
        // Only the level's own colour is markup; the name keeps every character the player typed.
        std::string plain;
        // Drops each inserted three-byte sequence from the label text: i += 2 and the loop's own
        // ++i step over it together. Everything else is copied and must match the typed name
        // exactly.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown.compare(i, 3, "\xE2\x80\x8B") == 0) i += 2;
            else plain += shown[i];
        EXPECT_EQ(plain, "(2) " + name);
    }
}

TEST_F(PlayerTest, TheTargetsBarHooksMoveWithTheTargetAndItsDeathClearsThePanel) {
    EXPECT_FALSE(shown("EnemyName"));
    game::NPCAttackComponent& a = npc("a", 2);
    game::NPCAttackComponent& b = npc("b", 2);
    for (auto* n : {&a, &b}) {
        n->setMaxLife(100);
        n->setLife(100);
    }
    player->setTarget(&a);
    ASSERT_TRUE(shown("EnemyName"));
    ASSERT_TRUE(shown("EnemyHealthBar"));
    ui::Slider& bar = slider("EnemyHealthBar");
    a.updateLife(50);
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    player->setTarget(&b);
    // The bar takes b's 100 of 100 as soon as b is targeted, without waiting for a life update.
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    a.updateLife(10);  // the old target no longer moves the bar
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    b.updateLife(25);
    EXPECT_FLOAT_EQ(bar.value(), 0.25f);

    // A dying target still runs its own death handling, then the panel goes.
    int ownDeath = 0;
    // The hook is set while b is not the target, and b is targeted afterwards, so setTarget meets
    // an existing death handler that it must keep.
    player->setTarget(nullptr);
    b.onDead = [&] { ++ownDeath; };
    player->setTarget(&b);
    b.kill();
    eng.runFor(1.5);
    EXPECT_EQ(ownDeath, 1);
    EXPECT_EQ(player->getTarget(), nullptr);
    EXPECT_FALSE(shown("EnemyName"));
}

TEST_F(PlayerTest, TheEquipmentIsRepublishedOnTheTwentiethHitThenEveryNineteenth) {
    game::NPCAttackComponent& foe = npc("foe", 1);
    std::vector<int> republishedAt;
    for (int hit = 1; hit <= 60; ++hit) {
        const int before = player->hitCounter;
        // Refilled before each hit so that the player lives through all 60.
        player->setLife(player->getMaxLife());
        player->receiveHit(foe, nullptr, false);
        // A counter lower than before the hit marks a republish. The first takes 20 hits and the
        // later ones 19, which fits a counter that starts at 0 and restarts at 1.
        if (player->hitCounter < before) republishedAt.push_back(hit);
    }
    EXPECT_EQ(republishedAt, (std::vector<int>{20, 39, 58}));
}

TEST_F(PlayerTest, StunTimeComesFromTheConfigurationAndZeroGivesOneSecond) {
    game::NPCAttackComponent& foe = npc("foe", 1);
    player->stun(&foe);
    EXPECT_FLOAT_EQ(player->stunTimeCache, 1);
    EXPECT_TRUE(player->isStunned());
    // The checks at 0.9 and 1.2 seconds bracket the one-second stun and leave room for the step
    // size.
    eng.runFor(0.9);
    EXPECT_TRUE(player->isStunned());
    eng.runFor(0.3);
    EXPECT_FALSE(player->isStunned());
    EXPECT_TRUE(foe.isEnemyWithPlayer);  // the attacker turns hostile

    // The stun above left 1 in the cache; it goes back to 0 so that the next call takes 2.5 from
    // the configuration.
    player->stunTimeCache = 0;
    game::RemoteContent::config = nlohmann::json{{"stunTime", 2.5}};
    EXPECT_FLOAT_EQ(player->getConfiguredStunTime(), 2.5f);
}

TEST_F(PlayerTest, HitsDuringConnectionAndForeignContactHitsAreDropped) {
    game::NPCAttackComponent& foe = npc("foe", 1);
    struct Case { const char* what; bool connecting; bool contact; int subState; bool lands; };
    const Case cases[] = {
        {"plain hit", false, false, 0, true},
        {"while connecting", true, false, 0, false},
        {"contact without an attack", false, true, 0, false},
        {"contact during an attack", false, true, game::AttackComponent::ATTACK_SUBSTATE, true},
    };
    for (const Case& c : cases) {
        game::NetworkCore::isConnecting = c.connecting;
        foe.currentSubState = c.subState;
        player->setMaxLife(1000);
        // Full life for each case, so a value below 1000 can only come from this case's hit.
        player->setLife(1000);
        player->receiveHit(foe, nullptr, c.contact);
        EXPECT_EQ(player->getLife() < 1000, c.lands) << c.what;
    }
}

TEST(PlayerWithoutHud, EveryHudUseIsANoOp) {
    engine::Engine eng;
    game::ZELUtil::resetRun();
    game::ZELUtil::registerTypes();
    eng.createObject("CharacterRoot");
    auto& o = eng.createObject("Player");
    auto& p = o.addComponent<game::PlayerAttackComponent>();
    // One step lets the component start up before its HUD references are checked.
    eng.step(0.02);
    EXPECT_FALSE(p.healthBar);
    EXPECT_FALSE(p.enemyNameLabel);
    auto& foe = eng.createObject("foe").addComponent<game::NPCAttackComponent>();
    p.updateLife(10);
    p.updateEnergy(3);
    p.addLunchMoney(5);
    p.addRage(1);
    p.setTarget(&foe);
    // The foe is the target now, so its life changes while there is no enemy bar to move.
    foe.updateLife(1);
    EXPECT_EQ(p.getTarget(), &foe);
    p.setTarget(nullptr);
    eng.step(0.02);
    game::ZELUtil::resetRun();
}

} // namespace
} // namespace playertest
