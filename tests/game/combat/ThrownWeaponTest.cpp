// Thrown weapons and launchers: stacks splitting off flying copies, impacts, aiming, launcher loading,
// emptying and its caps, stepped through the engine's physics.

#include "CombatFixture.h"

#include "combat/Bombs.h"
#include "combat/FightCage.h"
#include "items/ItemSerializer.h"
#include "ui/GenericListUI.h"

#include "OpenList.h"

#include "engine/world/Media.h"

namespace {

using namespace combattest;
using game::LaunchingWeapon;
using game::ThrowingWeapon;

// Shared by the throwing and launcher tests: a local player with a hand, and helpers that put
// templates into a fighter's possession and count what appears in the world.
class ThrownWeaponTest : public CombatTest {
public:
    ThrownWeaponTest() {
        player = &localPlayer();
        // Tests that throw at a body move this child to 1.2 up, chest height, because the piece
        // starts from the hand and its arc depends on that point.
        engine::GameObject& hand = eng.createObject("rightHand", &player->transform());
        hand.setTag("playerLimb");
    }

    // Builds an item from its template and gives it to the holder by the normal pick-up. With the
    // default count of -1 the template's own count stays.
    template <class T = ThrowingWeapon>
    T& held(const std::string& name, game::AttackComponent& holder, int count = -1) {
        auto* w = game::ZELUtil::instantiate<T>(name);
        EXPECT_TRUE(w) << name;
        // The running number keeps serial numbers apart, even for two stacks of the same template:
        // "p,1,ThrowingStar" and then "p,2,ThrowingStar".
        w->sn = "p," + std::to_string(++serial) + "," + name;
        // Decided at compile time, because a launcher has no setCount and the call would not
        // compile for it.
        if constexpr (std::is_base_of_v<ThrowingWeapon, T>)
            if (count >= 0) w->setCount(count);
        EXPECT_TRUE(w->pickUp(holder));
        return *w;
    }

    // Looks through both items and particle systems, so one helper serves "PotatoLauncher" and
    // "StarSpark" alike. An object that is both would be counted twice.
    int objectsNamed(std::string_view name) const {
        int n = 0;
        for (auto* c : eng.findObjectsOfType<game::VorlikItem>()) n += c->gameObject().name() == name;
        for (auto* c : eng.findObjectsOfType<engine::ParticleSystem>()) n += c->gameObject().name() == name;
        return n;
    }

    // Compares the object itself and not its name, since a stack and the pieces split off it come
    // from the same template.
    static bool carries(const game::AttackComponent& f, const game::VorlikItem& item) {
        for (const auto& r : f.itemList)
            if (r.get() == &item) return true;
        return false;
    }

    game::PlayerAttackComponent* player = nullptr;
    int serial = 0;
};

TEST_F(ThrownWeaponTest, ALaunchSplitsACopyOffTheStackAndTheLastPieceFliesItself) {
    ThrowingWeapon& stack = held("ThrowingStar", *player, 2);
    ASSERT_EQ(player->currentWeapon.get(), &stack);
    const glm::vec3 at = stack.transform().position();

    // launchAt hands back a plain Weapon, so the cast is needed to reach wasThrown. It returns the
    // piece that flies, which may or may not be the stack.
    auto* first = dynamic_cast<ThrowingWeapon*>(stack.launchAt({0, 0, 10}));
    ASSERT_TRUE(first);
    EXPECT_NE(first, &stack);
    EXPECT_EQ(stack.getCount(), 1);
    EXPECT_EQ(player->currentWeapon.get(), &stack);
    EXPECT_FALSE(stack.wasThrown);
    EXPECT_EQ(first->owner.get(), player);
    EXPECT_EQ(first->gameObject().tag(), "weapon");
    EXPECT_TRUE(first->wasThrown);
    // The copy has no serial number: that stays with the stack it came from, so two objects do not
    // share one.
    EXPECT_FALSE(first->sn);
    EXPECT_EQ(first->gameObject().layer(), eng.layers().nameToLayer("projectile"));
    // As a trigger the piece passes through bodies and reports contact instead of bouncing off,
    // and as a non-kinematic body it is moved by the physics.
    EXPECT_TRUE(first->getComponent<engine::Collider>()->isTrigger);
    EXPECT_FALSE(first->getComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_FALSE(carries(*player, *first));
    (void)at;

    // With one piece left no copy is made. The stack itself is returned, its count falls to 0, and
    // it leaves both the item list and the hand.
    auto* second = stack.launchAt({0, 0, 10});
    EXPECT_EQ(second, &stack);
    EXPECT_EQ(stack.getCount(), 0);
    EXPECT_TRUE(stack.wasThrown);
    EXPECT_FALSE(carries(*player, stack));
    EXPECT_NE(player->currentWeapon.get(), &stack);
    // An emptied stack throws nothing more.
    EXPECT_EQ(stack.launchAt({0, 0, 10}), nullptr);
    EXPECT_EQ(stack.getCount(), 0);
}

TEST_F(ThrownWeaponTest, AThrownPieceRefusesPickUpAndVanishesAfterItsLife) {
    ThrowingWeapon& stack = held("ThrowingStar", *player, 3);
    // Held as a Ref because the piece is destroyed during the test. The Ref then reads as empty,
    // where a plain pointer would dangle.
    engine::Ref<game::Weapon> piece(stack.launchAt({0, 0, 10}));
    ASSERT_TRUE(piece);
    auto& enemy = fighter("Enemy", {3, 0, 0}, 1);
    EXPECT_FALSE(piece->pickUp(enemy));
    EXPECT_FALSE(piece->pickUp(*player));
    for (int i = 0; i < 70; ++i) eng.step(0.02);  // 1.4 s
    EXPECT_TRUE(piece);
    // Ten more steps make 1.6 seconds, so the piece's life ends between 1.4 and 1.6. The stack
    // stays at 2: a vanished piece is neither returned nor charged again.
    for (int i = 0; i < 10; ++i) eng.step(0.02);
    EXPECT_FALSE(piece);
    EXPECT_EQ(stack.getCount(), 2);
}

TEST_F(ThrownWeaponTest, ImpactParticlesShowOnceAndNeverForTheThrowersOwnBody) {
    ThrowingWeapon& stack = held("ThrowingStar", *player, 3);
    auto* piece = dynamic_cast<ThrowingWeapon*>(stack.launchAt({0, 0, 10}));
    ASSERT_TRUE(piece);
    // The limb is a child of the player, so the thrower's body has to be recognised through its
    // parents and not only on the object itself.
    engine::GameObject& limb = eng.createObject("hand", &player->transform());
    auto& own = limb.addComponent<engine::SphereCollider>();
    auto& other = fighter("Enemy", {0, 0, 5}, 1);
    struct Step {
        engine::Collider* contact;
        int sparks;
    };
    // The thrower's own limb comes first, to show that it does not use up the single impact. The
    // first contact with the enemy then makes one spark, and repeating it adds none.
    const Step steps[] = {{&own, 0}, {other.getComponent<engine::Collider>(), 1}, {other.getComponent<engine::Collider>(), 1}};
    for (const Step& s : steps) {
        piece->onTriggerEnter(*s.contact);
        EXPECT_EQ(objectsNamed("StarSpark"), s.sparks);
    }
    // The sparks go after their own duration.
    for (int i = 0; i < 30; ++i) eng.step(0.02);
    EXPECT_EQ(objectsNamed("StarSpark"), 0);
}

TEST_F(ThrownWeaponTest, TheAttackThrowsAtTheOpponentOrTenAheadAndTheFlyingPieceHurts) {
    ThrowingWeapon& stack = held("ThrowingStar", *player, 5);
    stack.throwForceMultiplier = 16;  // a soft throw whose arc comes down on a target 10 ahead
    // No opponent: the point 10 ahead, raised by 3 at the launch.
    stack.attack();
    EXPECT_TRUE(player->isThrowPending());
    stack.attack();  // a pending throw is not asked again
    // 25 steps are half a second, enough for the piece to leave the hand. The count falls from 5
    // to 4 and not to 3, because the second attack was dropped while the first throw was pending.
    for (int i = 0; i < 25; ++i) eng.step(0.02);
    EXPECT_EQ(stack.getCount(), 4);

    // Waits until the first throw is completely over, since an attack during a pending throw would
    // be ignored.
    for (int i = 0; i < 60; ++i) eng.step(0.02);
    ASSERT_FALSE(player->isThrowPending());
    auto& enemy = fighter("Enemy", {0, 0, 12}, 1);
    enemy.updateLife(100);
    player->setTarget(&enemy);
    stack.attack();
    // Stopping at 0.48 seconds catches the piece soon after its launch, while gravity has hardly
    // bent its path away from the direction it was thrown in.
    for (int i = 0; i < 24; ++i) eng.step(0.02);
    EXPECT_EQ(stack.getCount(), 3);
    ThrowingWeapon* piece = nullptr;
    // The earlier piece may still be listed in the step that destroys it, so pieces marked as
    // destroyed are passed over.
    for (ThrowingWeapon* t : eng.findObjectsOfType<ThrowingWeapon>())
        if (t->wasThrown && !t->destroyed) piece = t;
    ASSERT_TRUE(piece);
    // Flying at the opponent raised by 3.
    const glm::vec3 v = piece->getComponent<engine::Rigidbody>()->velocity();
    // The aim is the opponent's position raised by 3, seen from the piece. A dot product above
    // 0.95 allows about 18 degrees of difference.
    const glm::vec3 want = glm::normalize(enemy.transform().position() + glm::vec3(0, 3, 0) - piece->transform().position());
    EXPECT_GT(glm::dot(glm::normalize(v), want), 0.95f);
    // The moving piece hurts the fighter it touches; its own impact shows the sparks.
    const float before = enemy.getLife();
    enemy.onTriggerEnter(*piece->getComponent<engine::Collider>());
    // The two handlers do different work: the fighter's takes the damage and the piece's shows the
    // sparks. Physics would call both, so the test does as well.
    piece->onTriggerEnter(*enemy.getComponent<engine::Collider>());
    EXPECT_LT(enemy.getLife(), before);
    EXPECT_EQ(objectsNamed("StarSpark"), 1);
    // One hit per throw: touching the same body again, or another one, hurts nobody more.
    const float hit = enemy.getLife();
    auto& other = fighter("Other", {1, 0, 12}, 1);
    // Remembered before the contact, so the check holds whatever life a new fighter starts with.
    const float otherBefore = other.getLife();
    enemy.onTriggerEnter(*piece->getComponent<engine::Collider>());
    other.onTriggerEnter(*piece->getComponent<engine::Collider>());
    EXPECT_EQ(enemy.getLife(), hit);
    EXPECT_EQ(other.getLife(), otherBefore);
}

TEST_F(ThrownWeaponTest, AThrownPieceSteppedThroughPhysicsHurtsTheFighterItReachesOnce) {
    player->transform().find("rightHand")->setLocalPosition({0.3f, 1.2f, 0.2f});
    ThrowingWeapon& stack = held("ThrowingStar", *player, 5);
    auto& enemy = fighter("Enemy", {0, 0, 4}, 1);
    enemy.getComponent<engine::CapsuleCollider>()->radius = 0.5f;
    enemy.getComponent<engine::CapsuleCollider>()->height = 2.0f;
    enemy.setMaxLife(100);
    enemy.updateLife(100);
    player->setTarget(&enemy);
    stack.attack();
    // Stops at the first loss of life, or after 3 seconds if the piece misses. The check below
    // then fails instead of the loop running on.
    for (int i = 0; i < 150 && enemy.getLife() == 100; ++i) eng.step(0.02);
    EXPECT_LT(enemy.getLife(), 100);
    EXPECT_FLOAT_EQ(player->getLife(), player->getMaxLife());  // leaving the thrower's hand hurts nobody
    const float hit = enemy.getLife();
    for (int i = 0; i < 20; ++i) eng.step(0.02);
    EXPECT_EQ(enemy.getLife(), hit);  // passing on through the body hurts no more
    EXPECT_EQ(objectsNamed("StarSpark"), 1);  // the impact shows once
    EXPECT_EQ(stack.getCount(), 4);
}

TEST_F(ThrownWeaponTest, AStarThrownFromTheHandAtATappedBodyLandsWhicheverWayTheThrowerFaces) {
    // A brawler's body, a hand at chest height, the tap on the near side of the chest: the throw rises 3 above
    // the tap and comes down on the body at a fighting distance, facing any way.
    player->transform().find("rightHand")->setLocalPosition({0.3f, 1.2f, 0.2f});
    // Four distances times four directions are 16 throws, so 25 pieces are enough and 9 remain. A
    // stack that ran out would leave the hand halfway through.
    ThrowingWeapon& stack = held("ThrowingStar", *player, 25);
    auto& enemy = fighter("Enemy", {0, 0, 0}, 1);
    enemy.getComponent<engine::CapsuleCollider>()->radius = 0.5f;
    enemy.getComponent<engine::CapsuleCollider>()->height = 2.0f;
    enemy.setMaxLife(100);
    int throws = 0;
    for (const float distance : {1.0f, 1.5f, 3.0f, 5.0f})
        for (const glm::vec3 facing : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0)}) {
            SCOPED_TRACE(testing::Message() << "distance " << distance << " facing " << facing.x << "," << facing.z);
            // Filled up again before each throw, because the waiting loop below recognises a hit
            // by life being different from 100.
            enemy.updateLife(100);
            enemy.transform().setPosition(distance * facing);
            player->transform().lookAt(distance * facing);
            eng.step(0.02);
            // The tapped point lies half a unit nearer than the body's centre and 1.2 up. At
            // distance 3 facing along z, the enemy stands at (0, 0, 3) and the tap is at (0, 1.2,
            // 2.5).
            player->throwAt(enemy.transform().position() - 0.5f * facing + glm::vec3(0, 1.2f, 0));
            ++throws;
            for (int i = 0; i < 100 && enemy.getLife() == 100; ++i) eng.step(0.02);
            EXPECT_LT(enemy.getLife(), 100);
            for (int i = 0; i < 80; ++i) eng.step(0.02);  // the throw's wind-down
        }
    EXPECT_EQ(stack.getCount(), 25 - throws);
    EXPECT_FLOAT_EQ(player->getLife(), player->getMaxLife());
}

TEST_F(ThrownWeaponTest, AGrenadeOrGasStickThrownAtATappedBodyLetsItsBombGoAtIt) {
    player->transform().find("rightHand")->setLocalPosition({0.3f, 1.2f, 0.2f});
    for (const char* name : {"FragGrenade", "GasStick"})
        for (const float distance : {1.5f, 3.0f, 5.0f}) {
            SCOPED_TRACE(testing::Message() << name << " at " << distance);
            ThrowingWeapon& stack = held(name, *player, 2);
            // The direction changes with the distance, so the throws do not share one line. For
            // 1.5 it is about (0.83, 0, -0.55), which puts the enemy at about (1.25, 0, -0.83).
            const glm::vec3 facing = glm::normalize(glm::vec3(distance, 0, -1.0f));
            auto& enemy = fighter("Enemy", distance * facing, 1);
            enemy.getComponent<engine::CapsuleCollider>()->radius = 0.5f;
            enemy.getComponent<engine::CapsuleCollider>()->height = 2.0f;
            // Bombs from earlier rounds may still be around, so the ones present now are noted and
            // only a bomb outside this list counts as this throw's.
            const std::vector<game::LocalBombItem*> earlier = eng.findObjectsOfType<game::LocalBombItem>();
            player->throwAt(enemy.transform().position() - 0.5f * facing + glm::vec3(0, 1.2f, 0));
            game::LocalBombItem* bomb = nullptr;
            for (int i = 0; i < 100 && !bomb; ++i) {
                eng.step(0.02);
                for (auto* b : eng.findObjectsOfType<game::LocalBombItem>())
                    if (std::find(earlier.begin(), earlier.end(), b) == earlier.end()) bomb = b;
            }
            ASSERT_TRUE(bomb);
            // Height is left out of the distance, because the bomb may be let go on the chest or
            // land on the ground beside the feet.
            const glm::vec3 d = bomb->transform().position() - enemy.transform().position();
            EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 1.5f);  // on the body, or at its feet
            EXPECT_EQ(bomb->owner.get(), player);
            for (int i = 0; i < 100; ++i) eng.step(0.02);  // the bomb's passes and the throw's wind-down
            // The order matters: the stack leaves the hand, then the item list, and only then is
            // it destroyed. The next round's held() then finds a free hand and no entry for a dead
            // object.
            stack.placeInBag(true);
            player->removeFromItemList(stack);
            eng.destroy(&stack.gameObject());
            eng.destroy(&enemy.gameObject());
            eng.step(0.02);
        }
}

TEST_F(ThrownWeaponTest, StackTextsWeightRecordAndPlaceholders) {
    ThrowingWeapon& stack = held("ThrowingStar", *player, 25);
    // 25 pieces weigh 5, so one star is 0.2. The bag test further down builds on this weight.
    EXPECT_FLOAT_EQ(stack.getCarryingWeight(), 5.0f);
    stack.setCount(7);
    EXPECT_EQ(stack.getStatusText(), "7");
    const std::string stats = stack.getStatsText();
    // The compared tail is 17 characters long: three spaces, "Quantity: 7" with its 11, and three
    // spaces. A count of two digits would need a longer cut.
    EXPECT_EQ(stats.substr(stats.size() - 17), "   Quantity: 7   ");
    EXPECT_EQ(stack.getPlaceholderName(), "ObjectPlaceHolder");
    auto* ball = game::ZELUtil::instantiate<ThrowingWeapon>("Dodgeball");
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->getPlaceholderName(), "ObjectPlaceHolder2");
    // Built without a template, so 25 is the class's own starting count.
    EXPECT_EQ(ThrowingWeapon().getCount(), 25);

    game::ItemSerializer record;
    stack.saveToItemList(2, record);
    // The list position is part of the key, so position 2 gives "saveItemList2count". Loading must
    // use the same position to find the value.
    EXPECT_EQ(record.getInt("saveItemList2count"), 7);
    // A different kind of thrown weapon reads the same record, which shows that the count comes
    // from the record and not from the template.
    ball->loadToItemList(2, record);
    EXPECT_EQ(ball->getCount(), 7);
}

// ---- launchers

class LauncherTest : public ThrownWeaponTest {
public:
    // Picked up while another weapon is in hand it goes to the bag, so it is taken in hand as a player would.
    LaunchingWeapon& launcher(game::AttackComponent& holder) {
        LaunchingWeapon& gun = held<LaunchingWeapon>("PotatoLauncher", holder);
        // With a free hand the pick-up alone equips the launcher, and a further useItem could only
        // disturb that, so it is called just when something else is held.
        if (holder.currentWeapon.get() != &gun) gun.useItem(&holder);
        return gun;
    }
};

TEST_F(LauncherTest, ALoadedStackFiresFromTheNozzleUntilEmptyAndTheEmptyingLaunchIsSilent) {
    ThrowingWeapon& stack = held("ThrowingStar", *player, 3);
    LaunchingWeapon& gun = launcher(*player);
    ASSERT_EQ(player->currentWeapon.get(), &gun);
    ASSERT_TRUE(gun.nozzle);
    EXPECT_EQ(gun.overrideThrowAnimName, "Fire Launcher");
    EXPECT_FALSE(gun.isLoaded());
    gun.launchSound = engine::AudioClip::named("pop");
    gun.loadAmmo(stack);
    EXPECT_EQ(gun.ammoName, "ThrowingStar");
    // The sound is played by the stack and not by the launcher, so it is the stack's own source
    // that is counted.
    auto* source = stack.getComponent<engine::AudioSource>();
    ASSERT_TRUE(source);
    // The first two shots split copies off and each plays once. The third sends the stack itself
    // away and plays nothing, so the total stays at 2.
    const int plays[] = {1, 2, 2};
    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(gun.isLoaded());
        game::Weapon* p = gun.launchAt({0, 0, 20});
        ASSERT_TRUE(p);
        EXPECT_TRUE(dynamic_cast<ThrowingWeapon*>(p)->wasThrown);
        EXPECT_EQ(source->oneShotCount(), plays[shot]);
    }
    EXPECT_FALSE(gun.isLoaded());
    // Emptying the stack clears the ammunition's name as well. A launcher whose stack is merely
    // missing keeps its name, as a later test checks.
    EXPECT_FALSE(gun.ammoName);
    EXPECT_EQ(gun.launchAt({0, 0, 20}), nullptr);
}

TEST_F(LauncherTest, TheHoldersThrowFiresTheLauncherAfterAMomentAndTheLauncherStaysInHand) {
    ThrowingWeapon& stack = held("ThrowingStar", *player, 4);
    LaunchingWeapon& gun = launcher(*player);
    gun.loadAmmo(stack);
    player->throwAt({0, 0, 20});
    EXPECT_TRUE(player->isThrowPending());
    // Nothing has left after 0.4 seconds, and one piece has by 0.5, so the shot falls between the
    // two. A change to the delay has to stay inside this window.
    eng.runFor(0.4, 0.02);
    EXPECT_EQ(stack.getCount(), 4);
    eng.runFor(0.1, 0.02);
    EXPECT_EQ(stack.getCount(), 3);
    EXPECT_EQ(player->currentWeapon.get(), &gun);
    EXPECT_TRUE(carries(*player, gun));
    // The stack sat at the nozzle when the piece left.
    EXPECT_LT(glm::distance(stack.transform().position(), gun.nozzle->transform().position()), 1e-4f);
}

TEST_F(LauncherTest, AMissingStackFiresNothingAndOnlyTheLocalPlayerIsTold) {
    LaunchingWeapon& gun = launcher(*player);
    // Only the name is set and no such stack is carried, so the launch has a name to look for and
    // finds nothing.
    gun.ammoName = "ThrowingStar";
    EXPECT_EQ(gun.launchAt({0, 0, 20}), nullptr);
    EXPECT_EQ(hudLinesWith("noAmmoLoaded"), 1);
    EXPECT_EQ(gun.ammoName, "ThrowingStar");

    auto& enemy = fighter("Enemy", {5, 0, 0}, 1);
    LaunchingWeapon& other = launcher(enemy);
    other.ammoName = "ThrowingStar";
    // The same failure on another fighter's launcher. The HUD total stays at 1, so the line was
    // not shown a second time for somebody else's weapon.
    EXPECT_EQ(other.launchAt({0, 0, 0}), nullptr);
    EXPECT_EQ(hudLinesWith("noAmmoLoaded"), 1);
}

TEST_F(LauncherTest, ProjectilesAreMultipliedAndCappedAtTheirMaximum) {
    struct Case {
        float damage, maxDamage, multiplier;
        bool modifyTorque;
        float wantDamage, wantTorque;
    };
    // Damage 10 times 1.5 is 15, which a maximum of 12 cuts to 12. Torque goes from 500 to 1500
    // through the launcher's factor 3, or stays at 500 when the piece opts out. Force doubles to
    // 100 in each row, whatever the torque flag says.
    const Case cases[] = {
        {10, 12, 1.5f, true, 12, 1500},
        {10, 20, 1.5f, true, 15, 1500},
        {10, 20, 1.5f, false, 15, 500},
    };
    for (const Case& c : cases) {
        LaunchingWeapon gun;
        gun.throwForceMultiplier = 2;
        gun.throwTorqueMultiplier = 3;
        // The maximum is set before the multiplier, because setting the multiplier caps it at the
        // maximum in force at that moment.
        gun.setMaxDamageMultiplier(2);
        gun.setDamageMultiplier(c.multiplier);
        ThrowingWeapon piece;
        piece.setMaxDamage(c.maxDamage);
        piece.setDamage(c.damage);
        piece.launcherModifyTorque = c.modifyTorque;
        gun.modifyProjectile(piece);
        EXPECT_FLOAT_EQ(piece.getDamage(), c.wantDamage);
        EXPECT_FLOAT_EQ(piece.throwTorqueMultiplier, c.wantTorque);
        EXPECT_FLOAT_EQ(piece.throwForceMultiplier, 100);
    }
}

TEST_F(LauncherTest, TheMultiplierIsCappedAndTheRecordLoadsTheMaximumFirst) {
    LaunchingWeapon& gun = launcher(*player);
    EXPECT_NE(gun.getStatsText().find("1.20X(1.50X max)"), std::string::npos);
    gun.setDamageMultiplier(1.49f);
    // 1.49 plus 0.02 would be 1.51, so the last upgrade step lands on the maximum of 1.5 instead
    // of passing it.
    gun.setDamageMultiplier(gun.getDamageMultiplier() + 0.02f);
    EXPECT_FLOAT_EQ(gun.getDamageMultiplier(), 1.5f);

    struct Case {
        std::optional<float> multiplier, maximum;
        float wantMultiplier, wantMaximum;
    };
    // A record without the keys keeps the template's values rather than zeroing every launch.
    const Case cases[] = {{1.4f, 1.6f, 1.4f, 1.6f}, {1.7f, 1.6f, 1.6f, 1.6f}, {std::nullopt, std::nullopt, 1.2f, 1.5f}};
    // The second row shows why the maximum is loaded first: 1.7 is cut to the record's 1.6. Loaded
    // the other way round, it would be cut to the template's 1.5 and stay there.
    for (const Case& c : cases) {
        auto* loaded = game::ZELUtil::instantiate<LaunchingWeapon>("PotatoLauncher");
        game::ItemSerializer record;
        if (c.multiplier) record.addFloat("saveItemList0damageMultiplier", *c.multiplier);
        if (c.maximum) record.addFloat("saveItemList0maxDamageMultiplier", *c.maximum);
        loaded->loadToItemList(0, record);
        EXPECT_FLOAT_EQ(loaded->getDamageMultiplier(), c.wantMultiplier);
        EXPECT_FLOAT_EQ(loaded->getMaxDamageMultiplier(), c.wantMaximum);
        EXPECT_EQ(loaded->ammoName, "");
        EXPECT_FALSE(loaded->isLoaded());
    }
    gun.ammoName = "ThrowingStar";
    game::ItemSerializer saved;
    gun.saveToItemList(1, saved);
    EXPECT_EQ(saved.getString("saveItemList1ammo"), "ThrowingStar");
}

TEST_F(LauncherTest, ARemoteOwnersAmmoNameBuildsOnlyThrownWeapons) {
    auto& remote = fighter<game::NetworkAttackComponent>("Remote", {5, 0, 0});
    LaunchingWeapon& gun = launcher(remote);
    // A launcher is not a thrown weapon, so naming it as ammunition must build nothing. The one
    // PotatoLauncher counted below is the gun itself.
    gun.ammoName = "PotatoLauncher";
    EXPECT_FALSE(gun.isLoaded());
    eng.step(0.02);
    EXPECT_EQ(objectsNamed("PotatoLauncher"), 1);
    gun.ammoName = "ThrowingStar";
    // ASSERT guards the lines below, which follow gun.ammo. Asking isLoaded is what builds the
    // named stack for a remote owner, and the stack goes onto that owner's item list.
    ASSERT_TRUE(gun.isLoaded());
    EXPECT_TRUE(carries(remote, *gun.ammo));
    EXPECT_TRUE(gun.launchAt({0, 0, 0}));
}

TEST_F(LauncherTest, TheOptionsListEquipsAndTheAmmoListLoadsACarriedStack) {
    LaunchingWeapon& gun = launcher(*player);
    // Two steps are run first so that the list and its rows exist before they are read. It returns
    // the open list and its rows together.
    auto openRows = [&] {
        eng.step(0.02);
        eng.step(0.02);
        return testsupport::openListRows(eng);
    };
    EXPECT_EQ(gun.getUseLabel(), "Options");
    EXPECT_FALSE(gun.onInventoryUse(*player));
    auto [options, rows] = openRows();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->titleLabel->getText(), "PotatoLauncher");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->mainLabel->getText(), "Unequip");
    EXPECT_EQ(rows[1]->mainLabel->getText(), "Ammo: Empty");
    rows[1]->onClickEvent();  // nothing thrown is carried: the empty ammunition list
    auto [none, noRows] = openRows();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->titleLabel->getText(), "You have no ammo!");
    EXPECT_TRUE(noRows.empty());
    // Destroyed at once and not at the end of the step, so that the next openRows does not find
    // this list in place of the new one.
    eng.destroyImmediate(&none->gameObject());

    ThrowingWeapon& stars = held("ThrowingStar", *player, 4);
    // Within the 5 a player without a back pack carries, so the launcher fits in the bag below.
    held<game::ThrowingWeapon>("PotatoShell", *player, 3);
    gun.openAmmoMenu();
    auto [choose, stacks] = openRows();
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->titleLabel->getText(), "Choose Ammo");
    // ASSERT on the size comes before the rows are indexed. Stacks appear in the order in which
    // they were picked up.
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[0]->mainLabel->getText(), "ThrowingStar");
    EXPECT_EQ(stacks[1]->mainLabel->getText(), "PotatoShell");
    stacks[0]->onClickEvent();
    // Choosing a row sets both the link to the stack and its name. The name is what gets saved,
    // while the link tells two stacks of the same kind apart.
    EXPECT_EQ(gun.ammo.get(), &stars);
    EXPECT_EQ(gun.ammoName.value_or(""), "ThrowingStar");
    EXPECT_TRUE(gun.isLoaded());
    eng.step(0.02);

    gun.onInventoryUse(*player);
    auto [again, loadedRows] = openRows();
    ASSERT_EQ(loadedRows.size(), 2u);
    EXPECT_EQ(loadedRows[1]->mainLabel->getText(), "Ammo: ThrowingStar");
    // Unequipping bags the launcher and the list then offers to equip it again.
    loadedRows[0]->onClickEvent();
    EXPECT_FALSE(gun.isEquipped());
    EXPECT_EQ(player->currentWeapon.get(), nullptr);
    EXPECT_TRUE(carries(*player, gun));
    // Bagging the launcher does not unload it, so it is ready to fire as soon as it is equipped
    // again.
    EXPECT_EQ(gun.ammo.get(), &stars);
    gun.onInventoryUse(*player);
    auto [bagged, baggedRows] = openRows();
    ASSERT_EQ(baggedRows.size(), 2u);
    EXPECT_EQ(baggedRows[0]->mainLabel->getText(), "Equip");
    baggedRows[0]->onClickEvent();
    EXPECT_TRUE(gun.isEquipped());
    EXPECT_EQ(player->currentWeapon.get(), &gun);
}

// The bag rule decides: ammunition beyond what the bag holds keeps the launcher in hand.
TEST_F(LauncherTest, UnequippingIntoABagThatCannotHoldTheLauncherLeavesItInHand) {
    LaunchingWeapon& gun = launcher(*player);
    // The launcher is already in hand, so both stacks go to the bag: 4 stars at 0.2 are 0.8, and
    // 20 shells add 4.0.
    held("ThrowingStar", *player, 4);
    held<game::ThrowingWeapon>("PotatoShell", *player, 20);  // 4.8 carried, the launcher's 1 more is over 5
    // The qualified call skips the launcher's own version, which would open the options list, and
    // runs the plain equip and unequip step directly.
    EXPECT_FALSE(gun.EquipmentItem::onInventoryUse(*player));
    EXPECT_TRUE(gun.isEquipped());
    EXPECT_EQ(player->currentWeapon.get(), &gun);
}

TEST_F(LauncherTest, OnlyALauncherWaitsForAmmoAndItIsFullyUpgradedOnlyWithItsMultiplierAtTheMaximum) {
    game::Weapon plain;
    // A plain weapon counts as loaded from the start, so code that asks before an attack needs no
    // special case for weapons without ammunition.
    EXPECT_TRUE(plain.isLoaded());
    LaunchingWeapon& gun = launcher(*player);
    EXPECT_FALSE(gun.isLoaded());
    struct Case {
        float multiplier, maxMultiplier, damage, maxDamage, clash, maxClash;
        bool full;
    };
    // The first row has all three values at their maximum. Each of the others lowers exactly one
    // of them, so a value left out of the check would show up as its own failing row.
    const Case cases[] = {
        {1.5f, 1.5f, 5, 5, 3, 3, true},
        {1.48f, 1.5f, 5, 5, 3, 3, false},  // the multiplier alone keeps it upgradable
        {1.5f, 1.5f, 4, 5, 3, 3, false},
        {1.5f, 1.5f, 5, 5, 2, 3, false},
    };
    for (const Case& c : cases) {
        // Maximum before value again: the launcher is reused from row to row, and a multiplier set
        // first would be held to the previous row's maximum.
        gun.setMaxDamageMultiplier(c.maxMultiplier);
        gun.setDamageMultiplier(c.multiplier);
        gun.setMaxDamage(c.maxDamage);
        gun.setDamage(c.damage);
        gun.setMaxClash(c.maxClash);
        gun.setClash(c.clash);
        EXPECT_EQ(gun.isFullyUpgraded(), c.full) << c.multiplier << " " << c.damage << " " << c.clash;
    }
}

} // namespace

namespace {

TEST_F(ThrownWeaponTest, TheFightCageStandsFortyFiveSecondsFromItsMakingAndIsReusedMeanwhile) {
    auto* cage = game::ZELUtil::findOrCreate<game::FightCage>(game::FightCage::OBJECT_NAME);
    ASSERT_TRUE(cage);
    // The Ref empties itself when the cage is destroyed, which is how its end is observed.
    engine::Ref<game::FightCage> first(cage);
    // The checks fall at 30, 44.8 and 45.2 seconds. Finding the cage again at 30 must not restart
    // its time, or it would still stand at the last check.
    eng.runFor(30, 0.1);
    EXPECT_EQ(game::ZELUtil::findOrCreate<game::FightCage>(game::FightCage::OBJECT_NAME), first.get());
    eng.runFor(14.8, 0.1);
    EXPECT_TRUE(first);
    eng.runFor(0.4, 0.1);
    EXPECT_FALSE(first);
}

} // namespace
