// The fighter's statistics in the value form, its events, its routines, its items and its body points.

#include "CombatFixture.h"

#include "actors/ZELMMOItem.h"
#include "engine/GameObject.h"

#include <glm/geometric.hpp>

namespace {

using combattest::CombatTest;
using game::AttackComponent;

// Shows the stored form of two statistics.
class PeekFighter : public AttackComponent {
public:
    // Gives the raw text held for life, which the getter turns back into a number.
    const std::string& storedLife() const { return _life.stored(); }
};

using FighterDataTest = CombatTest;

// Getters and setters convert between numbers and stored text, so this checks both ends: the
// defaults as numbers, the text behind one of them, and the limits that apply on reading or
// writing.
TEST_F(FighterDataTest, StatisticsStartAtTheirDefaultsAndAreHeldOnlyInTheValueForm) {
    auto& f = fighter<PeekFighter>("f");
    EXPECT_EQ(f.getTier(), 0);
    EXPECT_EQ(f.getLevel(), 1);
    EXPECT_EQ(f.getTackleAttackLevel(), 0);
    EXPECT_EQ(f.getBeatDowns(), 0);  // no default: reads 0
    EXPECT_FLOAT_EQ(f.getRage(), 0);
    EXPECT_FLOAT_EQ(f.getStunTime(), 2.5f);
    EXPECT_FLOAT_EQ(f.getMaxLife(), 50);
    EXPECT_FLOAT_EQ(f.getLife(), 50);  // set to the maximum at creation
    EXPECT_FLOAT_EQ(f.getEnergy(), 50);
    EXPECT_FLOAT_EQ(f.getMaxEnergy(), 50);
    EXPECT_FLOAT_EQ(f.getDrainCap(), 0);
    EXPECT_FLOAT_EQ(f.getStrength(), 1);
    EXPECT_EQ(f.getLunchMoney(), 500);
    EXPECT_EQ(f.currentAttackLevel, 1);

    f.setLife(37.5f);
    const std::string filler = game::ZELUtil::getFillerChar();
    // In the stored text the filler follows each character of the number, the decimal point
    // included, so "37.5" becomes eight pieces. The filler is asked for at run time and not
    // written out here.
    EXPECT_EQ(f.storedLife(), "3" + filler + "7" + filler + "." + filler + "5" + filler);
    EXPECT_FLOAT_EQ(f.getLife(), 37.5f);

    f.setStrength(0);
    EXPECT_FLOAT_EQ(f.getStrength(), 1);  // a stored 0 reads as 1
    // The 0 is really stored; only getStrength() replaces it, so code that needs the true value
    // has to read storedStrength().
    EXPECT_FLOAT_EQ(f.storedStrength(), 0);

    struct Case {
        int set;
        int add;
        int expected;
    };
    // Lunch money never drops below 0, whether it is set directly (-5) or reduced by an addition
    // (500 - 600).
    for (const Case c : {Case{-5, 0, 0}, Case{500, -600, 0}, Case{500, 25, 525}}) {
        f.setLunchMoney(c.set);
        if (c.add) f.addLunchMoney(c.add);
        EXPECT_EQ(f.getLunchMoney(), c.expected) << c.set << " " << c.add;
    }
    // Builds on the last row's 525, so the order of the rows matters.
    f.earnLunchMoney(10);
    EXPECT_EQ(f.getLunchMoney(), 535);
}

// The update methods limit a value to between 0 and the maximum of 50 and raise their event on
// each call.
TEST_F(FighterDataTest, LifeAndEnergyUpdatesClampAndRaiseOneEventEach) {
    auto& f = fighter("f");
    int health = 0, energy = 0;
    f.onHealthChanged = [&] { ++health; };
    f.onEnergyChanged = [&] { ++energy; };
    struct Case {
        float value;
        float life;
    };
    for (const Case c : {Case{60, 50}, Case{-1, 0}, Case{20, 20}}) {
        const int before = health;
        f.updateLife(c.value);
        EXPECT_FLOAT_EQ(f.getLife(), c.life) << c.value;
        EXPECT_EQ(health, before + 1);
    }
    // The energy already is 50 when the first row sets 50, so the event comes even when nothing
    // changes.
    for (const Case c : {Case{50, 50}, Case{80, 50}, Case{-3, 0}, Case{12, 12}}) {
        const int before = energy;
        f.updateEnergy(c.value);
        EXPECT_FLOAT_EQ(f.getEnergy(), c.life) << c.value;
        EXPECT_EQ(energy, before + 1);
    }
    f.setLife(70);  // plain setters store without clamping or events
    EXPECT_FLOAT_EQ(f.getLife(), 70);
    // Three updateLife() calls made three events; the setLife() above added none.
    EXPECT_EQ(health, 3);
}

// The level is 10 plus the tier times the setting: 10 + 2 × 3 = 16, and with 5 it is 20. A setting
// of 0 counts as missing and falls back to 3. The new values apply at once, so the setting is not
// kept between calls.
TEST_F(FighterDataTest, EquipmentLevelReadsLevelsPerTierOnEveryCall) {
    auto& f = fighter("f");
    f.setLevel(10);
    f.setTier(2);
    EXPECT_EQ(f.getEquipmentLevel(), 16);  // "eqLvlPrTier" missing: 3
    setConfig("eqLvlPrTier", 5);
    EXPECT_EQ(f.getEquipmentLevel(), 20);
    setConfig("eqLvlPrTier", 0);
    EXPECT_EQ(f.getEquipmentLevel(), 16);
}

// Energy returns 5 at a time, once a second. The bystander shows that a fighter gets nothing
// unless it is the local player or that player's target.
TEST_F(FighterDataTest, EnergyComesBackOnlyForTheLocalPlayerAndItsTarget) {
    auto& player = localPlayer();
    auto& target = fighter("target", {5, 0, 0}, 1);
    auto& bystander = fighter("bystander", {9, 0, 0}, 1);
    player.setTarget(&target);
    // The cast gives all three pointers the same type, which the braced list needs to be usable in
    // the loop.
    for (AttackComponent* f : {static_cast<AttackComponent*>(&player), &target, &bystander}) f->setEnergy(30);
    eng.runFor(1.1);
    EXPECT_FLOAT_EQ(player.getEnergy(), 35);
    EXPECT_FLOAT_EQ(target.getEnergy(), 35);
    EXPECT_FLOAT_EQ(bystander.getEnergy(), 30);
    // Five ticks by now would make 30 + 25 = 55, so the limit of 50 is really tested.
    eng.runFor(4.0);
    EXPECT_FLOAT_EQ(player.getEnergy(), 50);  // never above the maximum
    // Disabled and enabled again: still one regeneration, not two.
    player.setEnabled(false);
    player.setEnabled(true);
    player.setEnergy(30);
    // A second routine left running from before the disable would bring the energy to 40.
    eng.runFor(1.1);
    EXPECT_FLOAT_EQ(player.getEnergy(), 35);
}

// The checks at 0.2 and 0.3 s enclose the quarter second. Enabling again clears the flag and
// starts the wait afresh.
TEST_F(FighterDataTest, MotionTrackingIsReadyAQuarterSecondAfterEachEnable) {
    auto& f = fighter("f");
    EXPECT_FALSE(f.motionTrackingReady);
    eng.runFor(0.2);
    EXPECT_FALSE(f.motionTrackingReady);
    eng.runFor(0.1);
    EXPECT_TRUE(f.motionTrackingReady);
    f.setEnabled(false);
    f.setEnabled(true);
    EXPECT_FALSE(f.motionTrackingReady);
    eng.runFor(0.3);
    EXPECT_TRUE(f.motionTrackingReady);

    // Once ready, a move reads as speed; a placement before that does not.
    f.transform().setPosition({1, 0, 0});
    // One unit in a step of 0.1 s gives a speed of 10.
    eng.step(0.1);
    EXPECT_NEAR(f.speed, 10.0f, 0.01f);
    EXPECT_GT(f.getAnimator()->getFloat("speed"), 0.0f);
}

// What the fields name before activation serves as templates. On waking, the fighter replaces them
// with copies it owns, and everything worn also appears in itemList.
TEST_F(FighterDataTest, StartingItemsAndEquipmentAreCopiedToTheFighter) {
    auto& apple = eng.createObject("Apple").addComponent<game::GroupedItem>();
    apple.carryingWeight = 2;
    auto& bat = eng.createObject("Bat").addComponent<game::Weapon>();
    bat.carryingWeight = 0;
    bat.setLife(bat.getMaxLife());  // a weapon's condition is its template's
    auto& helmet = eng.createObject("Cap").addComponent<game::Helmet>();
    helmet.carryingWeight = 0;
    engine::GameObject& o = eng.createObject("carrier");
    // Kept inactive while the fields are filled in, because the copying happens when the object
    // wakes.
    o.setActive(false);
    // The body parts the worn copies hang on.
    for (const char* bone : {"rightHand", "Bone_003"}) eng.createObject(bone, &o.transform()).setTag("playerLimb");
    auto& f = o.addComponent<AttackComponent>();
    f.itemList = {engine::Ref<game::VorlikItem>(&apple)};
    f.currentWeapon = engine::Ref<game::Weapon>(&bat);
    f.equippedItems = {engine::Ref<game::EquipmentItem>(&helmet)};
    f.empt = 1.5f;
    o.setActive(true);

    // The list holds the apple, the bat and the cap, in that order; the checks by index below rely
    // on it.
    ASSERT_EQ(f.itemList.size(), 3u);
    for (const auto& item : f.itemList) {
        EXPECT_NE(item.get(), &apple);
        EXPECT_NE(item.get(), &bat);
        EXPECT_EQ(item->owner.get(), &f);
    }
    EXPECT_EQ(f.itemList[0]->gameObject().name(), "Apple");
    ASSERT_NE(f.currentWeapon.get(), nullptr);
    EXPECT_NE(f.currentWeapon.get(), &bat);
    EXPECT_EQ(f.currentWeapon->gameObject().name(), "Bat");
    // The weapon counts as equipment too and comes first, which puts the cap at index 1.
    ASSERT_EQ(f.equippedItems.size(), 2u);
    EXPECT_EQ(f.equippedItems[1]->gameObject().name(), "Cap");
    EXPECT_NE(f.equippedItems[1].get(), &helmet);
    EXPECT_EQ(f.getItemByName("Cap"), f.equippedItems[1].get());

    // The weight starts at `empt`; skipping worn kinds leaves the worn bat and cap out.
    EXPECT_FLOAT_EQ(f.getCarriedWeight(false), 3.5f);
    f.itemList[0]->carryingWeight = 2;
    EXPECT_FLOAT_EQ(f.getCarriedWeight(true), 3.5f);
    f.itemList[1]->carryingWeight = 4;  // the bat
    // With the bat at 4 the full weight is 1.5 + 2 + 4 = 7.5, while leaving out worn kinds still
    // gives 3.5.
    EXPECT_FLOAT_EQ(f.getCarriedWeight(false), 7.5f);
    EXPECT_FLOAT_EQ(f.getCarriedWeight(true), 3.5f);
}

// The two lookups differ. findEquippedOfType() accepts the asked class and those derived from it;
// getEquippedItem() also accepts a worn item of a base class. A helmet is an armor, so both find
// it when asked for armor, but only the second returns a plain armor when asked for a helmet.
TEST_F(FighterDataTest, EquippedItemsMatchTheKindBothWays) {
    auto& f = fighter("f");
    auto& helmet = eng.createObject("Cap").addComponent<game::Helmet>();
    f.equippedItems = {engine::Ref<game::EquipmentItem>(&helmet)};
    EXPECT_EQ(f.getEquippedItem<game::Armor>(), &helmet);
    EXPECT_EQ(f.findEquippedOfType<game::Armor>(), &helmet);
    EXPECT_EQ(f.getEquippedItem<game::Weapon>(), nullptr);

    auto& plain = eng.createObject("Vest").addComponent<game::Armor>();
    f.equippedItems = {engine::Ref<game::EquipmentItem>(&plain)};
    EXPECT_EQ(f.getEquippedItem<game::Helmet>(), &plain);  // the type derives from the worn item's class
    EXPECT_EQ(f.findEquippedOfType<game::Helmet>(), nullptr);
    EXPECT_EQ(f.getEquippedItem<game::Outfit>(), &plain);
    // Weapon and armor are related in neither direction, so nothing is found.
    EXPECT_EQ(f.getEquippedItem<game::Weapon>(), nullptr);
}

TEST_F(FighterDataTest, BodyPointsSitOverTheHeadAndAtTheFeetOfTheCapsule) {
    auto& f = fighter("f", {2, 3, 4});
    auto* capsule = dynamic_cast<engine::CapsuleCollider*>(f.getBodyCollider());
    ASSERT_NE(capsule, nullptr);
    capsule->height = 2;
    capsule->center = {0, 1, 0};
    // From the fighter's y of 3: 1 up to the capsule's centre, 1 for half its height and 1 of
    // clearance make 6. The lower point is 3 + 1 - 1 + 0.5 = 3.5.
    EXPECT_EQ(f.getBodyPoint(true), glm::vec3(2, 3 + 1 + 1 + 1, 4));
    EXPECT_EQ(f.getBodyPoint(false), glm::vec3(2, 3 + 1 - 1 + 0.5f, 4));
}

TEST_F(FighterDataTest, TheShippedPlayersBodyPointsSitOnItsModelsCapsule) {
    // The local player moves by its root, which carries the controller; its fighter and body capsule sit on the
    // model below it, whose feet stand at the bottom of the controller.
    engine::GameObject* root = eng.instantiate("misc/Player");
    ASSERT_NE(root, nullptr);
    root->transform().setPosition({2, 10, 4});
    auto* f = root->getComponentInChildren<game::PlayerAttackComponent>();
    ASSERT_NE(f, nullptr);
    auto* capsule = dynamic_cast<engine::CapsuleCollider*>(f->getBodyCollider());
    ASSERT_NE(capsule, nullptr);
    // The centre is stored relative to the model, so it has to be taken to world space before it
    // can be compared with the body points.
    const glm::vec3 centre = capsule->transform().transformPoint(capsule->center);
    // Moving and measuring use different transforms here: the root moves, while the body points
    // come from the capsule below it.
    EXPECT_EQ(&f->getMyTransformForMoving(), &root->transform());
    EXPECT_NE(&capsule->transform(), &root->transform());
    EXPECT_EQ(f->getBodyPoint(true), glm::vec3(centre.x, centre.y + capsule->height * 0.5f + 1, centre.z));
    EXPECT_EQ(f->getBodyPoint(false), glm::vec3(centre.x, centre.y - capsule->height * 0.5f + 0.5f, centre.z));
    EXPECT_LT(f->getBodyPoint(true).y, 10 + 2.0f);  // just over the head, not over the root
}

// With a single source the steps play on that one; with two, the first stays silent. made.back()
// is the right source in both cases.
TEST_F(FighterDataTest, FootstepsPlayOnTheSecondAudioSourceWhenThereAreTwo) {
    for (const int sources : {1, 2}) {
        SCOPED_TRACE(sources);
        engine::GameObject& o = eng.createObject("walker");
        std::vector<engine::AudioSource*> made;
        for (int i = 0; i < sources; ++i) made.push_back(&o.addComponent<engine::AudioSource>());
        auto& f = o.addComponent<AttackComponent>();
        // A single clip, so whichever step sound is chosen is known.
        f.footSteps = {engine::AudioClip::named("step", 0.2f)};
        f.playFootSound();
        EXPECT_EQ(made.back()->oneShots().size(), 1u);
        if (sources == 2) {
            EXPECT_TRUE(made.front()->oneShots().empty());
        }
    }
}

TEST_F(FighterDataTest, ATemplateSetsTheFightersFieldsAndDestructionIsReported) {
    // The types must be registered before the build, which finds components by the names in the
    // JSON.
    game::registerActorTypes();
    engine::GameObject* o = eng.build(nlohmann::json::parse(R"({"name": "Thug", "components": [
        {"type": "CapsuleCollider"},
        {"type": "NPCAttackComponent", "fields": {"enemyType": 3, "empt": 2.5, "knockDownProbabiliy": 40,
                                                 "idleAnims": [2, 3], "myLimbTag": "enemyLimb"}}]})"));
    ASSERT_NE(o, nullptr);
    // Asking for the base class also finds the NPC's derived component.
    auto* f = o->getComponent<AttackComponent>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->enemyType, 3);
    // With no items carried, the weight is just `empt`.
    EXPECT_FLOAT_EQ(f->getCarriedWeight(false), 2.5f);
    EXPECT_EQ(f->knockDownProbabiliy, 40);
    EXPECT_EQ(f->idleAnims, (std::vector<int>{2, 3}));
    EXPECT_EQ(f->myLimbTag, "enemyLimb");

    int reported = 0;
    // The callback receives the fighter while it can still be read, with isDestroyed already set.
    f->updateData = [&](AttackComponent& gone) {
        ++reported;
        EXPECT_TRUE(gone.isDestroyed);
    };
    eng.destroy(o);
    // The step lets the requested destruction take place, and the report has to come exactly once.
    eng.step(0.02);
    EXPECT_EQ(reported, 1);
}

// The shadow survives only if both conditions hold; each of the other two rows breaks one of them.
TEST_F(FighterDataTest, TheBlobShadowStaysOnlyOnTheLocalPlayerAtTheLowestQuality) {
    struct Case {
        int quality;
        bool player;
        bool kept;
    };
    for (const Case c : {Case{0, true, true}, Case{0, false, false}, Case{1, true, false}}) {
        SCOPED_TRACE(c.quality);
        game::ZELUtil::gfxQuality = c.quality;
        engine::GameObject& root = eng.createObject("root");
        // Inactive until the shadow and the fighter are both in place, because the decision to
        // keep it is taken once the fighter wakes.
        root.setActive(false);
        engine::GameObject& shadow = eng.createObject("shadow", &root.transform());
        shadow.addComponent<engine::Projector>();
        if (c.player) root.addComponent<game::PlayerAttackComponent>();
        else root.addComponent<AttackComponent>();
        root.setActive(true);
        eng.step(0.02);
        // `true` searches inactive children too, so a shadow that was merely switched off would
        // not pass for a removed one.
        EXPECT_EQ(root.getComponentInChildren<engine::Projector>(true) != nullptr, c.kept);
        eng.destroyImmediate(&root);
    }
    // The quality is static and would otherwise stay at the last row's 1.
    game::ZELUtil::gfxQuality = 0;
}

} // namespace
