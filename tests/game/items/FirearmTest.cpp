// Firearms offline: the clip and the rate limit, the spread, what the ray meets, the menus, the stats text and
// the clip found again after a load.

#include "ItemFixture.h"

#include "combat/HitReceivers.h"
#include "core/QuestInitializer.h"
#include "ui/GenericListUI.h"

#include "OpenList.h"

#include <ui/Canvas.h>

#include "engine/Random.h"
#include "engine/world/Camera.h"

#include <glm/geometric.hpp>

namespace itemtest {
namespace {

// A fighter that records the shots it takes.
class ShotCatcher : public game::AttackComponent {
public:
    // Gets one entry per hit in shot order, so its size doubles as the hit count that the tests
    // compare.
    std::vector<glm::vec3> directions;
    // The shot hands over the shooter's position, the shot's direction and the struck fighter's position.
    void receiveRayHit(game::AttackComponent* attacker, const glm::vec3&, const glm::vec3& direction, const glm::vec3&) override {
        (void)attacker;
        // Only the direction is kept; both positions are ignored, so a test that needs the point
        // of impact would have to extend this recorder.
        directions.push_back(direction);
    }
};

// Sets up a player with a camera and crosshair. A test puts a gun in the hand with hold(), places
// a recorder ahead with target(), lets the rate limit run out with frames(), and then calls
// attack() directly.
class FirearmTest : public ItemTest {
protected:
    FirearmTest() {
        item("weapons/Gun", "RangedWeapon", {{"maxLife", 100}, {"life", 100}});
        // Without a count field this clip keeps the class default, read as 8 in the stats test,
        // while the big one is given 30. clip() overwrites either with setCount().
        item("weapons/Clip", "AmmoClip", {});
        item("weapons/Big Clip", "AmmoClip", {{"count", 30}});
        me = &player();
        eng.createObject("rightHand", &me->transform()).setTag("playerLimb");
        // The camera at the player's position looks along +z; the crosshair sits 10 ahead.
        engine::GameObject& eye = eng.createObject("PlayerCamera");
        me->playerCamera = engine::Ref<engine::Camera>(&eye.addComponent<engine::Camera>());
        crosshair = &eng.createObject("Crosshair");
        crosshair->transform().setPosition({0, 0, 10});
        me->crosshair = engine::Ref<engine::GameObject>(crosshair);
    }
    // The instance is static, so a value set by one test would be seen by the next. This
    // destructor runs before the base one, while the engine is still alive.
    ~FirearmTest() override { game::QuestInitializer::instance.reset(); }

    // Goes around useItem(): the gun becomes the current weapon but does not enter equippedItems,
    // so isEquipped() and the crosshair delay play no part. With 0 rounds the gun stays unloaded.
    game::RangedWeapon& hold(int rounds) {
        auto& gun = make<game::RangedWeapon>("Gun");
        carry(gun);
        me->currentWeapon = engine::Ref<game::Weapon>(&gun);
        // The clip is both loaded and listed among the carried items, which is why spending its
        // last round has to clear both places.
        if (rounds > 0) gun.setLoadedAmmo(&clip(rounds));
        return gun;
    }
    game::AmmoClip& clip(int rounds, const std::string& name = "Clip") {
        auto& c = make<game::AmmoClip>(name);
        c.setCount(rounds);
        carry(c);
        return c;
    }
    // Writes the owner and the list entry by hand instead of calling pickUp(), so the capacity
    // rule cannot refuse the item.
    void carry(VorlikItem& i) {
        i.owner = engine::Ref<game::AttackComponent>(me);
        me->itemList.emplace_back(&i);
    }
    // A wide body on the enemies' limb layer (or a wall on the ground layer) that far ahead.
    ShotCatcher& target(float z, int layer = 11) {
        engine::GameObject& o = eng.createObject("Target");
        o.setLayer(layer);
        o.transform().setPosition({0, 0, z});
        o.addComponent<engine::BoxCollider>().size = {200, 200, 1};
        return o.addComponent<ShotCatcher>();
    }
    void frames(double seconds) {
        // A duration that is not a whole number of steps is rounded up: 0.25 s takes 13 steps, or
        // 0.26 s. Callers add some margin to the time they need, such as 1.1 s for one shot a
        // second.
        for (double t = 0; t < seconds; t += 1.0 / 50) eng.step(1.0 / 50);
    }

    // Both objects belong to the engine. They are filled in by the constructor body because
    // player() needs the types that the base constructor registers.
    game::PlayerAttackComponent* me = nullptr;
    engine::GameObject* crosshair = nullptr;
};

TEST_F(FirearmTest, AOneRoundClipFiresOnceThenTheWeaponIsUnloaded) {
    ShotCatcher& body = target(10);
    game::RangedWeapon& gun = hold(1);
    // Taken while the clip is still loaded, because the gun lets go of it with the last shot. The
    // reference turns null once the object is destroyed.
    engine::Ref<game::AmmoClip> loaded = gun.loadedAmmo;
    frames(1.1);  // a shot a second at most, counted from the clock's start
    gun.attack();
    EXPECT_EQ(body.directions.size(), 1u);
    EXPECT_EQ(gun.loadedAmmo.get(), nullptr);
    // The list is already free of the clip before any further step; the object itself is checked
    // after one.
    EXPECT_TRUE(me->getItemsOfType<game::AmmoClip>().empty());
    eng.step(1.0 / 50);
    EXPECT_EQ(loaded.get(), nullptr);  // the clip's object is gone
    // Waits past the one-second limit, so the second attack fails for want of ammunition and not
    // because it came too soon.
    frames(1.5);
    gun.attack();
    EXPECT_EQ(body.directions.size(), 1u);
    EXPECT_TRUE(gameLineHas("noAmmoLoaded"));
}

TEST_F(FirearmTest, TheRateOfFireLimitsShotsOnThePhysicsClock) {
    ShotCatcher& body = target(10);
    game::RangedWeapon& gun = hold(5);
    // Two shots a second means a gap of 1 / 2 = 0.5 s.
    gun.setFireRate(2);
    frames(1);
    gun.attack();
    const float first = gun.lastShotTime;
    EXPECT_FLOAT_EQ(first, eng.fixedTime());
    frames(0.3);
    gun.attack();  // within 0.5 s: nothing, no round spent
    EXPECT_EQ(body.directions.size(), 1u);
    EXPECT_EQ(gun.loadedAmmo->getCount(), 4);
    // A refused attack must leave the time alone; if it moved, repeated triggering would keep
    // pushing the next shot back.
    EXPECT_FLOAT_EQ(gun.lastShotTime, first);
    // 0.3 s and 0.25 s together pass the 0.5 s gap counted from the first shot.
    frames(0.25);
    gun.attack();
    EXPECT_EQ(body.directions.size(), 2u);
    EXPECT_EQ(gun.loadedAmmo->getCount(), 3);
}

TEST_F(FirearmTest, TheSpreadIsUniformWithinOneMinusAccuracyTimesTwoPointTwoPerAxis) {
    ShotCatcher& body = target(10);
    game::RangedWeapon& gun = hold(50);
    // The spread is added to this aim point and not to the direction. At 10 ahead, an offset of
    // 1.1 on one side axis turns the shot by about 6 degrees.
    const glm::vec3 aim = crosshair->transform().position();
    frames(1.1);
    gun.attack();
    ASSERT_EQ(body.directions.size(), 1u);
    EXPECT_NEAR(glm::distance(body.directions[0], glm::vec3(0, 0, 1)), 0, 1e-5f);  // accuracy 1: no spread
    gun.setAccuracy(0.5f);
    for (std::uint32_t seed : {1u, 7u, 99u, 2024u}) {
        // The wait comes before the seeding, so nothing drawn during these steps can shift the
        // sequence that the shot uses.
        frames(1.1);
        eng.random().setSeed(seed);
        // A second generator with the same seed predicts the shot. It matches only while the gun
        // draws one number per axis in the order x, y, z, with no other draw before them.
        engine::Random same(seed);
        glm::vec3 expected = aim;
        for (int axis = 0; axis < 3; ++axis) {
            // With accuracy 0.5 the half-width is 1 - 0.5 = 0.5, and 0.5 * 2.2 gives at most 1.1
            // either way.
            const float offset = same.range(-0.5f, 0.5f) * 2.2f;
            EXPECT_LE(std::abs(offset), 1.1f);
            expected[axis] += offset;
        }
        // The recorder keeps its earlier hits, so the check is for one more entry and not for a
        // fixed size.
        const std::size_t before = body.directions.size();
        gun.attack();
        ASSERT_EQ(body.directions.size(), before + 1) << seed;
        EXPECT_NEAR(glm::distance(body.directions.back(), glm::normalize(expected)), 0, 1e-5f) << seed;
    }
}

TEST_F(FirearmTest, TheRayReachesHalfTheRangeOnTheGroundAndEnemyLayersOnly) {
    struct Case { const char* name; float z; int layer; bool hit; };
    // The gun's default range is 50, so the ray ends at 25. The targets at 24 and 26 lie on either
    // side of that; the other rows stand at 10, where only the layer decides.
    const Case cases[] = {
        {"enemy limb within reach", 24, 11, true},
        {"beyond half the range", 26, 11, false},
        {"terrain", 10, 25, true},
        {"a screen element", 10, 16, false},
        {"the shooter's own limbs", 10, 9, false},
    };
    game::RangedWeapon& gun = hold(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotCatcher& body = target(c.z, c.layer);
        frames(1.1);
        gun.attack();
        EXPECT_EQ(body.directions.size(), c.hit ? 1u : 0u);
        // Removed at once, because a wide box left standing would stop the rays of the following
        // cases.
        eng.destroyImmediate(&body.gameObject());
    }
    // The shooter's own body on a hit layer in the way: the shot stops there and hurts nobody.
    engine::GameObject& arm = eng.createObject("OwnArm", &me->transform());
    arm.setLayer(11);
    arm.transform().setPosition({0, 0, 5});
    arm.addComponent<engine::BoxCollider>().size = {2, 2, 2};
    // Ties the arm to the shooter, so the hit is known to be on the player's own body. Unchanged
    // life below shows that it does no damage.
    arm.addComponent<game::HurtReceiver>().rootFighter = engine::Ref<game::AttackComponent>(me);
    ShotCatcher& behind = target(10);
    const float life = me->getLife();
    frames(1.1);
    gun.attack();
    EXPECT_TRUE(behind.directions.empty());
    EXPECT_FLOAT_EQ(me->getLife(), life);
}

// A shot that strikes a fighter's hand hurts that fighter; the HUD's crosshair (a screen element in the middle
// of the view) aims along the camera's view, wherever its rectangle sits in canvas units.
TEST_F(FirearmTest, AShotOnAHandHurtsItsFighterAndTheHudCrosshairAimsAlongTheView) {
    game::RangedWeapon& gun = hold(50);
    engine::GameObject& npc = eng.createObject("Npc");
    npc.transform().setPosition({0, 0, 10});
    // The recorder sits on the parent and the only collider on the hand, so a recorded hit proves
    // that the shot was passed up from the limb to its fighter.
    auto& struck = npc.addComponent<ShotCatcher>();
    engine::GameObject& hand = eng.createObject("Bone_001_L_003", &npc.transform());
    hand.setTag("enemyLimb");
    hand.setLayer(11);
    hand.addComponent<engine::BoxCollider>().size = {1, 1, 1};
    frames(1.1);
    gun.attack();
    EXPECT_EQ(struck.directions.size(), 1u);

    engine::GameObject& hud = eng.createObject("HUD_Canvas");
    hud.addComponent<ui::RectTransform>();
    hud.addComponent<ui::Canvas>();
    engine::GameObject& mark = eng.createObject("playerHudCrosshair", &hud.transform());
    auto& rect = mark.addComponent<ui::RectTransform>();
    rect.setSizeDelta({40, 40});
    // Swaps the world-space crosshair of the fixture for the HUD one; the gun and the target stay
    // as they were.
    me->crosshair = engine::Ref<engine::GameObject>(&mark);
    frames(1.1);
    gun.attack();
    ASSERT_EQ(struck.directions.size(), 2u);
    // The direction has length 1, so z close to 1 leaves almost nothing for x and y: the shot went
    // straight ahead.
    EXPECT_NEAR(struck.directions[1].z, 1.0f, 1e-3f);
}

TEST_F(FirearmTest, ScenesWithoutFirearmsRefuseEquippingAndBagTheHeldOne) {
    auto& setup = eng.createObject("QuestInitializer").addComponent<game::QuestInitializer>();
    game::QuestInitializer::instance = engine::Ref<game::QuestInitializer>(&setup);
    // With this field set, useItem() returns false and attack() puts the gun away without firing.
    setup.isRWZone = "X";
    auto& spare = make<game::RangedWeapon>("Gun");
    carry(spare);
    EXPECT_FALSE(spare.useItem(me));
    EXPECT_FALSE(spare.isEquipped());
    ShotCatcher& body = target(10);
    game::RangedWeapon& gun = hold(3);
    // hold() sets only the current weapon, so the worn list is filled by hand to make the gun
    // count as equipped.
    me->equippedItems.emplace_back(&gun);
    gun.attack();
    EXPECT_TRUE(body.directions.empty());
    // Shows that the attack took the gun out of the hand and did not merely hold its fire; the
    // clip keeps its 3 rounds.
    EXPECT_EQ(me->currentWeapon.get(), nullptr);
    EXPECT_EQ(gun.loadedAmmo->getCount(), 3);
}

TEST_F(FirearmTest, EquippingTurnsTheCrosshairOnASecondLaterAndBaggingTurnsItOff) {
    auto& gun = make<game::RangedWeapon>("Gun");
    carry(gun);
    ASSERT_TRUE(gun.useItem(me));
    EXPECT_EQ(me->currentWeapon.get(), &gun);
    EXPECT_FALSE(me->isCrosshairActive);
    // The checks at 0.9 s and about 1.1 s lie on either side of the one-second delay.
    frames(0.9);
    EXPECT_FALSE(me->isCrosshairActive);
    frames(0.2);
    EXPECT_TRUE(me->isCrosshairActive);
    ASSERT_TRUE(gun.placeInBag(true));
    EXPECT_FALSE(me->isCrosshairActive);
    // While a saved state is re-created, equipping leaves the crosshair alone.
    game::RangedWeapon::ignoreCrosshair = true;
    ASSERT_TRUE(gun.useItem(me));
    game::RangedWeapon::ignoreCrosshair = false;
    // Waits longer than the delay, so a crosshair switch that was merely postponed would show up
    // here.
    frames(1.2);
    EXPECT_FALSE(me->isCrosshairActive);
}

TEST_F(FirearmTest, TheOptionsAndAmmoMenus) {
    game::RangedWeapon& gun = hold(0);
    // Lets the engine run 0.1 s so that the requested list can open, then returns the list and its
    // rows as a pair.
    auto openRows = [&] {
        frames(0.1);
        return testsupport::openListRows(eng);
    };
    EXPECT_EQ(gun.getUseLabel(), "Options");
    // The menu opens although the result is false, so the return value does not tell whether
    // something was shown.
    EXPECT_FALSE(gun.onInventoryUse(*me));
    auto [options, rows] = openRows();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->titleLabel->getText(), "Gun");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->mainLabel->getText(), "Ammo: Empty");
    rows[1]->onClickEvent();  // the ammunition menu, with no clip carried
    frames(0.1);
    auto [ammo, none] = openRows();
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->titleLabel->getText(), "You have no ammo!");
    EXPECT_TRUE(none.empty());
    // Destroyed at once, so that the next openRows() does not find this empty list again.
    eng.destroyImmediate(&ammo->gameObject());
    frames(0.1);

    clip(8);
    clip(30, "Big Clip");
    gun.openAmmoMenu();
    auto [choose, clips] = openRows();
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->titleLabel->getText(), "Choose Ammo");
    ASSERT_EQ(clips.size(), 2u);
    // The rows follow the order in which the clips were carried: the plain clip is row 0, the big
    // one row 1.
    EXPECT_EQ(clips[1]->mainLabel->getText(), "Big Clip");
    clips[1]->onClickEvent();
    ASSERT_NE(gun.loadedAmmo.get(), nullptr);
    EXPECT_EQ(gun.loadedAmmo->name(), "Big Clip");
    frames(0.1);
    gun.onInventoryUse(*me);
    auto [again, loadedRows] = openRows();
    ASSERT_EQ(loadedRows.size(), 2u);
    EXPECT_EQ(loadedRows[0]->mainLabel->getText(), "Equip");
    EXPECT_EQ(loadedRows[1]->mainLabel->getText(), "Ammo: Big Clip");
    loadedRows[0]->onClickEvent();  // the equipment use: into the hand
    EXPECT_TRUE(gun.isEquipped());
    frames(0.1);
    gun.onInventoryUse(*me);
    auto [equipped, unequipRows] = openRows();
    ASSERT_EQ(unequipRows.size(), 2u);
    EXPECT_EQ(unequipRows[0]->mainLabel->getText(), "Unequip");
}

TEST_F(FirearmTest, StatsTextAndClipsAsItems) {
    auto& gun = make<game::RangedWeapon>("Gun");
    const std::string text = gun.getStatsText();
    const std::string tail = " GunRange: 50 GunAccuracy: 100% GunROF: 1/s";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap round
    // to a huge start position.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    gun.useCalculatedValues = true;
    // With calculated values on, the level decides the figures, so damage and life are read after
    // the level is set.
    gun.setLevel(2);
    EXPECT_FLOAT_EQ(gun.getDamage(), 30);
    EXPECT_FLOAT_EQ(gun.getMaxDamage(), 300);
    EXPECT_DOUBLE_EQ(gun.getMaxLife(), 6);

    auto& a = make<game::AmmoClip>("Clip");
    EXPECT_EQ(a.getCount(), 8);
    a.carryingWeight = 0.25f;
    // The weight counts per round: 8 * 0.25 = 2.
    EXPECT_FLOAT_EQ(a.getCarryingWeight(), 2);
    EXPECT_EQ(a.getStatusText(), "8");
    EXPECT_NE(a.getStatsText().find("   Quantity: 8   "), std::string::npos);
    EXPECT_FALSE(a.onInventoryUse(*me));
    // Clips never merge.
    auto& b = make<game::AmmoClip>("Clip");
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(a.pickUp(*me));
    ASSERT_TRUE(b.pickUp(*me));
    EXPECT_EQ(me->getItemsOfType<game::AmmoClip>().size(), 2u);
}

TEST_F(FirearmTest, TheLoadedClipIsFoundAgainByItsSerialAFrameAfterTheLoad) {
    struct Case { const char* saved; bool loaded; };
    // Three rounds: a saved serial that the player carries, one that no carried clip has, and a
    // gun saved without a clip.
    for (Case c : {Case{"paul,2,Clip", true}, Case{"paul,9,Clip", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.saved ? c.saved : "unloaded");
        auto& source = make<game::RangedWeapon>("Gun");
        source.setRange(80);
        source.setFireRate(3);
        source.setAccuracy(0.75f);
        auto& savedClip = make<game::AmmoClip>("Clip");
        savedClip.sn = c.saved ? std::string(c.saved) : std::string();
        // The saved clip is loaded but not carried, so it cannot be mistaken for the match after
        // the load.
        if (c.saved) source.setLoadedAmmo(&savedClip);
        game::ItemSerializer record;
        record.reset();
        source.saveToItemList(0, record);
        // The ammunition key is written only for a loaded gun; its absence is how the record says
        // unloaded.
        EXPECT_EQ(record.contains("saveItemList0ammo"), c.saved != nullptr);

        game::AmmoClip& carried = clip(4);
        // The carried clip has the same serial in each round, so only the saved value decides
        // whether it is found.
        carried.sn = "paul,2,Clip";
        auto& copy = make<game::RangedWeapon>("Gun");
        carry(copy);
        copy.loadToItemList(0, record);
        EXPECT_FLOAT_EQ(copy.getRange(), 80);
        EXPECT_FLOAT_EQ(copy.getFireRate(), 3);
        EXPECT_FLOAT_EQ(copy.getAccuracy(), 0.75f);
        EXPECT_EQ(copy.loadedAmmo.get(), nullptr);  // the clips are not all there yet
        eng.step(1.0 / 50);
        eng.step(1.0 / 50);
        EXPECT_EQ(copy.loadedAmmo.get(), c.loaded ? &carried : nullptr);
        // Empties the bag between rounds; otherwise the clip of this round, with the same serial,
        // could be matched in the next.
        me->itemList.clear();
    }
}

} // namespace
} // namespace itemtest
