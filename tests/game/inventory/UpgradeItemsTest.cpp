// Level-capped statistics (ceilings, purchases, clamps), the server's grants, the repair and upgrade tools,
// and the target choice of the modifications and level items, on the phone alone.

#include "../economy/StoreFixture.h"

#include "inventory/InventoryUI_New.h"
#include "inventory/ItemMods.h"
#include "inventory/UpgradeItems.h"
#include "items/ItemSerializer.h"
#include "items/Pets.h"
#include "items/WeaponGrants.h"
#include "services/PlatformServices.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"

#include "phone/Phone.h"
#include <ui/UiDump.h>

using game::AbstractLevelCappedUpgrade;
using game::PlayerAttackComponent;
using game::VorlikItem;

namespace {

// The fixture registers one template for each upgrade, tool, modification and grant class, plus
// equipment to use them on. Upgrades and tools are given to the player and used from the
// inventory, while grants are made loose and picked up once. Several grant and level tests also
// set the static cached player, so it has to point at the test's own player. Popups are recognised
// by their message keys in the UI dump.
class UpgradeItems : public storetest::StoreTest {
protected:
    UpgradeItems() {
        // Both templates share one class, which lets a test own two separate stacks of it.
        addTemplate("misc/Shake", "StrengthItem", {});
        addTemplate("misc/Shake2", "StrengthItem", {});
        addTemplate("misc/Vigor", "MaxEnergyItem", {{"_healthValue", "10"}});
        addTemplate("misc/Heart", "MaxHealthItem", {{"_healthValue", "10"}});
        addTemplate("misc/Upgrade Kit", "ItemUpgrader", {{"_upgradeValue", "5"}});
        addTemplate("misc/Repair Kit", "ItemFixer", {});
        addTemplate("misc/Mod", "DamageMod", {});
        addTemplate("misc/Blocker", "LooterBlocker", {});
        addTemplate("misc/Lvl", "LevelUpgradeItem", {});
        // Pipe and Axe lie on either side of level 30, the limit the modification test checks.
        addTemplate("weapons/Pipe", "Weapon", {{"level", 29}});
        addTemplate("weapons/Axe", "Weapon", {{"level", 30}});
        addTemplate("weapons/Cannon", "LaunchingWeapon", {});
        addTemplate("misc/Pup", "PetItem", {});
        for (const char* grant : {"UpStrength", "UpMaxEnergy", "UpMaxLife", "LevelUp", "UpTier", "UpWeaponDamage",
                                  "UpWeaponClash", "UpWeaponMaxDamage", "UpArmorDefense", "UpLauncherDamage",
                                  "UpEquipmentMaxLife", "UpLootBlocked"})
            addTemplate(std::string("misc/") + grant, grant, {});
    }
    // A template that builds another class makes the reference cast throw, which ends the test at
    // this point.
    template <class T>
    T& item(const std::string& name, int count = 1) { return dynamic_cast<T&>(give(name, count)); }
    // The item belongs to nobody until its pickUp is called. Only equipment grants have a target
    // serial; for the character grants the argument is ignored.
    VorlikItem& grant(const std::string& name, const std::string& targetSn = {}) {
        VorlikItem* made = game::instantiateItem(name);
        EXPECT_NE(made, nullptr) << name;
        if (auto* up = dynamic_cast<game::UpEquipment*>(made)) up->targetSn = targetSn;
        return *made;
    }
    std::string shown() { return ui::dumpUi(eng); }
    bool showing(std::string_view key) { return shown().find(key) != std::string::npos; }
    // The popups get 1.1 seconds before OK is called on every open one, and the frames after that
    // let them go before the next check reads the screen.
    void acknowledge() {
        eng.runFor(1.1);
        for (game::MessageUI* b : eng.findObjectsOfType<game::MessageUI>()) b->clickedOK();
        frames(3);
    }
};

TEST_F(UpgradeItems, CeilingsAndClampsPerClassWithEnergyAndLifeFollowing) {
    struct Case {
        const char* item;
        int level;
        float value;
        float cap;
        float afterClamp;
    };
    // The strength ceiling is the level plus 1, so 10 gives 11. For energy and life it is 50 + 15
    // * level, so 65 at level 1. With the tolerance a value of up to 75 is left alone, but 75.5
    // drops to the ceiling 65 and not to 75.
    const Case cases[] = {
        {"Shake", 10, 11, 11, 11},   {"Shake", 10, 12, 11, 11},   // no tolerance
        {"Vigor", 1, 75, 65, 75},    {"Vigor", 1, 75.5f, 65, 65},  // tolerance 10
        {"Heart", 1, 75, 65, 75},    {"Heart", 1, 80, 65, 65},
    };
    PlayerAttackComponent& p = player();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.value));
        auto& upgrade = dynamic_cast<AbstractLevelCappedUpgrade&>(give(c.item));
        p.setLevel(c.level);
        p.setMaxLife(100);
        // Life and energy start at 90, above every clamped energy and life value in the table, so
        // the checks below can see them being cut.
        p.setLife(90);
        p.setEnergy(90);
        upgrade.setValue(p, c.value);
        EXPECT_FLOAT_EQ(upgrade.getCap(p), c.cap);
        upgrade.clampToCap(p);
        EXPECT_FLOAT_EQ(upgrade.getCurrentValue(p), c.afterClamp);
        if (std::string(c.item) == "Vigor") EXPECT_FLOAT_EQ(p.getEnergy(), c.afterClamp);
        // Life is compared with the smaller of the two values, because it cannot be above the
        // maximum life.
        if (std::string(c.item) == "Heart") EXPECT_FLOAT_EQ(p.getLife(), std::min(c.afterClamp, p.getMaxLife()));
    }
}

TEST_F(UpgradeItems, PurchaseNeedsTheTruncatedLevelAndCountsOnlyTheFirstStack) {
    PlayerAttackComponent& p = player(5);
    struct Case {
        const char* item;
        int level;
        float value;
        int count;
        std::optional<std::string> refused;
    };
    // The count is 0, so the owned stack adds nothing and each case depends on the value and the
    // number bought.
    auto& strength = item<game::StrengthItem>("Shake", 0);
    auto& energy = item<game::MaxEnergyItem>("Vigor", 0);
    // The level needed is worked out from current value, owned stack and purchase together.
    // Strength 5 + 2 = 7 needs level 6, so level 5 is refused. Energy 60 + 20 = 80 gives (80 - 50)
    // / 15 = 2, above level 1. The message key differs between buying one and buying several.
    const Case cases[] = {
        {"Shake", 5, 5, 2, "levelRequiredForUpgradePurchaseMulti"},  // needs level 6
        {"Shake", 5, 5, 1, std::nullopt},
        {"Shake", 5, 6, 1, "levelRequiredForUpgradePurchase"},
        {"Vigor", 1, 60, 1, std::nullopt},  // (60 + 10 - 50) / 15 = 1, total above the ceiling 65
        {"Vigor", 1, 60, 2, "levelRequiredForUpgradePurchaseMulti"},
        {"Vigor", 1, 30, 1, std::nullopt},  // below the base: -10 / 15 truncates to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " x" + std::to_string(c.count));
        p.setLevel(c.level);
        // The two classes differ, so one side is cast to the shared base to give the conditional a
        // common type.
        AbstractLevelCappedUpgrade& upgrade = std::string(c.item) == "Shake" ? static_cast<AbstractLevelCappedUpgrade&>(strength) : energy;
        upgrade.setValue(p, c.value);
        EXPECT_EQ(upgrade.checkCanBuy(p, c.count), c.refused);
    }
    // Two stacks of the class: only the first one's count is owned.
    strength.setCount(1);
    item<game::StrengthItem>("Shake2", 5);
    p.setLevel(5);
    p.setStrength(4);
    EXPECT_FLOAT_EQ(strength.getOwnedValue(p), 1);
    EXPECT_EQ(strength.checkCanBuy(p, 1), std::nullopt);
}

TEST_F(UpgradeItems, AUseAtTheCeilingIsRefusedWithThePopupAndNothingElse) {
    PlayerAttackComponent& p = player(10);
    // At level 10 the ceiling is 11, so the strength is already there and one more use would
    // exceed it.
    p.setStrength(11);
    auto& shake = item<game::StrengthItem>("Shake", 3);
    EXPECT_FALSE(shake.onInventoryUse(p));
    frames(2);
    EXPECT_TRUE(showing("levelRequiredForUpgradePurchase")) << shown();
    // A refused use takes nothing from the stack.
    EXPECT_EQ(shake.getCount(), 3);
    EXPECT_FALSE(p.onGotActionMessages);
}

TEST_F(UpgradeItems, CharacterGrantsRaiseOnceAndNeverJoinTheList) {
    PlayerAttackComponent& p = player(3);
    // Strength 4 is already the ceiling for level 3, and the grant still raises it to 5. LevelUp
    // is picked up last, so the other three are applied at level 3.
    p.setStrength(4);
    p.setMaxEnergy(60);
    p.setEnergy(20);
    p.setMaxLife(100);
    p.setLife(40);
    for (const char* name : {"UpStrength", "UpMaxEnergy", "UpMaxLife", "LevelUp"}) EXPECT_TRUE(grant(name).pickUp(p)) << name;
    frames(1);
    EXPECT_FLOAT_EQ(p.getStrength(), 5);
    EXPECT_FLOAT_EQ(p.getMaxEnergy(), 70);
    // Only the maximum grows by 10; current energy and life stay where they were.
    EXPECT_FLOAT_EQ(p.getEnergy(), 20);
    EXPECT_FLOAT_EQ(p.getMaxLife(), 110);
    EXPECT_FLOAT_EQ(p.getLife(), 40);
    EXPECT_EQ(p.getLevel(), 4);
    // Grants take effect on pickup and are then destroyed, so neither the item list nor the scene
    // may still hold one.
    EXPECT_TRUE(p.itemList.empty());
    EXPECT_TRUE(eng.findObjectsOfType<game::UpStrength>().empty());
}

TEST_F(UpgradeItems, LevelUpTellsTheLevelUpEventAboveTwoAndTheOfferWallWhoAndWhere) {
    PlayerAttackComponent& p = player(1);
    p.nickName = "paul";
    game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(&p);
    auto& analytics = game::PlatformServices::phone().analytics();
    analytics.setCollectionEnabled(true);
    // Old events are cleared, so the counts below start from zero.
    analytics.clearEvents();
    game::PlatformServices::analyticsReady = true;
    // This counts all level-up events so far, so the expected number is a running total.
    auto levelUps = [&] {
        const auto names = analytics.eventNames();
        return std::count(names.begin(), names.end(), std::string(phone::Analytics::LEVEL_UP_EVENT));
    };
    // The new level is 2, which is not above 2, so no event is sent; the next grant reaches 3 and
    // sends the first.
    grant("LevelUp").pickUp(p);  // 1 -> 2
    EXPECT_EQ(levelUps(), 0);
    grant("LevelUp").pickUp(p);  // 2 -> 3
    EXPECT_EQ(levelUps(), 1);
    analytics.setFailing(true);
    EXPECT_TRUE(grant("LevelUp").pickUp(p));  // a failing service changes nothing
    analytics.setFailing(false);
    EXPECT_EQ(p.getLevel(), 4);
    auto& wall = game::PlatformServices::phone().offerWall();
    // The action only serves to read back the user id and level that the wall holds; level 4 shows
    // that it follows the latest level-up, even the one made while analytics was failing.
    wall.actionComplete("probe");
    ASSERT_FALSE(wall.completedActions().empty());
    EXPECT_EQ(wall.completedActions().back().userId, std::optional<std::string>("paul"));
    EXPECT_EQ(wall.completedActions().back().userLevel, std::optional<int>(4));
    // The flag is static, so it is switched off again for the tests that follow.
    game::PlatformServices::analyticsReady = false;
}

TEST_F(UpgradeItems, TierUpResetsTheLevelRaisesTheTierAndCutsTheCeilings) {
    PlayerAttackComponent& p = player(80);
    game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(&p);
    p.setTier(1);
    // The values are picked for the ceilings of the new level 35: 50 + 15 * 35 = 575 for energy
    // and life, 36 for strength. Energy 600 is beyond 575 + 10 and is cut to 575, life 500 is
    // below and stays, and strength 40 has no tolerance and drops to 36.
    p.setMaxEnergy(600);
    p.setMaxLife(500);
    p.setStrength(40);
    EXPECT_TRUE(grant("UpTier").pickUp(p));
    EXPECT_EQ(p.getLevel(), 35);
    EXPECT_EQ(p.getTier(), 2);
    EXPECT_FLOAT_EQ(p.getMaxEnergy(), 575);
    EXPECT_FLOAT_EQ(p.getEnergy(), 575);
    EXPECT_FLOAT_EQ(p.getMaxLife(), 500);  // 500 <= 575 + 10
    EXPECT_FLOAT_EQ(p.getStrength(), 36);
}

TEST_F(UpgradeItems, EquipmentGrantsChangeTheFirstItemOfTheirSerialWithinItsMaximum) {
    PlayerAttackComponent& p = player();
    game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(&p);
    auto& bat = item<game::Weapon>("Bat");
    bat.sn = "p,1,Bat";
    bat.setMaxDamage(20);
    // The second Bat has the same serial on purpose: only the first match in the list may be
    // changed.
    auto& twin = item<game::Weapon>("Bat");
    twin.sn = "p,1,Bat";
    twin.setMaxDamage(20);
    auto& vest = item<game::Armor>("Scarf");
    vest.sn = "p,2,Scarf";
    auto& cannon = item<game::LaunchingWeapon>("Cannon");
    cannon.sn = "p,3,Cannon";
    cannon.setMaxDamageMultiplier(1.5f);
    auto& pup = item<game::PetItem>("Pup");
    pup.sn = "p,4,Pup";

    struct Case {
        const char* grant;
        const char* sn;
        std::function<void()> before;
        std::function<void()> check;
    };
    // The rows run in order on the same items, so each one first sets the values it depends on.
    // Damage 19 grows by 2 and stops at the maximum 20. In the second row the maximum is raised to
    // 30 so that damage 25 can be set, then lowered again; the grant brings the damage down to 20.
    // The maximum damage itself grows by 7, from 20 to 27. A new maximum life also fills the life,
    // from 12 to 50.
    const Case cases[] = {
        {"UpWeaponDamage", "p,1,Bat", [&] { bat.setDamage(19); }, [&] { EXPECT_FLOAT_EQ(bat.getDamage(), 20); }},
        {"UpWeaponDamage", "p,1,Bat", [&] { bat.setMaxDamage(30); bat.setDamage(25); bat.setMaxDamage(20); },
         [&] { EXPECT_FLOAT_EQ(bat.getDamage(), 20); EXPECT_FLOAT_EQ(twin.getDamage(), 1); }},
        {"UpWeaponMaxDamage", "p,1,Bat", [&] { bat.setDamage(10); },
         [&] { EXPECT_FLOAT_EQ(bat.getMaxDamage(), 27); EXPECT_FLOAT_EQ(bat.getDamage(), 10); }},
        {"UpArmorDefense", "p,2,Scarf", [&] { vest.setMaxDefense(1); vest.setDefense(0.99f); },
         [&] { EXPECT_FLOAT_EQ(vest.getDefense(), 1); }},
        {"UpLauncherDamage", "p,3,Cannon", [&] { cannon.setDamageMultiplier(1.49f); },
         [&] { EXPECT_FLOAT_EQ(cannon.getDamageMultiplier(), 1.5f); }},
        {"UpEquipmentMaxLife", "p,2,Scarf", [&] { vest.setMaxLife(40); vest.setLife(12); },
         [&] { EXPECT_DOUBLE_EQ(vest.getMaxLife(), 50); EXPECT_DOUBLE_EQ(vest.getLife(), 50); }},
        {"UpLootBlocked", "p,4,Pup", [] {}, [&] { EXPECT_TRUE(pup.ltBlk); }},
        // A serial of another class's item changes nothing; nor does an unknown one.
        {"UpArmorDefense", "p,1,Bat", [&] { bat.setDamage(10); }, [&] { EXPECT_FLOAT_EQ(bat.getDamage(), 10); }},
        {"UpWeaponDamage", "p,2,Scarf", [&] { vest.setDefense(0.5f); }, [&] { EXPECT_FLOAT_EQ(vest.getDefense(), 0.5f); }},
        {"UpWeaponDamage", "nobody,9,Bat", [&] { bat.setDamage(10); }, [&] { EXPECT_FLOAT_EQ(bat.getDamage(), 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grant) + " " + c.sn);
        c.before();
        VorlikItem& g = grant(c.grant, c.sn);
        // The grant is destroyed after its pickup, so the test keeps a reference that can tell
        // whether the object is still alive.
        const engine::Ref<VorlikItem> ref(&g);
        // The pickup succeeds and the grant is used up even when its serial matches nothing
        // suitable.
        EXPECT_TRUE(g.pickUp(p));
        frames(1);
        EXPECT_FALSE(ref.alive());
        c.check();
    }
    // The two Bats, Scarf, Cannon and Pup are all that is left; no grant was added.
    EXPECT_EQ(p.itemList.size(), 5u);
}

TEST_F(UpgradeItems, ToolsExplainThemselvesAndShowTheirStoredAmounts) {
    PlayerAttackComponent& p = player();
    auto& kit = item<game::ItemUpgrader>("Upgrade Kit");
    auto& fixer = item<game::ItemFixer>("Repair Kit");
    EXPECT_NE(kit.getStatsText().find("Upgrade: 5 units   "), std::string::npos) << kit.getStatsText();
    // The Repair Kit template gives no amount, so 50 is the default of the class.
    EXPECT_NE(fixer.getStatsText().find("Restoration: 50   "), std::string::npos) << fixer.getStatsText();
    game::ItemSerializer record;
    kit.saveToItemList(0, record);
    // The saved key is "upgradeValue", without the leading underscore that the template field has.
    EXPECT_FLOAT_EQ(record.getFloat(game::ItemSerializer::itemKey(0, "upgradeValue")), 5);
    // Used without a target, a tool only shows its instructions: the call returns false and the
    // count stays at 1.
    EXPECT_FALSE(kit.onInventoryUse(p));
    frames(2);
    EXPECT_TRUE(showing("howToUpgrade"));
    acknowledge();
    EXPECT_FALSE(fixer.onInventoryUse(p));
    frames(2);
    EXPECT_TRUE(showing("howToFix"));
    EXPECT_EQ(kit.getCount(), 1);
    EXPECT_EQ(fixer.getCount(), 1);
}

TEST_F(UpgradeItems, AGrantShowsTheNewDamageInTheOpenDetailsOfItsItem) {
    PlayerAttackComponent& p = player();
    game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(&p);
    auto& bat = item<game::Weapon>("Bat");
    bat.sn = "p,1,Bat";
    bat.setMaxDamage(20);
    bat.setDamage(4);
    // The details have to be open before the grant is picked up, because the test is about a
    // screen that already shows the old value.
    auto* inventory = game::ZELUtil::findOrCreate<game::InventoryUI_New>();
    ASSERT_NE(inventory, nullptr);
    frames(2);
    inventory->selectItem(bat);
    frames(1);
    const std::string before = shown();
    ASSERT_NE(before.find("4.00(20.00 max)"), std::string::npos) << before;
    EXPECT_TRUE(grant("UpWeaponDamage", "p,1,Bat").pickUp(p));
    // The item is not selected again, so the new text must come from the grant refreshing the open
    // details: 4 + 2 = 6.
    frames(1);
    const std::string after = shown();
    EXPECT_NE(after.find("6.00(20.00 max)"), std::string::npos) << after;
    // The old figure must be gone, which shows that the text was replaced and not added to.
    EXPECT_EQ(after.find("4.00(20.00 max)"), std::string::npos);
}

TEST_F(UpgradeItems, ModChoiceRefusesInvalidTargetsAndStaysArmed) {
    PlayerAttackComponent& p = player(29);
    auto& mod = item<game::DamageMod>("Mod");
    auto& pipe = item<game::Weapon>("Pipe");
    auto& axe = item<game::Weapon>("Axe");
    auto* inventory = game::ZELUtil::findOrCreate<game::InventoryUI_New>();
    ASSERT_NE(inventory, nullptr);
    // At level 29 the use returns true although it is refused, so the popup and the unset
    // selection handler are what tell the two outcomes apart.
    EXPECT_TRUE(mod.onInventoryUse(p));
    frames(2);
    EXPECT_TRUE(showing("levelRequiredForPurchase"));
    EXPECT_FALSE(inventory->onOverridedSelectItem);
    acknowledge();

    p.setLevel(30);
    EXPECT_TRUE(mod.onInventoryUse(p));
    // The handler and the tutorial are separate steps: the popup is not there right after the use,
    // so frames are run before it is looked for.
    EXPECT_FALSE(showing("modTutorial"));  // a frame later
    frames(3);
    EXPECT_TRUE(showing("modTutorial"));
    acknowledge();
    ASSERT_TRUE(inventory->onOverridedSelectItem);
    // The handler is called directly, as a choice in the list would do. Pipe has level 29 and is
    // refused; the handler stays set so that the player can choose again.
    inventory->onOverridedSelectItem(pipe);
    frames(2);
    EXPECT_TRUE(showing("cannotChooseItem"));
    acknowledge();
    ASSERT_TRUE(inventory->onOverridedSelectItem);
    // Axe has level 30 and passes, which opens exactly one confirmation.
    inventory->onOverridedSelectItem(axe);
    frames(2);
    EXPECT_EQ(eng.findObjectsOfType<game::ConfirmationUI>().size(), 1u);

    struct Case {
        const char* name;
        std::function<void(VorlikItem&)> make;
        bool valid;
    };
    auto& blocker = item<game::LooterBlocker>("Blocker");
    // The blocker takes any item that can be both sold and detached, even an Apple, but not
    // itself. Each row uses a newly given target, so a flag cleared on one Bat does not reach the
    // next.
    const Case cases[] = {
        {"Blocker", [](VorlikItem&) {}, false},
        {"Bat", [](VorlikItem& i) { i.canBeSold = false; }, false},
        {"Bat", [](VorlikItem& i) { i.canBeDetached = false; }, false},
        {"Bat", [](VorlikItem&) {}, true},
        {"Apple", [](VorlikItem&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VorlikItem& target = std::string(c.name) == "Blocker" ? blocker : give(c.name);
        c.make(target);
        EXPECT_EQ(blocker.isValidTarget(target), c.valid);
    }
}

TEST_F(UpgradeItems, AMeleeModRaisesTheWeaponsDamageByItsShare) {
    auto& bat = item<game::Weapon>("Bat");
    bat.setMaxDamage(100);
    bat.setDamage(40);
    auto& mod = eng.createObject("Mod").addComponent<game::ModMeleeDamage>();
    // The default share is 5 percent of the current damage: 40 * 1.05 = 42. The maximum of 100
    // plays no part. With a share of 0.5 the result is 40 * 1.5 = 60.
    EXPECT_FLOAT_EQ(mod.getModifiedDamage(bat), 42);
    mod.damageMod = 0.5f;
    EXPECT_FLOAT_EQ(mod.getModifiedDamage(bat), 60);
    // Through the modification base, as an equipment item's list of modifications holds it.
    const game::EquipmentMod& base = mod;
    // The call through the base must reach the melee version, because equipment knows its
    // modifications only by the base type.
    EXPECT_FLOAT_EQ(base.getModifiedDamage(bat), 60);
    ASSERT_EQ(base.getTargetTypes().size(), 1u);
    EXPECT_EQ(base.getTargetTypes()[0], std::type_index(typeid(game::Weapon)));
}

TEST_F(UpgradeItems, LevelItemsArmForEquipmentOnly) {
    PlayerAttackComponent& p = player(5);
    auto& levels = item<game::LevelUpgradeItem>("Lvl", 2);
    auto* inventory = game::ZELUtil::findOrCreate<game::InventoryUI_New>();
    ASSERT_NE(inventory, nullptr);
    EXPECT_TRUE(levels.onInventoryUse(p));
    // Arming the choice uses nothing up; both items are still in the stack.
    EXPECT_EQ(levels.getCount(), 2);
    frames(3);
    EXPECT_TRUE(showing("lvlmodTutorial"));
    acknowledge();
    ASSERT_TRUE(inventory->onOverridedSelectItem);
    // Neither a pet nor food counts as equipment here. The handler must survive each refusal,
    // since the next round calls it again.
    for (const char* name : {"Pup", "Apple"}) {
        SCOPED_TRACE(name);
        inventory->onOverridedSelectItem(give(name));
        frames(2);
        EXPECT_TRUE(showing("cannotChooseItem"));
        acknowledge();
        EXPECT_TRUE(inventory->onOverridedSelectItem);
    }
}

} // namespace
