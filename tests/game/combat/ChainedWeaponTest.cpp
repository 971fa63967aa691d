// Chained weapons: links gathered or free through use, bagging and dropping, and the replacement after the
// owner's items are detached at a scene change.

#include "CombatFixture.h"

#include "combat/ChainedWeapon.h"
#include "items/WeaponChild.h"

namespace {

using namespace combattest;
using game::ChainedWeapon;

class ChainedWeaponTest : public CombatTest {
public:
    ChainedWeaponTest() {
        eng.layers().define(9, "hidden");
        eng.layers().define(10, "armor");
        player = &localPlayer();
        engine::GameObject& hand = eng.createObject("rightHand", &player->transform());
        hand.setTag("playerLimb");
    }

    ChainedWeapon& nunchucks() {
        auto* w = game::ZELUtil::instantiate<ChainedWeapon>("Nunchucks");
        EXPECT_TRUE(w);
        return *w;
    }

    static bool allFree(const ChainedWeapon& w) {
        for (const auto& r : w.links) {
            engine::GameObject* link = r.get();
            auto* body = link ? link->getComponent<engine::Rigidbody>() : nullptr;
            if (!body || link->transform().parent() || body->drag() != 2.5f || body->isKinematic()) return false;
        }
        return !w.links.empty();
    }
    static bool allGathered(const ChainedWeapon& w) {
        for (const auto& r : w.links) {
            engine::GameObject* link = r.get();
            auto* body = link ? link->getComponent<engine::Rigidbody>() : nullptr;
            if (!body || link->transform().parent() != &w.transform() || body->drag() != 0 || !body->isKinematic()) return false;
        }
        return !w.links.empty();
    }

    // The chained weapon the player holds now, other than the one given.
    ChainedWeapon* heldOtherThan(const ChainedWeapon* old) const {
        for (ChainedWeapon* w : player->getItemsOfType<ChainedWeapon>())
            if (w != old) return w;
        return nullptr;
    }

    game::PlayerAttackComponent* player = nullptr;
};

TEST_F(ChainedWeaponTest, TheLinksAreTheDirectChildrenAndKnowTheirWeapon) {
    ChainedWeapon& w = nunchucks();
    ASSERT_EQ(w.links.size(), 3u);
    EXPECT_EQ(w.links[0]->name(), "Link1");
    EXPECT_EQ(w.links[2]->name(), "Stick");
    EXPECT_EQ(w.myTransform.get(), &w.gameObject());
    for (const auto& link : w.links) EXPECT_EQ(link->getComponent<game::WeaponChild>()->getWeapon(), &w);
    w.pickUp(*player);
    EXPECT_EQ(w.links[1]->getComponent<game::WeaponChild>()->getOwner(), player);
}

TEST_F(ChainedWeaponTest, InTheHandTheLinksAreFreeInTheBagGathered) {
    ChainedWeapon& w = nunchucks();
    ASSERT_TRUE(w.pickUp(*player));  // an intact weapon is put in the hand at once
    EXPECT_EQ(player->currentWeapon.get(), &w);
    EXPECT_TRUE(allFree(w));
    EXPECT_TRUE(log.contains("unparenting: Link1 null"));
    ASSERT_TRUE(w.placeInBag(false));
    EXPECT_TRUE(allGathered(w));
    EXPECT_TRUE(log.contains("parenting: Stick Nunchucks"));
    ASSERT_TRUE(w.useItem(player));
    EXPECT_TRUE(allFree(w));
    // Dropping gathers them; the weapon leaves its owner.
    w.drop(true, false);
    for (const auto& link : w.links) EXPECT_EQ(link->transform().parent(), &w.transform());
    EXPECT_FALSE(player->holdsItem(w));
}

TEST_F(ChainedWeaponTest, FreeLinksHangByTheirJointsAndASwingLandsThemOnAFighterInReach) {
    player->transform().find("rightHand")->setLocalPosition({0.35f, 1.2f, 0.9f});  // the shipped body's fist
    ChainedWeapon& w = nunchucks();
    ASSERT_TRUE(w.pickUp(*player));
    ASSERT_TRUE(allFree(w));
    for (int i = 0; i < 50; ++i) eng.step(0.02);
    // Each link within its length of the one before it (the first of the handle): the chain hangs, it does
    // not fall away.
    const engine::Transform* before = &w.transform();
    const float lengths[] = {0.6f, 0.2f, 0.5f};
    for (std::size_t i = 0; i < w.links.size(); ++i) {
        const engine::Transform& link = w.links[i]->transform();
        EXPECT_LE(glm::distance(link.position(), before->position()), lengths[i] + 0.01f) << link.gameObject().name();
        before = &link;
    }
    EXPECT_LT(w.links[0]->transform().position().y, w.transform().position().y);  // below the hand
    // A fighter in arm's reach: a swing's start lands the links already touching it, once.
    auto& enemy = fighter("Enemy", {0, 0, 1.3f}, 1);
    enemy.getComponent<engine::CapsuleCollider>()->radius = 0.5f;
    enemy.getComponent<engine::CapsuleCollider>()->height = 2.0f;
    enemy.setMaxLife(100);
    enemy.updateLife(100);
    eng.step(0.02);
    EXPECT_EQ(enemy.getLife(), 100);  // touching it outside a swing does nothing
    player->currentSubState = game::AttackComponent::ATTACK_SUBSTATE;
    player->armLimbs();
    eng.step(0.02);
    EXPECT_LT(enemy.getLife(), 100);
}

TEST_F(ChainedWeaponTest, ABaggingRefusedForRoomLeavesTheLinksFree) {
    ChainedWeapon& w = nunchucks();
    w.carryingWeight = 10;  // more than the bag holds
    ASSERT_TRUE(w.pickUp(*player));
    EXPECT_FALSE(w.placeInBag(false));
    EXPECT_TRUE(allFree(w));
    EXPECT_EQ(player->currentWeapon.get(), &w);
}

TEST_F(ChainedWeaponTest, SizeIsTwoAndAHalfTimesThePlainWeaponsAndFreeLinksKeepTheirTag) {
    ChainedWeapon& w = nunchucks();
    const glm::vec3 plain = w.Weapon::getSize();
    EXPECT_GT(plain.y, 0.0f);
    EXPECT_EQ(w.getSize(), plain * 2.5f);
    w.pickUp(*player);
    ASSERT_TRUE(allFree(w));
    const std::string freeTag = w.links[0]->tag();
    const int freeLayer = w.links[0]->layer();
    w.setTagAndLayer("enemyLimb", "armor");
    EXPECT_TRUE(w.gameObject().compareTag("enemyLimb"));
    for (const auto& link : w.links) {
        EXPECT_EQ(link->tag(), freeTag);
        EXPECT_EQ(link->layer(), freeLayer);
    }
    w.placeInBag(true);
    w.setTagAndLayer("enemyLimb", "armor");
    for (const auto& link : w.links) {
        EXPECT_TRUE(link->compareTag("enemyLimb"));
        EXPECT_EQ(link->layer(), 10);
    }
}

TEST_F(ChainedWeaponTest, AfterASceneChangeAnEquippedWeaponComesBackAsAnEquippedCopy) {
    ChainedWeapon& w = nunchucks();
    w.sn = "SN-7";
    w.pickupSound = engine::AudioClip::named("PickUp");
    ASSERT_TRUE(w.pickUp(*player));
    w.setMaxLife(60);
    w.setLife(40);
    w.setDamage(12);
    engine::Ref<ChainedWeapon> old(&w);
    engine::AudioSource* effects = util->effectsSource.get();
    const int sounds = effects->oneShotCount();
    // What the scene change does: items attached to the player before, detached by the next set-up.
    w.attachTo(player->transform());
    w.detachFrom(player->transform());
    EXPECT_FALSE(heldOtherThan(&w));  // a frame later
    eng.step(0.02);
    eng.step(0.02);
    ChainedWeapon* copy = heldOtherThan(&w);
    ASSERT_TRUE(copy);
    EXPECT_EQ(player->currentWeapon.get(), copy);
    EXPECT_TRUE(copy->isEquipped());
    EXPECT_EQ(copy->getLife(), 40);
    EXPECT_EQ(copy->getMaxLife(), 60);
    EXPECT_FLOAT_EQ(copy->getDamage(), 12);
    EXPECT_EQ(copy->sn, std::optional<std::string>("SN-7"));
    EXPECT_TRUE(allFree(*copy));
    EXPECT_FALSE(player->holdsItem(w));
    ASSERT_TRUE(old);
    EXPECT_FALSE(w.gameObject().activeSelf());
    EXPECT_EQ(effects->oneShotCount(), sounds);  // no pick-up sound
    EXPECT_FALSE(game::ZELUtil::soundFXOff);
    EXPECT_FALSE(game::VorlikItem::ignoreCapacity);
    eng.runFor(1.1, 0.05);
    EXPECT_FALSE(old);
    EXPECT_TRUE(heldOtherThan(nullptr));
}

TEST_F(ChainedWeaponTest, ABaggedWeaponComesBackInTheBag) {
    ChainedWeapon& w = nunchucks();
    ASSERT_TRUE(w.pickUp(*player));
    ASSERT_TRUE(w.placeInBag(false));
    w.detachFrom(player->transform());
    eng.step(0.02);
    eng.step(0.02);
    ChainedWeapon* copy = heldOtherThan(&w);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isEquipped());
    EXPECT_FALSE(player->currentWeapon);
    EXPECT_TRUE(allGathered(*copy));
}

// Its replacement must not leave the owner with two: one that may not be detached is dropped by force.
TEST_F(ChainedWeaponTest, AWeaponThatMayNotBeDetachedStillMakesWayForItsCopy) {
    ChainedWeapon& w = nunchucks();
    w.canBeDetached = false;
    ASSERT_TRUE(w.pickUp(*player));
    w.detachFrom(player->transform());
    eng.step(0.02);
    eng.step(0.02);
    EXPECT_FALSE(player->holdsItem(w));
    EXPECT_EQ(player->getItemsOfType<ChainedWeapon>().size(), 1u);
    EXPECT_TRUE(heldOtherThan(&w));
}

} // namespace
