// Contacts that become hits, through the physics' own trigger events: limbs, held weapons, thrown and
// flying weapons, vehicles, touching bodies and the parts a character passes on.

#include "CombatFixture.h"

#include "combat/HitReceivers.h"
#include "items/WeaponChild.h"
#include "world/vehicles/VehicleController.h"

namespace {

using combattest::CombatTest;
using game::AttackComponent;

class ContactsTest : public CombatTest {
public:
    ContactsTest() {
        eng.layers().define(20, "PlayerBody");
        eng.layers().define(21, "EnemyBody");
        victim = &fighter("victim", {0, 0, 0}, 1);
        victim->setMaxLife(1000);
        victim->setLife(1000);
        attacker = &fighter("attacker", {20, 0, 0}, 0);
        attacker->setStrength(10);
        attacker->currentSubState = AttackComponent::ATTACK_SUBSTATE;
    }

    // A small trigger object with the tag; under a parent when given, else a root.
    engine::GameObject& part(const std::string& name, const char* tag, engine::GameObject* parent = nullptr) {
        engine::GameObject& o = eng.createObject(name, parent ? &parent->transform() : nullptr);
        if (tag) o.setTag(tag);
        auto& c = o.addComponent<engine::SphereCollider>();
        c.isTrigger = true;
        c.radius = 0.3f;
        o.transform().setPosition({30, 1, 30});
        return o;
    }

    // Puts the object on the victim for one fixed step and takes it away again; the life it cost.
    float touch(engine::GameObject& o, glm::vec3 at = {0, 1, 0}) {
        const float before = victim->getLife();
        o.transform().setPosition(at);
        eng.step(0.02);
        o.transform().setPosition({30, 1, 30});
        eng.step(0.02);
        return before - victim->getLife();
    }

    AttackComponent* victim = nullptr;
    AttackComponent* attacker = nullptr;
};

TEST_F(ContactsTest, ABareLimbHitsWhileAttackingAndShowsAHurtParticle) {
    engine::GameObject& fist = part("fist", "playerLimb", &attacker->gameObject());
    EXPECT_FLOAT_EQ(touch(fist), 10);
    ASSERT_TRUE(util->hurtParticlePool.has_value());
    ASSERT_FALSE(util->hurtParticlePool->empty());
    engine::GameObject* effect = (*util->hurtParticlePool)[0].get();
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->transform().position().y, 1.0f, 0.31f);  // on the victim's bounds, at the fist
    EXPECT_EQ(effect->transform().localScale(), glm::vec3(1));

    attacker->currentSubState = AttackComponent::IDLE_SUBSTATE;
    EXPECT_FLOAT_EQ(touch(fist), 0);  // not attacking
    attacker->currentSubState = AttackComponent::ATTACK_SUBSTATE;
    attacker->getAnimator()->setBool("rageMode", true);
    EXPECT_GT(touch(fist), 0);
    ASSERT_GE(util->hurtParticlePool->size(), 2u);
    EXPECT_EQ((*util->hurtParticlePool)[1]->transform().localScale(), glm::vec3(4));  // an attacker in rage
    attacker->getAnimator()->setBool("rageMode", false);

    victim->isDead = true;
    EXPECT_FLOAT_EQ(touch(fist), 0);
    victim->isDead = false;
    attacker->isDead = true;  // beaten, its swing still under way
    EXPECT_FLOAT_EQ(touch(fist), 0);
    attacker->isDead = false;
    game::QuestInitializer::invincibleCountDownOver = false;
    EXPECT_FLOAT_EQ(touch(fist), 0);
    game::QuestInitializer::invincibleCountDownOver = true;
    victim->clan = attacker->clan = "Owls";  // may not fight
    EXPECT_FLOAT_EQ(touch(fist), 0);
}

TEST_F(ContactsTest, AnArmedAttackerHitsOnlyWithItsWeaponAndAThrownWeaponNeverByHand) {
    engine::GameObject& fist = part("fist", "enemyLimb", &attacker->gameObject());
    engine::GameObject& blade = part("blade", "playerLimb", &attacker->gameObject());
    auto& w = blade.addComponent<game::Weapon>();
    w.setLife(w.getMaxLife());  // a weapon's condition comes from its template; this one has none
    w.owner = engine::Ref<AttackComponent>(attacker);
    attacker->currentWeapon = engine::Ref<game::Weapon>(&w);
    EXPECT_FLOAT_EQ(touch(fist), 0);
    EXPECT_FLOAT_EQ(touch(blade), 27.5f);  // (10 + a new weapon's 1) x attack level 1 x 2.5
    EXPECT_EQ(w.getLife(), 99);

    // A chain link carries its weapon.
    engine::GameObject& link = part("link", "playerLimb");
    link.addComponent<game::WeaponChild>().setWeapon(&w);
    EXPECT_GT(touch(link), 0);

    engine::GameObject& knifeObject = part("knife", "playerLimb", &attacker->gameObject());
    auto& knife = knifeObject.addComponent<game::ThrowingWeapon>();
    knife.owner = engine::Ref<AttackComponent>(attacker);
    attacker->currentWeapon = engine::Ref<game::Weapon>(&knife);
    EXPECT_FLOAT_EQ(touch(knifeObject), 0);
    EXPECT_FLOAT_EQ(touch(fist), 0);
}

TEST_F(ContactsTest, AnOwnerlessLimbAndTheFightersOwnLimbDoNothing) {
    engine::GameObject& stray = part("stray", "enemyLimb");
    EXPECT_FLOAT_EQ(touch(stray), 0);
    engine::GameObject& orphanLink = part("orphan", "playerLimb");
    orphanLink.addComponent<game::WeaponChild>();
    EXPECT_FLOAT_EQ(touch(orphanLink), 0);
    victim->currentSubState = AttackComponent::ATTACK_SUBSTATE;
    engine::GameObject& own = part("ownFist", "playerLimb", &victim->gameObject());
    EXPECT_FLOAT_EQ(touch(own), 0);
}

TEST_F(ContactsTest, AFlyingWeaponHurtsOnlyWhileMoving) {
    engine::GameObject& thrown = part("thrownBat", "weapon");
    auto& w = thrown.addComponent<game::Weapon>();
    w.setMaxDamage(5);
    w.setDamage(5);
    w.setLife(w.getMaxLife());
    auto& body = thrown.addComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    EXPECT_FLOAT_EQ(touch(thrown), 0);  // no owner
    w.owner = engine::Ref<AttackComponent>(attacker);
    EXPECT_FLOAT_EQ(touch(thrown), 0);  // lying still
    body.setVelocity({0, 0, 3});
    EXPECT_FLOAT_EQ(touch(thrown), 37.5f);  // (10 + 5) x attack level 1 x 2.5 for a melee weapon, no combo
    w.owner = engine::Ref<AttackComponent>(victim);
    EXPECT_FLOAT_EQ(touch(thrown), 0);  // its own
}

TEST_F(ContactsTest, AVehicleHitsWithItsDriverAndSounds) {
    engine::GameObject& car = eng.createObject("car");
    auto& controller = car.addComponent<game::VehicleController>();
    auto& horn = car.addComponent<engine::AudioSource>();
    controller.playerHitSound = engine::AudioClip::named("thud", 0.5f);
    engine::GameObject& bumper = part("bumper", "vehicle", &car);
    EXPECT_FLOAT_EQ(touch(bumper), 0);  // nobody drives
    EXPECT_NE(horn.clipName(), "thud");
    controller.occupant = engine::Ref<AttackComponent>(attacker);
    EXPECT_FLOAT_EQ(touch(bumper), 10);
    EXPECT_EQ(horn.clipName(), "thud");
    EXPECT_TRUE(horn.isPlaying());

    // A passenger seated in the car is inside its bumper and is never hit by it; out again, it is.
    engine::GameObject& seat = eng.createObject("Seat1", &car.transform());
    victim->transform().setParent(&seat.transform(), true);
    EXPECT_FLOAT_EQ(touch(bumper), 0);
    victim->transform().setParent(nullptr, true);
    EXPECT_GT(touch(bumper), 0);
}

TEST_F(ContactsTest, TouchingBodiesOnBodyLayersResolveATackle) {
    victim->gameObject().setLayer(21);
    attacker->gameObject().setLayer(20);
    attacker->isTackleMode = true;
    attacker->transform().setPosition({0.5f, 0, 0});
    eng.step(0.02);
    eng.step(0.02);
    EXPECT_TRUE(combattest::playing(*victim->getAnimator(), "Hurt14"));
    EXPECT_TRUE(combattest::playing(*attacker->getAnimator(), "Hurt6"));
    EXPECT_FLOAT_EQ(victim->getLife(), 1000);

    // On one layer the bodies pass.
    auto& other = fighter("other", {10, 0, 0}, 1);
    other.gameObject().setLayer(20);
    attacker->getAnimator()->play("Idle");
    attacker->transform().setPosition({10.5f, 0, 0});
    eng.step(0.02);
    eng.step(0.02);
    EXPECT_FALSE(combattest::playing(*other.getAnimator(), "Hurt14"));
}

TEST_F(ContactsTest, AHurtReceiverPartActsAsTheBody) {
    engine::GameObject& arm = part("arm", nullptr, &victim->gameObject());
    arm.addComponent<game::HurtReceiver>();
    arm.transform().setPosition({0, 5, 0});  // clear of the body capsule
    eng.step(0.02);
    EXPECT_EQ(arm.getComponent<game::HurtReceiver>()->getOwner(), victim);
    engine::GameObject& fist = part("fist", "playerLimb", &attacker->gameObject());
    EXPECT_FLOAT_EQ(touch(fist, {0, 5, 0}), 10);
    // The same rules: the victim's own limb on its own part does nothing.
    victim->currentSubState = AttackComponent::ATTACK_SUBSTATE;
    engine::GameObject& own = part("ownFist", "playerLimb", &victim->gameObject());
    EXPECT_FLOAT_EQ(touch(own, {0, 5, 0}), 0);
    attacker->currentSubState = AttackComponent::IDLE_SUBSTATE;
    EXPECT_FLOAT_EQ(touch(fist, {0, 5, 0}), 0);
}

} // namespace
