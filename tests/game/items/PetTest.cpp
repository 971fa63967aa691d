// Pets: the pet item's texts, training and server upgrade rule, pet food, and the two pet fighters'
// rules (limb tags, counter chance, ignored contacts, network name, the remote pet's owner).

#include "ItemFixture.h"

#include "actors/PetAttackComponent.h"
#include "items/Pets.h"

#include "engine/GameObject.h"

namespace itemtest {
namespace {

using game::PetAttackComponent;
using game::PetItem;

// Counts the counter-attacks instead of playing them.
class CountingPet : public PetAttackComponent {
public:
    int counters = 0;
    // Overriding the virtual call leaves the decision to counter in the real class and replaces
    // only its effect, so a test can count decisions.
    void counterAttack() override { ++counters; }
};

class PetTest : public ItemTest {
protected:
    PetTest() {
        VorlikItem::ignoreCapacity = true;
        engine::ComponentTypes::add<CountingPet>("CountingPet");
        // The Puppy item names this fighter as its petPrefab, and its life of 80 is where the
        // item's own starting life comes from.
        eng.resources().registerTemplate(
            "npc/Puppy Fighter",
            {{"name", "Puppy Fighter"}, {"components", {{{"type", "PetAttackComponent"}, {"fields", {{"maxLife", 80}}}}}}});
        item("misc/Puppy", "PetItem", {{"petPrefab", "Puppy Fighter"}});
        item("misc/Bone", "PetFood", {{"healthValue", 12.5}});
        item("misc/Training Kit", "TrainingKit", {});
        me = &player();
        // The nickname becomes the owner part of a pet's network name.
        me->nickName = "alice";
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(me);
    }

    // Makes a fighter with full life. Its place in petList and its owner are set as soon as the
    // component is added, so callers need no frame before using them.
    CountingPet& pet(const char* name = "Puppy", float maxLife = 80, float strength = 4) {
        engine::GameObject& o = eng.createObject(name);
        auto& p = o.addComponent<CountingPet>();
        p.setMaxLife(maxLife);
        p.setLife(maxLife);
        p.setStrength(strength);
        return p;
    }

    game::PlayerAttackComponent* me = nullptr;
};

TEST_F(PetTest, ThePetItemStartsWithItsTemplatesLifeAndShowsSleepingOrThePetsLife) {
    auto& puppy = make<PetItem>("Puppy");
    // No fighter exists yet, so the 80 is read from the fighter's template.
    EXPECT_FLOAT_EQ(puppy.getLife(), 80);
    EXPECT_EQ(puppy.getStatusText(), "sleeping");
    CountingPet& fighter = pet();
    fighter.setLife(37.6f);
    puppy.pet = engine::Ref<PetAttackComponent>(&fighter);
    // With a living pet the text shows the fighter's life instead, rounded to whole points: 37.6
    // becomes 38.
    EXPECT_EQ(puppy.getStatusText(), "38/80");
    puppy.setTraining(0.25f);
    EXPECT_TRUE(puppy.getStatsText().ends_with("Training: 25%")) << puppy.getStatsText();

    // Its use only tells that pets are not available; nothing is used up.
    EXPECT_FALSE(puppy.onInventoryUse(*me));
    EXPECT_EQ(shownMessage(), "petsUnavail");
    // The first box has to go before the next use, or the following check could read the old
    // message again.
    closeBoxes();
    auto& bone = make<game::PetFood>("Bone");
    ASSERT_TRUE(bone.pickUp(*me));
    EXPECT_FALSE(bone.onInventoryUse(*me));
    EXPECT_EQ(shownMessage(), "petWillEatWhenHungry");
    EXPECT_EQ(bone.getCount(), 1);
    EXPECT_TRUE(bone.getStatsText().ends_with("Calories: 12.5   ")) << bone.getStatsText();
}

TEST_F(PetTest, TrainingNeedsAKitAndStopsAtOne) {
    auto& puppy = make<PetItem>("Puppy");
    struct Case {
        float training;
        bool kit;
        bool upgradable;
    };
    // The order matters: a kit once picked up stays with the player, so the cases without one come
    // first. In the last case the kit is there and the full training alone forbids the upgrade.
    for (Case c : {Case{0, false, false}, Case{0.5f, false, false}, Case{0, true, true}, Case{0.99f, true, true},
                   Case{1, true, false}}) {
        // One kit serves the three later cases, because asking canUpgrade does not use it up.
        if (c.kit && !me->getItemOfType<game::TrainingKit>()) ASSERT_TRUE(make<game::TrainingKit>("Training Kit").pickUp(*me));
        puppy.setTraining(c.training);
        EXPECT_EQ(puppy.canUpgrade(), c.upgradable) << c.training << " kit " << c.kit;
    }
}

TEST_F(PetTest, ATrainingStepScalesThePetWithTheNewTrainingAndIsCappedAtOne) {
    auto& puppy = make<PetItem>("Puppy");
    // Without a pet only the item learns.
    puppy.train();
    EXPECT_FLOAT_EQ(puppy.getTraining(), 0.02f);

    // These are a base life of 100 and strength of 4, each times 1.02. Training takes the old
    // factor out before it puts the new one in: 102 / 1.02 * 1.04 = 104, and 4.08 becomes 4.16.
    CountingPet& fighter = pet("Puppy", 102, 4.08f);  // carrying the factor of 0.02 already
    // The fighter's training must match the factor already in its figures, since the step divides
    // by it.
    fighter.setTraining(0.02f);
    puppy.pet = engine::Ref<PetAttackComponent>(&fighter);
    puppy.train();
    EXPECT_FLOAT_EQ(fighter.getTraining(), 0.04f);
    EXPECT_NEAR(fighter.getMaxLife(), 104, 1e-3);
    EXPECT_NEAR(fighter.getStrength(), 4.16f, 1e-4);

    puppy.setTraining(0.99f);
    fighter.setTraining(0.99f);
    // 199 is 100 * 1.99. The step would reach 1.01 but is held at 1, so the life becomes 199 /
    // 1.99 * 2 = 200.
    fighter.setMaxLife(199);
    puppy.train();
    EXPECT_EQ(puppy.getTraining(), 1.0f);
    EXPECT_EQ(fighter.getTraining(), 1.0f);
    EXPECT_NEAR(fighter.getMaxLife(), 200, 1e-3);  // twice the template's 100
    puppy.train();
    EXPECT_EQ(puppy.getTraining(), 1.0f);
}

TEST_F(PetTest, ThePetFighterSidesWithItsOwnerAndNamesItselfAfterIt) {
    CountingPet& fighter = pet("Rex");
    // A new pet is added at the end of the shared list.
    ASSERT_EQ(PetAttackComponent::petList.back().get(), &fighter);
    EXPECT_EQ(fighter.owner.get(), me);
    EXPECT_EQ(fighter.myLimbTag, "playerLimb");
    EXPECT_EQ(fighter.opponentLimbTag, "enemyLimb");
    EXPECT_FALSE(fighter.canAttack(*me));
    EXPECT_TRUE(fighter.isLocalPlayerOrTarget());
    fighter.setTraining(0.5f);
    EXPECT_EQ(fighter.getNetworkName(), "pet|alice|Rex|0.5");

    eng.destroy(&fighter.gameObject());
    // Destruction takes effect with the step, after which the list must hold no reference to the
    // dead pet.
    eng.step(0.01);
    for (const auto& p : PetAttackComponent::petList) EXPECT_TRUE(p.alive());
}

TEST_F(PetTest, APetCountersByItsChanceAndIgnoresContactsOfFightersThatDoNotSwing) {
    auto& foe = fighter<game::AttackComponent>("Thug", "enemy", "enemyLimb");
    foe.enemyType = 3;
    auto& puppy = make<PetItem>("Puppy");
    CountingPet& fighter = pet();
    // This link is what lets the fighter write its life back to the item after a hit.
    fighter.petItem = engine::Ref<PetItem>(&puppy);
    eng.step(0.01);

    // Chances of 1 and later 0 take the luck out of the test: every real swing is countered, then
    // none. At 1, a contact without a counter can only mean that it was ignored.
    fighter.setChanceOfCounter(1);
    const float life = fighter.getLife();
    fighter.receiveHit(foe, nullptr, true);  // a contact, no swing
    EXPECT_EQ(fighter.counters, 0);
    EXPECT_FLOAT_EQ(fighter.getLife(), life);

    for (int i = 0; i < 3; ++i) fighter.receiveHit(foe, nullptr, false);
    EXPECT_EQ(fighter.counters, 3);
    EXPECT_FLOAT_EQ(puppy.getLife(), fighter.getLife());  // the item keeps the pet's life

    fighter.setChanceOfCounter(0);
    for (int i = 0; i < 3; ++i) fighter.receiveHit(foe, nullptr, false);
    EXPECT_EQ(fighter.counters, 3);
}

TEST_F(PetTest, ARemotePetAsksItsOwnersAvatarAndGoesWithoutOne) {
    engine::GameObject& bobObject = eng.createObject("bob");
    // The owner's avatar is looked up by name, so the object name has to equal ownerName below.
    auto& bob = bobObject.addComponent<game::NetworkAttackComponent>();
    bob.isEnemyWithPlayer = true;
    auto& stray = eng.createObject("Stray").addComponent<game::PetNetworkAttackComponent>();
    stray.ownerName = "bob";
    EXPECT_EQ(stray.getOwnerAvatar(), &bob);
    // The pet's answers are compared with bob's own instead of fixed values, because the pet
    // passes these questions on to its owner.
    EXPECT_EQ(stray.ignoresNewbieProtection(*me), bob.ignoresNewbieProtection(*me));
    EXPECT_EQ(stray.isFriendOf(*me), bob.isFriendOf(*me));

    // A tracked reference is needed, since the object is gone after the step and a plain pointer
    // could not be asked whether it lives.
    engine::Ref<game::PetNetworkAttackComponent> orphan(
        &eng.createObject("Orphan").addComponent<game::PetNetworkAttackComponent>());
    orphan->ownerName = "carol";
    // With nobody called carol, each question gets a plain no. The orphan itself goes only with
    // the next step.
    EXPECT_FALSE(orphan->isFriendOf(*me));
    EXPECT_FALSE(orphan->canAttack(*me));
    EXPECT_FALSE(orphan->ignoresNewbieProtection(*me));
    eng.step(0.01);
    EXPECT_FALSE(orphan.alive());
}

TEST_F(PetTest, TheKitRemovesAndAppliesTheTrainingFactor) {
    CountingPet& fighter = pet("Rex", 100, 4);
    fighter.setTraining(0.5f);
    // The removal has to run while the old training is still set: 100 / 1.5 = 66.67 and 4 / 1.5 =
    // 2.67. Setting the training does not rescale anything by itself.
    game::TrainingKit::removeTrainingBonus(&fighter);
    EXPECT_NEAR(fighter.getMaxLife(), 66.67f, 0.005f);
    EXPECT_NEAR(fighter.getStrength(), 2.67f, 0.005f);
    fighter.setTraining(0.52f);
    // Applying uses the training set just before: 66.67 * 1.52 = 101.33, and 2.67 * 1.52 gives
    // about 4.05.
    game::TrainingKit::applyTrainingBonus(&fighter);
    EXPECT_NEAR(fighter.getMaxLife(), 101.33f, 0.005f);
    EXPECT_NEAR(fighter.getStrength(), 4.05f, 0.005f);
    game::TrainingKit::applyTrainingBonus(nullptr);  // no pet: nothing
}

TEST_F(PetTest, TheTrainingGrantTrainsOnlyThePetOfItsSerialAndGoes) {
    item("misc/UpPetTraining", "UpPetTraining", {});
    auto& puppy = make<PetItem>("Puppy");
    puppy.sn = "alice,4,Puppy";
    ASSERT_TRUE(puppy.pickUp(*me));
    // The first grant names another pet and the second names this one. Had both trained it, the
    // total would be 0.04 instead of 0.02.
    for (const char* target : {"alice,5,Puppy", "alice,4,Puppy"}) {
        auto& grant = make<game::UpPetTraining>("UpPetTraining");
        grant.targetSn = target;
        engine::Ref<game::UpPetTraining> ref(&grant);
        // Even the grant that matches no pet is accepted, and it is gone by the next step, so none
        // stays in the inventory.
        EXPECT_TRUE(grant.pickUp(*me));
        eng.step(0.01);
        EXPECT_FALSE(ref.alive()) << target;
    }
    EXPECT_FLOAT_EQ(puppy.getTraining(), 0.02f);  // once, by the grant that named it
    EXPECT_EQ(me->getItemOfType<game::UpPetTraining>(), nullptr);
}

TEST_F(PetTest, LootThePetRunsIntoGoesToItsOwner) {
    CountingPet& fighter = pet("Rex");
    auto& brick = make("Brick");
    // The pet touches the item, but the pick-up is made for its owner. Both holders are checked so
    // that the item cannot end up with the two of them.
    fighter.touchItem(brick.gameObject());
    EXPECT_TRUE(me->holdsItem(brick));
    EXPECT_FALSE(fighter.holdsItem(brick));
}

} // namespace
} // namespace itemtest
