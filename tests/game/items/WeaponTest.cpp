// Weapon numbers: the level-derived values against the stored ones, the clamps and the stats text.

#include "ItemFixture.h"

namespace itemtest {
namespace {

using WeaponTest = ItemTest;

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

TEST_F(WeaponTest, DamageAndClashAreClampedAndDecideTheUpgradeKind) {
    auto& w = make<game::Weapon>("Bat");
    w.setMaxClash(0);
    w.setClash(0);
    w.setMaxDamage(9);
    w.setDamage(12);
    EXPECT_FLOAT_EQ(w.getDamage(), 9);
    w.setClash(3);  // no clash bound: no clash
    EXPECT_FLOAT_EQ(w.getClash(), 0);
    w.setMaxClash(2);
    EXPECT_FALSE(w.isFullyUpgraded());
    w.setClash(3);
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
    EXPECT_NE(text.find(": 4.50(9.00 max) "), std::string::npos) << text;
    EXPECT_EQ(text.find("1.00"), std::string::npos) << text;
    w.setMaxClash(2);
    w.setClash(1);
    w.setDamage(0);
    text = w.getStatsText();
    EXPECT_EQ(text.find("max) "), std::string::npos) << text;  // no damage line
    EXPECT_NE(text.find(": 1.00(2.00 max)"), std::string::npos) << text;
    EXPECT_NE(text.find("\n"), std::string::npos);
}

} // namespace
} // namespace itemtest
