// Move items switch the player's hand and weapon move sets; the upgrade store lists them by two filters.

#include "../economy/StoreFixture.h"

#include "core/InfirmaryInitializer.h"
#include "economy/StoreLoader.h"
#include "inventory/UpgradeMovesItem.h"

#include <ui/ToolkitControls.h>
#include <ui/UiDump.h>

using game::UpgradeMovesItem;
using game::VorlikItem;

namespace {

// The fixture registers move items whose "atk" picks the set to change and whose "lvl" is the
// number written into it. A test gives an item to the player, uses it and reads the hand or weapon
// attack level back. The value an item falls back to depends on the static home base scene, which
// the tests share. The last two tests look at how the store lists the same items.
class MoveUpgrade : public storetest::StoreTest {
protected:
    // Only the last three carry gates: Heavy asks for level 24, Medium for 23, and Elite for 23
    // plus tier 2. They are set around the equipment level 23 of the player in the gate test, so
    // each is decided by one condition.
    MoveUpgrade() {
        addTemplate("misc/Jab3", "UpgradeMovesItem", {{"atk", "h"}, {"lvl", "3"}});
        addTemplate("misc/Jab2", "UpgradeMovesItem", {{"atk", "h"}, {"lvl", "2"}});
        addTemplate("misc/Swing4", "UpgradeMovesItem", {{"atk", "w"}, {"lvl", "4"}});
        addTemplate("misc/Odd4", "UpgradeMovesItem", {{"atk", "x"}, {"lvl", "4"}});
        addTemplate("misc/Counter5", "UpgradeCounterAttacksItem", {{"atk", "h"}, {"lvl", "5"}});
        addTemplate("misc/Heavy", "UpgradeMovesItem", {{"atk", "h"}, {"lvl", "6"}, {"level", 24}});
        addTemplate("misc/Elite", "UpgradeMovesItem", {{"atk", "h"}, {"lvl", "7"}, {"level", 23}, {"tier", 2}});
        addTemplate("misc/Medium", "UpgradeMovesItem", {{"atk", "h"}, {"lvl", "8"}, {"level", 23}});
    }
    // The scene is static and outlives the test; a value left behind would change the fallback
    // level that the next test sees.
    ~MoveUpgrade() override { game::InfirmaryInitializer::HOME_BASE_SCENE.clear(); }
    // The cast is to a reference, so a template that builds another class throws here instead of
    // giving a null item.
    UpgradeMovesItem& move(const std::string& name) { return dynamic_cast<UpgradeMovesItem&>(give(name)); }
    std::string shown() { return ui::dumpUi(eng); }
};

TEST_F(MoveUpgrade, UseSwitchesTheSetOnAndBackToTheHomeBaseDefault) {
    game::PlayerAttackComponent& p = player();
    UpgradeMovesItem& jab = move("Jab3");
    EXPECT_EQ(jab.getPlaceholderName(), "ObjectPlaceHolder3");
    EXPECT_FALSE(jab.isActive());
    EXPECT_TRUE(jab.onInventoryUse(p));
    EXPECT_EQ(p.getHandAttackLevel(), 3);
    EXPECT_TRUE(jab.isActive());
    EXPECT_EQ(jab.getStatusText(), "Equipped");
    frames(2);
    EXPECT_NE(shown().find("moveActivated"), std::string::npos) << shown();
    // A move that is on counts as owned, so the store refuses to sell it.
    EXPECT_EQ(jab.checkCanBuy(p, 1), std::optional<std::string>("alreadyOwn"));

    struct Case {
        const char* homeBase;
        int fallback;
    };
    // Using an active move turns it off and writes the fallback: 1 when the home base is the
    // school infirmary, 2 otherwise. Level 3 is restored in each round because after the first one
    // the hand level is 1, and a use would then turn Jab3 on again.
    for (const Case& c : {Case{game::InfirmaryInitializer::SCHOOL_INFIRMARY, 1}, Case{"Somewhere", 2}}) {
        game::InfirmaryInitializer::HOME_BASE_SCENE = c.homeBase;
        p.setHandAttackLevel(3);
        EXPECT_TRUE(jab.onInventoryUse(p));
        EXPECT_EQ(p.getHandAttackLevel(), c.fallback) << c.homeBase;
    }

    // Weapon sets: "w" is on when it matches; any other value acts on the weapon set but is never on.
    UpgradeMovesItem& swing = move("Swing4");
    UpgradeMovesItem& odd = move("Odd4");
    // Odd4 writes 4 into the weapon set. Swing4 then reports itself active without having been
    // used, because being active is a comparison of levels and not a memory of which item was
    // used.
    EXPECT_TRUE(odd.onInventoryUse(p));
    EXPECT_EQ(p.getWeaponAttackLevel(), 4);
    EXPECT_TRUE(swing.isActive());
    EXPECT_FALSE(odd.isActive());
    EXPECT_EQ(odd.getStatusText(), "Equipped");
}

TEST_F(MoveUpgrade, LevelAndTierGatesAndADropResetsTheSet) {
    game::PlayerAttackComponent& p = player(20);
    p.setTier(1);
    // Level 20 with tier 1 gives 23, so Heavy is one level short while Elite and Medium just reach
    // their limit.
    ASSERT_EQ(p.getEquipmentLevel(), 23);
    EXPECT_FALSE(move("Heavy").onInventoryUse(p));
    frames(2);
    EXPECT_NE(shown().find("levelErr"), std::string::npos);
    eng.runFor(1.1);
    // The level popup is closed before the next item is used, so that the tier message is looked
    // for on a screen of its own.
    ASSERT_TRUE(input.click("MessageUI/Camera/Anchor/Panel/OKButton"));
    frames(2);
    // Elite's level 23 is met, so only the tier can refuse it.
    EXPECT_FALSE(move("Elite").onInventoryUse(p));
    frames(2);
    EXPECT_NE(shown().find("tierRequiredForItem"), std::string::npos);
    EXPECT_NE(p.getHandAttackLevel(), 7);
    EXPECT_TRUE(move("Medium").onInventoryUse(p));
    EXPECT_EQ(p.getHandAttackLevel(), 8);

    // A drop of any hand move resets the hand set, active or not.
    game::InfirmaryInitializer::HOME_BASE_SCENE = "Somewhere";
    // The hand level is 8 from Medium, so Jab2 is not the active move; its drop still writes the
    // fallback 2 of a base other than the school infirmary.
    move("Jab2").drop(true, true);
    EXPECT_EQ(p.getHandAttackLevel(), 2);

    // A store preview without an owner shows the base status.
    VorlikItem* preview = game::instantiateItem("Jab2");
    EXPECT_EQ(preview->getStatusText(), "");
}

TEST_F(MoveUpgrade, TheStoreFiltersListMovesWithCounterAttacksOrCounterAttacksAlone) {
    auto& store = open<game::UpgradeStoreUI>({"Bat", "Jab3", "Counter5", "Apple"});
    store.filterMisc();
    EXPECT_EQ(listed(store), (std::vector<std::string>{"Jab3", "Counter5"}));
    press(store, "filterCounterAttacks");
    EXPECT_EQ(listed(store), (std::vector<std::string>{"Counter5"}));
}

// Opened as a store front opens it, on its own template: "Counters" lists counter-attack moves alone, the
// misc button every move.
TEST_F(MoveUpgrade, TheUpgradeStoreTemplateFiltersCounterAttacksByItsButton) {
    player();
    itemSet("moveSet", {"Bat", "Jab3", "Counter5", "Apple"});
    auto& loader = eng.createObject("MoveStoreFront").addComponent<game::StoreLoader>();
    loader.storeUIClass = 1;
    loader.storeUIPrefab = "UpgradeStoreUI";
    loader.itemSetName = "moveSet";
    loader.type = 2;
    // The loader reads its fields when it opens, so they are all set before this call.
    loader.openStore();
    engine::GameObject* screen = eng.find("StoreUI");
    ASSERT_NE(screen, nullptr);
    auto* store = screen->getComponent<game::UpgradeStoreUI>();
    ASSERT_NE(store, nullptr);
    eng.runFor(1.1);
    EXPECT_EQ(listed(*store), (std::vector<std::string>{"Jab3", "Counter5"}));
    // The tap as the button gets it from the toolkit (the fixture has no toolkit camera to aim through).
    auto tapButton = [&](const char* name) {
        engine::GameObject* b = store->findUnder(name);
        auto* button = b ? b->getComponent<ui::UIButton>() : nullptr;
        if (!button) return false;
        button->onClick(ui::PointerEvent{});
        return true;
    };
    ASSERT_TRUE(tapButton("CategoryCounterAttacksButton"));
    eng.runFor(0.1);
    EXPECT_EQ(listed(*store), (std::vector<std::string>{"Counter5"}));
    // Going back from the narrow filter shows that the list is built again from the whole item
    // set, not from the rows left over.
    ASSERT_TRUE(tapButton("CategoryMiscButton"));
    eng.runFor(0.1);
    EXPECT_EQ(listed(*store), (std::vector<std::string>{"Jab3", "Counter5"}));
}

} // namespace
