// Bombs and the thrown weapons that carry one: the armed copy, its passes over the fighters in range, the
// grenade's and gas stick's release, launcher ammunition and homing steering.

#include "CombatFixture.h"

#include "actors/ZELMMOItem.h"
#include "combat/Bombs.h"
#include "items/Armour.h"
#include "items/JetPack.h"

#include "engine/world/Media.h"

#include <set>

namespace {

using namespace combattest;
using game::LocalBombItem;

// Sets the scene shared by the bomb tests: the local player with a hand to hold weapons, and a
// ground to land on. The tests build shipped items with make, place opponents with enemy, then
// either call a bomb's methods directly or move time on in fixed steps.
class BombTest : public CombatTest {
public:
    BombTest() {
        player = &localPlayer();
        player->gameObject().setTag("Player");
        engine::GameObject& hand = eng.createObject("rightHand", &player->transform());
        hand.setTag("playerLimb");
        engine::GameObject& ground = eng.createObject("Ground");
        // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height at
        // which the tests place their fighters.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<engine::BoxCollider>().size = {100, 1, 100};
    }

    // T defaults to the plain bomb, so only the grenades, ammunition and bomb variants need to
    // name their type.
    template <class T = LocalBombItem>
    T& make(const std::string& name) {
        auto* item = game::ZELUtil::instantiate<T>(name);
        EXPECT_TRUE(item) << name;
        return *item;
    }

    // The maximum is set along with the life, so a test that later lowers the life with updateLife
    // still has shares measured against the full maximum.
    game::EnemyAttackComponent& enemy(glm::vec3 at, float life = 100) {
        auto& e = fighter<game::EnemyAttackComponent>("Enemy", at, 1);
        e.gameObject().setTag("enemy");
        e.setMaxLife(life);
        e.updateLife(life);
        return e;
    }

    // Gives a bomb the state a throw would leave it in, without the throw. The kinematic body
    // keeps it from falling away from the given place, and the player as owner is the one fighter
    // its blast must spare.
    LocalBombItem& armedAt(glm::vec3 at, const std::string& name = "StinkBomb") {
        LocalBombItem& b = make(name);
        b.transform().setPosition(at);
        b.getComponent<engine::Rigidbody>()->setKinematic(true);
        b.isArmed = true;
        b.owner = engine::Ref<game::AttackComponent>(player);
        return b;
    }

    template <class T>
    int count() const {
        // Objects already marked destroyed may still be found until the engine removes them, so
        // they are left out of the count.
        int n = 0;
        for (T* t : eng.findObjectsOfType<T>()) n += !t->destroyed;
        return n;
    }

    void run(double seconds) {
        // The small margin stops rounding in the summed time from adding a step: run(0.12) makes
        // exactly 6 steps. A time that is no multiple of 0.02 is rounded up, so 0.03 would make 2.
        for (double t = 0; t < seconds - 1e-9; t += 0.02) eng.step(0.02);
    }

    game::PlayerAttackComponent* player = nullptr;
};

TEST_F(BombTest, PassesTakeAShareOfTheLifeLeftAndStopAtTheDrainCapWithoutEverHealing) {
    struct Case {
        // drainCap is a share of the maximum life, below which a pass may not bring the victim;
        // afterPasses holds the life expected after the first, second and third pass.
        float drainCap, life;
        std::vector<float> afterPasses;
    };
    // Each pass takes a tenth of what is left: 100, 90, 81, 72.9. With a cap of 0.3 on a maximum
    // of 100 the floor is 30, so 35 falls to 31.5, and the next pass, which would give 28.35,
    // stops at 30.
    const Case cases[] = {
        {0.0f, 100, {90, 81, 72.9f}},
        {0.3f, 35, {31.5f, 30, 30}},
        {0.3f, 20, {20, 20, 20}},  // already below the cap: never raised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        auto& victim = enemy({0, 0, 3});
        victim.setDrainCap(c.drainCap);
        victim.updateLife(c.life);
        const float energy = victim.getEnergy();
        LocalBombItem& bomb = armedAt({0, 0, 0});
        // The bomb destroys itself after its last pass, so its end is checked through this
        // reference, which turns false, and not through the plain C++ one.
        engine::Ref<LocalBombItem> alive(&bomb);
        // The first pass happens inside this call: the loop below compares the first expected life
        // before any time has run.
        bomb.explode();
        EXPECT_TRUE(bomb.hasExploded);
        EXPECT_FALSE(bomb.isArmed);
        for (float want : c.afterPasses) {
            EXPECT_NEAR(victim.getLife(), want, 1e-3f);
            // Passes are half a second apart, so each wait brings exactly one more before the next
            // comparison.
            run(0.5);
        }
        // Together with the loop's three waits this makes 1.6 seconds, by which time the bomb has
        // removed itself.
        run(0.1);
        EXPECT_LT(victim.getEnergy(), energy);
        EXPECT_FALSE(alive);
        // Destruction takes effect with a step. Without it the old victim would still stand in
        // range of the next case's bomb.
        eng.destroy(&victim.gameObject());
        eng.step(0.02);
    }
    // The text states 30% although three passes on a full life of 100 take 27.1, because each
    // share is of the life left.
    EXPECT_NE(make("StinkBomb").getStatsText().find("Damage: 30%   Drain: 15%   "), std::string::npos);
}

TEST_F(BombTest, TheBlastSparesItsOwnerTheDeadTheFarAndTheUnattackable) {
    player->setMaxLife(100);
    player->updateLife(100);
    auto& dead = enemy({1, 0, 0});
    // The life stays at 100 with only the flag set, so any damage dealt to the dead fighter would
    // show.
    dead.isDead = true;
    // Just outside the blast's reach, while the others stand within 2 units of it.
    auto& far = enemy({0, 0, 10.5f});
    auto& ally = enemy({0, 0, 2});
    ally.isInPeaceArea = true;  // may not be attacked here
    auto& near = enemy({2, 0, 0});
    // No step follows, so only the first pass has run and the one valid target is at 90, not 81.
    armedAt({0, 0, 0}).explode();
    EXPECT_FLOAT_EQ(player->getLife(), 100);
    EXPECT_FLOAT_EQ(dead.getLife(), 100);
    EXPECT_FLOAT_EQ(far.getLife(), 100);
    EXPECT_FLOAT_EQ(ally.getLife(), 100);
    EXPECT_FLOAT_EQ(near.getLife(), 90);
    EXPECT_TRUE(near.isStunned());
}

TEST_F(BombTest, AUsedBombDropsAnArmedCopyThatGoesOffOnTheGroundAndCannotBePickedUp) {
    LocalBombItem& stack = make("StinkBomb");
    stack.sn = "p,1,StinkBomb";
    ASSERT_TRUE(stack.pickUp(*player));
    const int before = stack.getCount();
    // Two units above the ground, so the dropped copy has to fall before it can land and go off.
    player->transform().setPosition({0, 2, 0});
    ASSERT_TRUE(stack.useItem(player));
    EXPECT_EQ(stack.getCount(), before - 1);
    LocalBombItem* copy = nullptr;
    // The stack itself is a LocalBombItem too and remains in the scene, so the copy is the one
    // that is not the stack.
    for (LocalBombItem* b : eng.findObjectsOfType<LocalBombItem>())
        if (b != &stack) copy = b;
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isArmed);
    EXPECT_EQ(copy->owner.get(), player);
    EXPECT_FALSE(copy->pickUp(*player));
    // Waits at most 100 steps, or 2 seconds, and stops at the step in which the copy explodes.
    for (int i = 0; i < 100 && !copy->hasExploded; ++i) eng.step(0.02);
    EXPECT_TRUE(copy->hasExploded);
    // An exploded bomb is no longer armed, so this refusal cannot rest on isArmed as the earlier
    // one could.
    EXPECT_FALSE(copy->pickUp(*player));
}

TEST_F(BombTest, AGrenadeReleasesOneBombAfterItsColliderGapAndIsGone) {
    auto& g = make<game::Grenade>("FragGrenade");
    g.sn = "p,2,FragGrenade";
    ASSERT_TRUE(g.pickUp(*player));
    // With a single grenade left, the launch sends g itself and not a copy; the checks on g below
    // depend on that.
    g.setCount(1);
    auto& target = enemy({0, 0, 5});
    engine::Ref<game::Weapon> flying(g.launchAt(target.transform().position()));
    ASSERT_TRUE(flying);
    EXPECT_TRUE(g.isArmed);
    // The collider is off at launch so that the grenade does not strike the thrower it leaves
    // from. Six steps later it is on again.
    EXPECT_FALSE(g.getComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(g.pickUp(*player));
    run(0.12);
    EXPECT_TRUE(g.getComponent<engine::Collider>()->enabled());
    // Still inside the thrower's body after the gap (a steep lob): no landing.
    ASSERT_NE(player->getComponent<engine::Collider>(), nullptr);
    g.onTriggerEnter(*player->getComponent<engine::Collider>());
    EXPECT_TRUE(g.isArmed);
    EXPECT_EQ(count<LocalBombItem>(), 0);
    // The contact is handed over directly, so the test does not depend on the flight path. After
    // the next step g is destroyed and only the flying reference may be asked about it.
    g.onTriggerEnter(*target.getComponent<engine::Collider>());
    eng.step(0.02);
    EXPECT_FALSE(flying);
    EXPECT_EQ(count<LocalBombItem>(), 1);
    for (LocalBombItem* b : eng.findObjectsOfType<LocalBombItem>()) {
        EXPECT_TRUE(b->isArmed);
        EXPECT_EQ(b->owner.get(), player);
    }
}

TEST_F(BombTest, AThrownGrenadeSteppedThroughPhysicsReleasesItsBombWhichGoesOffOnTheGround) {
    auto& g = make<game::Grenade>("FragGrenade");
    g.sn = "p,6,FragGrenade";
    ASSERT_TRUE(g.pickUp(*player));
    g.setCount(1);
    g.throwForceMultiplier = 6;  // a lob that comes down a few units ahead
    g.destroyAfterThrown = 5;    // long enough to land
    player->setMaxLife(100);
    player->updateLife(100);
    auto& target = enemy({0, 0, 6});
    player->setTarget(&target);
    g.attack();
    LocalBombItem* released = nullptr;
    // At most 200 steps, or 4 seconds, which stays within the 5 seconds of thrown life set above,
    // so the grenade cannot expire before the search ends.
    for (int i = 0; i < 200 && !released; ++i) {
        eng.step(0.02);
        for (LocalBombItem* b : eng.findObjectsOfType<LocalBombItem>()) released = b->destroyed ? nullptr : b;
    }
    ASSERT_TRUE(released);
    // Held by reference because the bomb removes itself after its passes; the loop below must not
    // touch it once it is gone.
    engine::Ref<LocalBombItem> bomb(released);
    for (int i = 0; i < 200 && bomb && !bomb->hasExploded; ++i) eng.step(0.02);
    ASSERT_TRUE(bomb);
    EXPECT_TRUE(bomb->hasExploded);
    EXPECT_LT(target.getLife(), 100);
    EXPECT_FLOAT_EQ(player->getLife(), 100);  // never its thrower
    EXPECT_EQ(count<game::Grenade>(), 0);
}

TEST_F(BombTest, AGasStickReleasesOneBombAndStaysUntilItsThrownLifeEnds) {
    auto& s = make<game::FartStick>("GasStick");
    s.sn = "p,3,GasStick";
    ASSERT_TRUE(s.pickUp(*player));
    s.setCount(1);
    auto& target = enemy({0, 0, 5});
    engine::Ref<game::Weapon> flying(s.launchAt(target.transform().position()));
    run(0.12);
    s.onTriggerEnter(*player->getComponent<engine::Collider>());  // the thrower's own body: no landing
    EXPECT_EQ(count<LocalBombItem>(), 0);
    s.onTriggerEnter(*target.getComponent<engine::Collider>());
    // A second contact must not release a second bomb: the first landing has already switched the
    // collider off and used up the release.
    s.onTriggerEnter(*target.getComponent<engine::Collider>());
    EXPECT_FALSE(s.getComponent<engine::Collider>()->enabled());
    EXPECT_EQ(count<LocalBombItem>(), 1);
    eng.step(0.02);
    // Unlike the grenade, which is gone one step after landing, the stick outlives its release and
    // goes only when its thrown life runs out.
    EXPECT_TRUE(flying);
    run(1.5);
    EXPECT_FALSE(flying);
}

TEST_F(BombTest, LauncherAmmoStaysInTheStackAndTellsThePlayerToLoadIt) {
    auto& shell = make<game::LauncherAmmo>("PotatoShell");
    shell.sn = "p,4,PotatoShell";
    ASSERT_TRUE(shell.pickUp(*player));
    const int before = shell.getCount();
    // Direct use and use from the inventory both return false and take nothing from the stack.
    EXPECT_FALSE(shell.useItem(player));
    EXPECT_FALSE(shell.onInventoryUse(*player));
    EXPECT_EQ(shell.getCount(), before);
}

TEST_F(BombTest, HomingAmmoTurnsToAPointSixAboveTheCurrentOpponentEachStep) {
    auto& ammo = make<game::HomingLauncherAmmo>("HomingPotato");
    ammo.sn = "p,5,HomingPotato";
    ASSERT_TRUE(ammo.pickUp(*player));
    ammo.setCount(1);
    ammo.throwTorqueMultiplier = 0;  // no spin: any turn is the steering's
    ammo.transform().setPosition({0, 1, 2});  // a launcher's nozzle, clear of the thrower's body
    // No opponent: the heading stays what the throw left.
    ammo.launchAt({0, 0, 30});
    // Read straight after the launch, before any step could steer. The dot product of two equal
    // unit rotations is 1, so a value near 1 below means no turn.
    const glm::quat heading = ammo.transform().rotation();
    run(0.1);
    EXPECT_NEAR(glm::dot(ammo.transform().rotation(), heading), 1.0f, 1e-4f);

    auto& first = enemy({20, 0, 0});
    player->setTarget(&first);
    run(0.04);
    auto facing = [&](const game::AttackComponent& f) {
        // The aim point is 6 units above the fighter's position, seen from where the ammunition is
        // now, so it is worked out anew at each check.
        const glm::vec3 want = glm::normalize(f.transform().position() + glm::vec3(0, 6, 0) - ammo.transform().position());
        return glm::dot(ammo.transform().forward(), want);
    };
    // A dot product of 0.98 allows about 11 degrees between the heading and the aim.
    EXPECT_GT(facing(first), 0.98f);
    auto& second = enemy({-20, 0, 0});
    // The second opponent stands on the opposite side, so passing requires the target to be read
    // during flight and not kept from the launch.
    player->setTarget(&second);
    run(0.04);
    EXPECT_GT(facing(second), 0.98f);
}

template <class T>
T& worn(game::AttackComponent& wearer) {
    // Puts a piece on without picking it up: a bare object with the component, linked both ways
    // through its owner and the wearer's equippedItems.
    auto& piece = engine::Engine::current().createObject(typeid(T).name()).addComponent<T>();
    piece.owner = engine::Ref<game::AttackComponent>(&wearer);
    wearer.equippedItems.emplace_back(&piece);
    return piece;
}

TEST_F(BombTest, AWornMaskAndHelmetSpareTheirShareOfThePasses) {
    struct Case {
        bool mask, helmet;
        double spared;
    };
    // The shares add up: 0.4 for the mask and 0.6 for the helmet make 1.0, so a fighter wearing
    // both is spared by every pass.
    const Case cases[] = {{false, false, 0.0}, {true, false, 0.4}, {false, true, 0.6}, {true, true, 1.0}};
    LocalBombItem& bomb = make("StinkBomb");
    bomb.owner = engine::Ref<game::AttackComponent>(player);
    bomb.stunner = false;
    // At a share of 0.4 or 0.6, 600 passes give a standard deviation of about 0.02, so the
    // tolerance of 0.06 is three deviations wide.
    constexpr int PASSES = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + std::to_string(c.helmet));
        auto& victim = enemy({0, 0, 3});
        if (c.mask) worn<game::MaskB>(victim);
        if (c.helmet) worn<game::HelmetB>(victim);
        int spared = 0;
        for (int i = 0; i < PASSES; ++i) {
            victim.updateLife(100);
            // Called directly, the effect runs without the bomb exploding, so one bomb serves all
            // the passes and cases.
            bomb.applyBombEffect(&victim);
            spared += victim.getLife() == 100;
        }
        EXPECT_NEAR(double(spared) / PASSES, c.spared, 0.06);
        // Shares of 0 and 1 leave nothing to chance and must be met exactly, without the
        // tolerance.
        if (c.spared == 0.0 || c.spared == 1.0) EXPECT_DOUBLE_EQ(double(spared) / PASSES, c.spared);
        eng.destroy(&victim.gameObject());
        eng.step(0.02);
    }
}

// Turns the roles round: another fighter owns the bombs, since a blast spares its owner, and the
// local player is the victim whose slots and equipment are stripped.
class SlotBombTest : public BombTest {
public:
    SlotBombTest() {
        thrower = &enemy({0, 0, 4});
        // Spared by every roll: what the variants strip goes whatever the roll.
        worn<game::MaskB>(*player);
        worn<game::HelmetB>(*player);
        player->setMaxLife(100);
        player->updateLife(100);
    }
    template <class T>
    T& carried(const std::string& name) {
        // Puts an item in the player's list without equipping it, so a test decides itself which
        // slot refers to it.
        auto& item = eng.createObject(name).addComponent<T>();
        item.owner = engine::Ref<game::AttackComponent>(player);
        player->itemList.emplace_back(&item);
        return item;
    }
    // The shipped bomb, its owner the other fighter.
    template <class B>
    B& bomb(const std::string& name) {
        B& b = make<B>(name);
        b.template getComponent<engine::Rigidbody>()->setKinematic(true);
        b.owner = engine::Ref<game::AttackComponent>(thrower);
        return b;
    }
    // The first live bomb in play, once one is there and has gone off.
    LocalBombItem* wentOff() {
        // Looks before each step, for up to 250 steps or 5 seconds, and gives null if nothing went
        // off. The bomb returned still destroys itself later, so use it before running time on.
        for (int i = 0; i < 250; ++i) {
            for (LocalBombItem* b : eng.findObjectsOfType<LocalBombItem>())
                if (!b->destroyed && b->hasExploded) return b;
            eng.step(0.02);
        }
        return nullptr;
    }
    game::AttackComponent* thrower = nullptr;
};

TEST_F(SlotBombTest, TheJammerEmptiesQuickSlotsHoldingLaunchersJetPacksOrFirearmsAndBagsTheHeldLauncher) {
    auto* launcher = game::ZELUtil::instantiate<game::LaunchingWeapon>("PotatoLauncher");
    ASSERT_TRUE(launcher);
    launcher->sn = "p,9,PotatoLauncher";
    ASSERT_TRUE(launcher->pickUp(*player));
    ASSERT_EQ(player->currentWeapon.get(), launcher);
    auto& gun = carried<game::RangedWeapon>("Gun");
    auto& star = carried<game::ThrowingWeapon>("Star");
    // The same class as the gun in slot 1, so its survival in slot 3 cannot come from its type.
    auto& rageGun = carried<game::RangedWeapon>("RageGun");
    player->slots[0] = engine::Ref<game::VorlikItem>(launcher);
    player->slots[1] = engine::Ref<game::VorlikItem>(&gun);
    player->slots[2] = engine::Ref<game::VorlikItem>(&star);
    player->slots[3] = engine::Ref<game::VorlikItem>(&rageGun);  // a rage slot: not the jammer's
    const std::size_t items = player->itemList.size();

    bomb<game::LocalBombItemLauncherJammer>("JamBomb").applyBombEffect(player);
    EXPECT_FLOAT_EQ(player->getLife(), 100);  // the roll spared the player
    EXPECT_FALSE(player->slots[0]);
    EXPECT_FALSE(player->slots[1]);
    EXPECT_EQ(player->slots[2].get(), &star);
    EXPECT_EQ(player->slots[3].get(), &rageGun);
    EXPECT_EQ(player->currentWeapon.get(), nullptr);
    EXPECT_FALSE(launcher->isEquipped());
    EXPECT_EQ(player->itemList.size(), items);  // emptied slots keep their items
}

TEST_F(SlotBombTest, TheSlotSmashEmptiesOneOfTheSixSlotsAtRandomWhateverTheRoll) {
    std::vector<game::VorlikItem*> items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(&carried<game::ThrowingWeapon>("Item" + std::to_string(i)));
        player->slots[std::size_t(i)] = engine::Ref<game::VorlikItem>(items.back());
    }
    auto& smash = bomb<game::LocalBombItemSlotSmash>("Slot Smash Bomb");
    std::set<std::size_t> emptied;
    for (int pass = 0; pass < 40; ++pass) {
        // All six are refilled before each pass, so exactly five must be left after it, however
        // many passes went before.
        for (std::size_t i = 0; i < 6; ++i) player->slots[i] = engine::Ref<game::VorlikItem>(items[i]);
        smash.applyBombEffect(player);
        int left = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            if (player->slots[i]) ++left;
            else emptied.insert(i);
        }
        ASSERT_EQ(left, 5);
    }
    // If each slot is equally likely, a given one is missed 40 times with a chance of (5/6)^40,
    // about 0.0007, so a false failure is rare.
    EXPECT_EQ(emptied.size(), 6u);  // every slot can be hit
    EXPECT_FLOAT_EQ(player->getLife(), 100);
    EXPECT_EQ(player->itemList.size(), 6u);
    // Another fighter has no slots: only the blast.
    auto& other = enemy({0, 0, 2});
    smash.owner = engine::Ref<game::AttackComponent>(player);
    smash.applyBombEffect(&other);
    // One pass of this bomb takes a twentieth, 100 to 95, where the StinkBomb takes a tenth.
    EXPECT_FLOAT_EQ(other.getLife(), 95);
}

// Another player's throw, as this client replays it on that player's character: the grenade lands by the local
// player and the bomb it lets go is the thrower's, so it strips the local player.
TEST_F(SlotBombTest, AnotherFightersJamAndSmashGrenadesStripTheLocalPlayerTheyLandBy) {
    auto* pack = game::ZELUtil::instantiate<game::JetPack>("Jet Pack");
    ASSERT_TRUE(pack);
    // Worn as the bag's "Equip" leaves it (this body has no bones to hang it on).
    pack->owner = engine::Ref<game::AttackComponent>(player);
    // A worn pack is known in three places, the item list, the equipped items and jetPack; the
    // jammer has to clear the last two and leave the first.
    player->itemList.emplace_back(pack);
    player->equippedItems.emplace_back(pack);
    player->jetPack = engine::Ref<game::JetPack>(pack);
    auto& star = carried<game::ThrowingWeapon>("Star");
    for (std::size_t i = 0; i < 6; ++i) player->slots[i] = engine::Ref<game::VorlikItem>(&star);
    // The pack replaces the star in slot 0, so all six slots are full and a count of 5 afterwards
    // means exactly one was emptied.
    player->slots[0] = engine::Ref<game::VorlikItem>(pack);
    const auto filled = [this] {
        int n = 0;
        for (const auto& s : player->slots) n += bool(s);
        return n;
    };

    const auto land = [this](const char* grenade) -> LocalBombItem* {
        auto& g = make<game::Grenade>(grenade);
        // The owner is set by hand because the thrower never picked the grenade up. It makes the
        // player's body a valid landing place and is passed on to the released bomb.
        g.owner = engine::Ref<game::AttackComponent>(thrower);
        engine::Ref<game::Weapon> flying(g.launchAt(player->transform().position()));
        if (!flying) return nullptr;
        run(0.12);
        flying->onTriggerEnter(*player->getComponent<engine::Collider>());
        return wentOff();
    };

    LocalBombItem* jam = land("JamGrenade");
    ASSERT_TRUE(jam);
    EXPECT_EQ(jam->owner.get(), thrower);
    EXPECT_TRUE(dynamic_cast<game::LocalBombItemLauncherJammer*>(jam));
    EXPECT_EQ(filled(), 5);  // the pack's slot; the star is no launcher
    EXPECT_FALSE(player->slots[0]);
    EXPECT_EQ(player->jetPack.get(), nullptr);
    EXPECT_FALSE(pack->isEquipped());
    EXPECT_EQ(pack->owner.get(), player);  // bagged, not lost
    // Lets the jam bomb finish its passes and disappear; otherwise wentOff could return it again
    // in place of the smash bomb.
    run(1.6);

    player->slots[0] = engine::Ref<game::VorlikItem>(&star);
    LocalBombItem* smash = land("SmashGrenade");
    ASSERT_TRUE(smash);
    EXPECT_TRUE(dynamic_cast<game::LocalBombItemSlotSmash*>(smash));
    // Checked before time moves on, since each further pass in range could empty another slot.
    EXPECT_EQ(filled(), 5);
    run(1.6);
    EXPECT_EQ(count<LocalBombItem>(), 0);
}

// The local player's own jam bomb reaches another player's character as this client shows it: it takes the
// worn jet pack off its back, and its life is that player's own client's to change.
TEST_F(SlotBombTest, TheOwnJamBombStripsAnotherPlayersCharacterInRangeAndLeavesItsLife) {
    // Done before the instantiation below, which asks for one of the actor types.
    game::registerActorTypes();
    auto* other = game::ZELUtil::instantiate<game::NetworkAttackComponent>("networkPlayer");
    ASSERT_TRUE(other);
    other->transform().setPosition({0, 0, 3});
    other->setMaxLife(100);
    other->updateLife(100);
    auto* pack = game::ZELUtil::instantiate<game::JetPack>("Jet Pack");
    ASSERT_TRUE(pack);
    pack->owner = engine::Ref<game::AttackComponent>(other);
    other->itemList.emplace_back(pack);
    other->equippedItems.emplace_back(pack);
    other->jetPack = engine::Ref<game::JetPack>(pack);
    const float life = other->getLife();

    auto& jam = bomb<game::LocalBombItemLauncherJammer>("JamBomb");
    jam.owner = engine::Ref<game::AttackComponent>(player);
    // The first pass reaches fighters in range within this call, so the results can be checked
    // without a step.
    jam.explode();
    EXPECT_EQ(other->jetPack.get(), nullptr);
    EXPECT_FALSE(pack->isEquipped());
    EXPECT_FLOAT_EQ(other->getLife(), life);
    EXPECT_FLOAT_EQ(player->getLife(), 100);  // never its owner
}

} // namespace
