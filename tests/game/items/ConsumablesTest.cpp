// Food, energy drinks and the quick-fix tool.

#include "ItemFixture.h"

#include "core/QuestInitializer.h"

namespace itemtest {
namespace {

class ConsumablesTest : public ItemTest {
protected:
    ConsumablesTest() {
        item("misc/Burger", "HealthItem", {{"_healthValue", 25}, {"count", 3}, {"carryingWeight", 0}});
        item("misc/Soda", "EnergyItem", {{"count", 2}, {"carryingWeight", 0}});
        item("misc/Quick Fix", "QuickFixItem", {{"carryingWeight", 0}});
        item("misc/Dud Kit", "ItemFixer", {{"fixValue", 0}, {"carryingWeight", 0}});
    }
    ~ConsumablesTest() override {
        game::QuestInitializer::noFoodAllowed = false;
        game::PlayerAttackComponent::isPvP = false;
    }

    game::AttackComponent& eater() {
        auto& f = fighter("Eater");
        f.setMaxLife(100);
        f.setLife(40);
        return f;
    }
    game::HealthItem& burger(game::AttackComponent& f) {
        auto& food = make<game::HealthItem>("Burger");
        EXPECT_TRUE(food.pickUp(f));
        return food;
    }
    game::ItemFixer& kits(game::AttackComponent& f, int count, const char* name = "Repair Kit") {
        auto& kit = make<game::ItemFixer>(name);
        kit.setCount(count);
        EXPECT_TRUE(kit.pickUp(f));
        return kit;
    }
    TestHat& hat(game::AttackComponent& f, double life, int level = 0) {
        auto& h = make<TestHat>("Hat");
        h.setLevel(level);
        EXPECT_TRUE(h.pickUp(f));
        h.setLife(life);
        return h;
    }
    int fixersLeft(game::AttackComponent& f) {
        int n = 0;
        for (auto* k : f.getItemsOfType<game::ItemFixer>()) n += k->getCount();
        return n;
    }
};

TEST_F(ConsumablesTest, EatingAddsLifeUnlessRefusedOrTheSceneForbidsFood) {
    auto& f = eater();
    auto& food = burger(f);
    EXPECT_EQ(food.getStatsText().substr(food.getStatsText().find("Calories")), "Calories: 75   ");
    EXPECT_TRUE(food.useItem(&f));
    EXPECT_FLOAT_EQ(f.getLife(), 65);
    EXPECT_EQ(food.getCount(), 2);
    EXPECT_NE(food.getStatsText().find("Calories: 50   "), std::string::npos);

    // Rage effect 5 with its source near: refused, nothing eaten; far away it is allowed.
    auto& rival = fighter("Rival");
    rival.transform().setPosition({0, 0, 30});
    f.setTarget(&rival);
    f.rageEffect = 5;
    EXPECT_FALSE(food.useItem(&f));
    EXPECT_EQ(food.getCount(), 2);
    rival.transform().setPosition({0, 0, 80});
    EXPECT_TRUE(food.useItem(&f));
    EXPECT_FLOAT_EQ(f.getLife(), 90);
    f.rageEffect = 0;

    // A scene without food: accepted, and nothing changes.
    game::QuestInitializer::noFoodAllowed = true;
    f.setLife(10);
    EXPECT_TRUE(food.useItem(&f));
    EXPECT_EQ(food.getCount(), 1);
    EXPECT_FLOAT_EQ(f.getLife(), 10);
    game::QuestInitializer::noFoodAllowed = false;

    // The last one: life kept within the maximum and the stack gone.
    f.setLife(95);
    EXPECT_TRUE(food.useItem(&f));
    EXPECT_FLOAT_EQ(f.getLife(), 100);
    EXPECT_EQ(f.getItemOfType<game::HealthItem>(), nullptr);
}

TEST_F(ConsumablesTest, InAPlayerFightFoodHealsOnlyThroughTheServer) {
    auto& f = eater();
    auto& food = burger(f);
    game::PlayerAttackComponent::isPvP = true;
    EXPECT_TRUE(food.useItem(&f));  // no hub on this fighter: nothing sent and nothing added here
    EXPECT_FLOAT_EQ(f.getLife(), 40);
    EXPECT_EQ(food.getCount(), 2);
}

TEST_F(ConsumablesTest, AnEnergyDrinkFillsEnergy) {
    auto& f = fighter("Runner");
    f.setMaxEnergy(80);
    f.setEnergy(5);
    auto& soda = make<game::EnergyItem>("Soda");
    ASSERT_TRUE(soda.pickUp(f));
    EXPECT_TRUE(soda.useItem(&f));
    EXPECT_FLOAT_EQ(f.getEnergy(), 80);
    EXPECT_EQ(soda.getCount(), 1);
}

TEST_F(ConsumablesTest, QuickFixCases) {
    struct Case {
        const char* name;
        double hatLife;
        int hatLevel;
        int kits;
        bool dudFirst;
        double lifeAfter;
        int kitsAfter;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"nothing damaged", 100, 0, 2, false, 100, 2, {"nothingToFix"}},
        {"no fixer", 50, 0, 0, false, 50, 0, {"quickFixItemDone", "ranOutOfFixers"}},
        // 10 needs three kits of 30: one item, three kits, counted once.
        {"several fixers for one item", 10, 0, 4, false, 100, 1, {"quickFixItemDone"}},
        {"runs out midway", 10, 0, 2, false, 70, 0, {"quickFixItemDone", "ranOutOfFixers"}},
        // Above the owner's equipment level: skipped although damaged.
        {"level too high", 20, 9, 2, false, 20, 2, {"nothingToFix"}},
        // A kit worth nothing is spent once and the walk moves on instead of burning every kit.
        {"zero fixer", 50, 0, 2, true, 50, 2, {"nothingToFix"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        util->hudTextHistory.clear();
        auto& f = fighter(std::string("Fixer ") + c.name);
        auto& h = hat(f, c.hatLife, c.hatLevel);
        if (c.dudFirst) kits(f, 1, "Dud Kit");
        if (c.kits > 0) kits(f, c.kits);
        auto& tool = make<game::QuickFixItem>("Quick Fix");
        ASSERT_TRUE(tool.pickUp(f));
        EXPECT_TRUE(tool.useItem(&f));
        EXPECT_DOUBLE_EQ(h.getLife(), c.lifeAfter);
        EXPECT_EQ(fixersLeft(f), c.kitsAfter);
        EXPECT_TRUE(f.holdsItem(tool));  // the tool is never used up
        EXPECT_FALSE(game::ZELUtil::soundFXOff);
        const auto lines = gameLines();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << lines[i];
    }
}

TEST_F(ConsumablesTest, QuickFixCountsRepairsWearsBrokenArmourAgainAndUsesABoxBehindAScreen) {
    l10n::Localization::shared().addEntries(
        "EN", {{"quickFixItemDone", "Fixed " + std::string(game::MessageUI::PLACEHOLDER) + " items"}});
    auto& f = fighter("Wearer");
    auto& first = hat(f, 0);
    first.placeInBag(true);  // worn out and put in the bag
    ASSERT_FALSE(first.isEquipped());
    auto& glove = make<TestGlove>("Glove");
    glove.fixable = true;
    ASSERT_TRUE(glove.pickUp(f));
    glove.setLife(45);
    kits(f, 6);
    auto& tool = make<game::QuickFixItem>("Quick Fix");
    ASSERT_TRUE(tool.pickUp(f));
    EXPECT_TRUE(tool.useItem(&f));
    EXPECT_DOUBLE_EQ(first.getLife(), 100);
    EXPECT_TRUE(first.isEquipped());
    EXPECT_DOUBLE_EQ(glove.getLife(), 50);
    EXPECT_EQ(fixersLeft(f), 1);
    EXPECT_TRUE(gameLineHas("Fixed 2 items"));

    // With a screen open the same report is a message box.
    util->hudTextHistory.clear();
    glove.setLife(10);
    auto& screen = eng.createObject("SomeScreen");
    util->setCurrentActiveUI(&screen.addComponent<game::AbstractUI>());
    EXPECT_TRUE(tool.useItem(&f));
    EXPECT_TRUE(gameLines().empty());
    EXPECT_DOUBLE_EQ(glove.getLife(), 40);  // the last kit, then none
    EXPECT_EQ(shownMessage(), "Fixed 0 items");  // not whole yet, and out of kits
    closeBoxes();
}

} // namespace
} // namespace itemtest
