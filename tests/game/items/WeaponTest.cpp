// Weapon numbers: the level-derived values against the stored ones, the clamps and the stats text.

#include "ItemFixture.h"

#include "items/WeaponChild.h"
#include "items/WeaponGrants.h"
#include "world/interaction/Interactor.h"

namespace itemtest {
namespace {

using WeaponTest = ItemTest;

// The setters keep what they are given, and the getters choose. At level 10 the calculated values
// hide the stored 2, 3 and 77; once the item counts as upgraded, damage and maximum life return
// the stored numbers again, while the maximum damage stays at 12.4.
TEST_F(WeaponTest, CalculatedValuesFollowTheLevelUntilTheItemIsUpgraded) {
    struct Case { const char* kind; float damage, maxDamage; double maxLife; };
    for (Case c : {Case{"Weapon", 5, 12.4f, 380}}) {
        game::Weapon& w = make<game::Weapon>("Bat");
        w.useCalculatedValues = true;
        w.setLevel(10);
        w.setMaxLife(77);
        w.setMaxDamage(3);
        w.setDamage(2);
        EXPECT_FLOAT_EQ(w.getDamage(), c.damage) << c.kind;
        EXPECT_FLOAT_EQ(w.getMaxDamage(), c.maxDamage) << c.kind;
        EXPECT_DOUBLE_EQ(w.getMaxLife(), c.maxLife) << c.kind;
        w.upgradedItem = true;  // stored damage and condition, the maximum damage still from the level
        EXPECT_FLOAT_EQ(w.getDamage(), 2) << c.kind;
        EXPECT_FLOAT_EQ(w.getMaxDamage(), c.maxDamage) << c.kind;
        EXPECT_DOUBLE_EQ(w.getMaxLife(), 77) << c.kind;
    }
}

// A weapon's condition and world tag are its template's (or its record's); other equipment takes its object's
// tag and starts at full condition.
TEST_F(WeaponTest, CreationKeepsTheTemplatesConditionAndWorldTagWhereOtherEquipmentTakesItsOwn) {
    struct Case {
        const char* type;
        nlohmann::json fields;
        double life;
        const char* tag;
    };
    // With a maximum of 60 and no life given, the weapon starts at 0 and the armour at 60. A given
    // life of 40 is kept as it is. The last case shows that armour drops even an explicit tag in
    // favour of its object's.
    const Case cases[] = {
        {"Weapon", {{"maxLife", 60}}, 0, ""},
        {"Weapon", {{"maxLife", 60}, {"life", 40}, {"assignedTag", "weapon"}}, 40, "weapon"},
        {"Armor", {{"maxLife", 60}}, 60, "playerLimb"},
        {"Armor", {{"maxLife", 60}, {"assignedTag", "weapon"}}, 60, "playerLimb"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + c.fields.dump());
        // A name for each case, Made1 to Made4, so that no case is built from the template of
        // another.
        const std::string name = "Made" + std::to_string(++n);
        // The object's tag is playerLimb in all cases and only the component's assignedTag varies,
        // which shows which of the two an item ended up with.
        eng.resources().registerTemplate("weapons/" + name,
                                         {{"name", name}, {"tag", "playerLimb"}, {"components", {{{"type", c.type}, {"fields", c.fields}}}}});
        auto& made = make<game::EquipmentItem>(name);
        EXPECT_DOUBLE_EQ(made.getLife(), c.life);
        EXPECT_EQ(made.assignedTag, c.tag);
    }
}

TEST_F(WeaponTest, DamageAndClashAreClampedAndDecideTheUpgradeKind) {
    auto& w = make<game::Weapon>("Bat");
    w.setMaxClash(0);
    w.setClash(0);
    // The maximum is set before the value, because setDamage cuts to the maximum in force at that
    // moment: 12 becomes 9.
    w.setMaxDamage(9);
    w.setDamage(12);
    EXPECT_FLOAT_EQ(w.getDamage(), 9);
    w.setClash(3);  // no clash bound: no clash
    EXPECT_FLOAT_EQ(w.getClash(), 0);
    w.setMaxClash(2);
    // Damage is at its bound, 9 of 9, but clash is 0 of 2, and both must be full.
    EXPECT_FALSE(w.isFullyUpgraded());
    w.setClash(3);
    // 3 is cut to the maximum of 2, which completes the second half of the upgrade.
    EXPECT_FLOAT_EQ(w.getClash(), 2);
    EXPECT_TRUE(w.isFullyUpgraded());
}

TEST_F(WeaponTest, StatsTextShowsDamageAndClashOnlyWhenTheyCount) {
    auto& w = make<game::Weapon>("Bat");
    w.setMaxClash(0);
    w.setClash(0);
    w.setMaxDamage(9);
    w.setDamage(4.5f);
    w.setClash(1);  // clash with no maximum: no clash line
    std::string text = w.getStatsText();
    // The label in front of the colon is left out of the match, so only the numbers and their
    // layout are fixed here.
    EXPECT_NE(text.find(": 4.50(9.00 max) "), std::string::npos) << text;
    EXPECT_EQ(text.find("1.00"), std::string::npos) << text;
    // The maximum has to come first: with a maximum of 0 the clash of 1 would be cut to 0 again.
    w.setMaxClash(2);
    w.setClash(1);
    w.setDamage(0);
    text = w.getStatsText();
    // The space after the bracket belongs to the damage line alone; the clash line ends in "max)"
    // directly, so this search does not hit it.
    EXPECT_EQ(text.find("max) "), std::string::npos) << text;  // no damage line
    EXPECT_NE(text.find(": 1.00(2.00 max)"), std::string::npos) << text;
    EXPECT_NE(text.find("\n"), std::string::npos);
}

// Follows one weapon from the bag to the hand and back. The colliders of its child objects must
// switch together with its own, or a part such as the tip would go on hitting from the bag.
TEST_F(WeaponTest, HandsAndBagSwitchTheCollidersOfTheWeaponAndItsParts) {
    auto& holder = fighter("Holder");
    eng.createObject("rightHand", &holder.transform()).setTag("playerLimb");
    auto& interactor = holder.gameObject().addComponent<game::Interactor>();
    auto& w = make<game::Weapon>("Bat");
    engine::GameObject& tip = eng.createObject("Tip", &w.transform());
    auto& tipCollider = tip.addComponent<engine::BoxCollider>();
    auto* own = w.getComponent<engine::Collider>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(w.weaponCollider.get(), own);
    EXPECT_TRUE(own->isTrigger);  // from creation on its contacts are hits
    // Owner and list entry are set by hand, in place of a pick-up.
    w.owner = engine::Ref<game::AttackComponent>(&holder);
    holder.itemList.emplace_back(&w);
    // Both start switched off, so finding them on later can only be the work of useItem.
    own->setEnabled(false);
    tipCollider.setEnabled(false);

    // Cleared before each action, so a true left from an earlier step cannot pass for a new one.
    holder.touchedCountroller = false;
    ASSERT_TRUE(w.useItem(&holder));
    EXPECT_TRUE(own->enabled());
    EXPECT_TRUE(tipCollider.enabled());
    EXPECT_TRUE(holder.touchedCountroller);  // the holder took a standing step
    EXPECT_EQ(holder.currentWeapon.get(), &w);

    // While the holder is in an interaction it takes no step.
    interactor.currentAction = "sit";
    holder.touchedCountroller = false;
    ASSERT_TRUE(w.placeInBag(false));
    EXPECT_FALSE(own->enabled());
    EXPECT_FALSE(tipCollider.enabled());
    EXPECT_FALSE(holder.touchedCountroller);
    EXPECT_EQ(holder.currentWeapon.get(), nullptr);
}

// The link takes its connection from the body its joint hangs on, and its owner from the weapon it
// was given, so damage can be traced back to the holder through the weapon.
TEST_F(WeaponTest, AChainLinkRemembersItsJointsBodyAndBecomesATrigger) {
    engine::GameObject& anchor = eng.createObject("Anchor");
    auto& body = anchor.addComponent<engine::Rigidbody>();
    engine::GameObject& link = eng.createObject("Link");
    link.addComponent<engine::ConfigurableJoint>().connectedBody = engine::Ref<engine::Rigidbody>(&body);
    auto& collider = link.addComponent<engine::SphereCollider>();
    auto& child = link.addComponent<game::WeaponChild>();
    auto& w = make<game::Weapon>("Bat");
    auto& holder = fighter("Holder");
    w.owner = engine::Ref<game::AttackComponent>(&holder);
    child.setWeapon(&w);
    // The connection and the trigger flag are looked at after a frame has run.
    eng.step(1.0 / 60);
    EXPECT_EQ(child.connection.get(), &body);
    EXPECT_TRUE(collider.isTrigger);
    EXPECT_EQ(child.getOwner(), &holder);
}

TEST_F(WeaponTest, AThrowSpinsAboutTheForwardAxisOrTheOverrideAndPushesTowardsThePoint) {
    struct Case { glm::vec3 overrideAxis, spinAxis; };
    // An override of zero length means no override, and the spin goes about the forward axis (0,
    // 0, 1). Any other override replaces that axis.
    for (Case c : {Case{{0, 0, 0}, {0, 0, 1}}, Case{{1, 0, 0}, {1, 0, 0}}}) {
        auto& w = make<game::Weapon>("Bat");
        w.overrideThrowTorqueRotation = c.overrideAxis;
        auto* body = w.getComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        // Starts as a held weapon with a leftover speed along x, so the test can see that the
        // throw frees the body and discards the old motion.
        body->setKinematic(true);
        body->setVelocity({3, 0, 0});
        const glm::vec3 spinBefore = body->angularVelocity();
        const glm::vec3 released = w.transform().position();
        const glm::vec3 point = released + glm::vec3(0, 0, 10);
        w.throwAt(point);
        // It leaves from where the hand let go, whichever way the drop would have put it down.
        EXPECT_EQ(w.transform().position(), released);
        EXPECT_FALSE(body->isKinematic());
        // Compared as a change, so a spin the body already had does not count. The length is
        // checked before normalizing, since a zero vector has no direction.
        const glm::vec3 spin = body->angularVelocity() - spinBefore;
        ASSERT_GT(glm::length(spin), 0.0f);
        EXPECT_NEAR(glm::distance(glm::normalize(spin), c.spinAxis), 0, 1e-4f);
        // Only the push towards the point moves it: neither the drop's pop nor what it moved at before.
        const glm::vec3 push = body->velocity() * body->mass();
        EXPECT_NEAR(glm::distance(push, glm::normalize(point - released) * w.throwForceMultiplier), 0, 1e-3f);
    }
}

TEST_F(WeaponTest, UpgradeGrantsChangeTheFirstWeaponWithTheirSerialAndVanish) {
    auto& owner = player();
    game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&owner);
    auto& first = make<game::Weapon>("Bat");
    auto& second = make<game::Weapon>("Bat");
    auto& hat = make<game::Armor>("Hat");
    // The hat is first in the list and the two bats share a serial. The grants must therefore look
    // for the serial, not take the first item, and must stop at the first match.
    for (VorlikItem* i : std::initializer_list<VorlikItem*>{&hat, &first, &second}) {
        i->sn = i == &hat ? "p,2,Hat" : "p,1,Bat";
        owner.itemList.emplace_back(i);
    }
    first.setMaxDamage(20);
    first.setDamage(19);
    first.setClash(0);
    second.setMaxDamage(20);
    second.setDamage(1);
    // Makes a grant of the given kind, aims it at a serial and has the owner pick it up. The
    // pick-up counts as a success even if the serial fits nothing, and in either case the grant is
    // gone a frame later.
    auto grant = [&](const char* kind, const char* target) {
        auto* g = dynamic_cast<game::UpEquipment*>(game::instantiateItem(kind));
        EXPECT_NE(g, nullptr) << kind;
        if (!g) return;
        g->targetSn = target;
        engine::Ref<game::UpEquipment> ref(g);
        EXPECT_TRUE(g->pickUp(owner));
        eng.step(1.0 / 60);
        EXPECT_EQ(ref.get(), nullptr);  // a grant never stays
    };
    grant("UpWeaponDamage", "p,1,Bat");
    EXPECT_FLOAT_EQ(first.getDamage(), 20);  // 19 + 2, cut to the maximum
    EXPECT_FLOAT_EQ(second.getDamage(), 1);
    grant("UpWeaponClash", "p,1,Bat");
    // Clash rises from 0 by 2, on the first bat only.
    EXPECT_FLOAT_EQ(first.getClash(), 2);
    grant("UpWeaponDamage", "p,2,Hat");  // not a weapon: nothing changes
    grant("UpWeaponDamage", "p,9,None");
    // The hat and the two bats: no grant was left in the list.
    EXPECT_EQ(owner.itemList.size(), 3u);
}

} // namespace
} // namespace itemtest
