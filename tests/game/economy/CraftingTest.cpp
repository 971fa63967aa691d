// The crafting screen offline: materials scaled to the player's level, which items may be scaled, the
// options list and the checks before the confirmation.

#include "StoreFixture.h"

#include "core/RemoteContent.h"
#include "economy/CraftingUI.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"

#include <gtest/gtest.h>

namespace {

using game::CraftingUI;
using game::scaledRecipe;
using game::VorlikItem;

TEST(CraftingScale, MaterialCountsFollowTheLevelsAndTheConfiguredMultiplier) {
    struct Row {
        const char* recipe;
        int itemLevel, playerLevel;
        float mult;
        const char* expected;
    } rows[] = {
        {"Scrap=3", 10, 20, 1.5f, "Scrap=9"},                  // 20/10 x 1.5 x 3
        {"Glue=1", 10, 20, 0.3f, "Glue=1"},                    // 0.6 is cut to 0, which becomes 1
        {"Scrap=3, Glue=7", 10, 20, 0.0f, "Scrap=1, Glue=1"},  // no configuration value: every count 1
        {"Scrap=3,Glue=7", 20, 10, 1.5f, "Scrap=3, Glue=7"},   // below the item's level: never fewer
        {" Scrap = 4 ,Glue=2", 10, 15, 1.0f, "Scrap=6, Glue=3"},  // 1.5 x: cut towards zero, names trimmed
    };
    for (const Row& r : rows)
        EXPECT_EQ(scaledRecipe(r.recipe, r.itemLevel, r.playerLevel, r.mult), r.expected) << r.recipe;
}

class Crafting : public storetest::StoreTest {
protected:
    Crafting() {
        addTemplate("armor/Cap", "Helmet", {{"level", 10}});
        addTemplate("weapons/Launcher", "LaunchingWeapon", {});
        addTemplate("weapons/Pistol", "RangedWeapon", {});
        addTemplate("weapons/Knife", "ThrowingWeapon", {});
        addTemplate("misc/Relic", "UnGroupedItem", {{"tier", 3}});
        game::RemoteContent::parseConfig(R"({"scrapeUpscaleMult": 1.5})");
    }
    ~Crafting() override { game::RemoteContent::resetRun(); }

    // The screen on its template, set up as a recipe row opens it.
    CraftingUI& open(const std::string& item, const std::string& recipe, int count = 1, bool noDownScale = false) {
        VorlikItem* made = game::instantiateItem(item);
        EXPECT_NE(made, nullptr) << item;
        CraftingUI* screen = game::ZELUtil::findOrCreate<CraftingUI>();
        EXPECT_NE(screen, nullptr);
        screen->setRecipe(*made, recipe, count, noDownScale);
        eng.runFor(0.2, 0.02);
        return *screen;
    }
    static std::string text(const engine::Ref<ui::Text>& label) { return label ? label->text() : "<none>"; }
    std::string shown() {
        eng.step(0.02);
        for (auto* box : eng.findObjectsOfType<game::MessageUI>())
            if (!box->messages.empty()) return box->messages.front();
        return "";
    }
    game::GenericListUI* optionsList() {
        for (auto* list : eng.findObjectsOfType<game::GenericListUI>())
            if (!list->destroyed) return list;
        return nullptr;
    }
};

TEST_F(Crafting, ScalableKindsAreArmourAndExactlyPlainOrLaunchingWeapons) {
    const std::pair<const char*, bool> rows[] = {
        {"Scarf", true}, {"Cap", true}, {"Vest", true}, {"Pack", true},    // armour and its subclasses
        {"Bat", true},   {"Launcher", true},                              // the two exact weapon classes
        {"Pistol", false}, {"Knife", false}, {"Apple", false}, {"Badge", false},
    };
    for (const auto& [name, scalable] : rows) {
        VorlikItem* made = game::instantiateItem(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(CraftingUI::scalableKind(*made), scalable) << name;
    }
}

TEST_F(Crafting, LabelsScaleOnlyForAnotherLevelWithTheOptionSet) {
    player(20);
    CraftingUI& screen = open("Sword", "Scrap=3,Glue=1", 2);
    EXPECT_TRUE(screen.isScalable);
    EXPECT_EQ(text(screen.itemLabel), "2 Sword (lvl 10)");
    EXPECT_EQ(text(screen.recipeLabel), "Scrap x 3, Glue x 1");

    screen.craftForMyLevel = true;
    screen.refreshLabels();
    EXPECT_EQ(text(screen.itemLabel), "Sword (lvl20)");
    EXPECT_EQ(text(screen.recipeLabel), "Scrap x 9,  Glue x 3");  // rebuilt with ", ", then every "," widened
    EXPECT_NE(text(screen.statsLabel).find("\n\n[35FF1A]"), std::string::npos);

    // Same level for player and item: the recipe as it is, whatever the option says.
    player().setLevel(10);
    screen.refreshLabels();
    EXPECT_EQ(text(screen.recipeLabel), "Scrap x 3, Glue x 1");
    EXPECT_EQ(text(screen.itemLabel), "2 Sword (lvl 10)");

    // Below the item's level the counts stay (the text is rebuilt) and the label names the player's level.
    player().setLevel(4);
    screen.refreshLabels();
    EXPECT_EQ(text(screen.recipeLabel), "Scrap x 3,  Glue x 1");
    EXPECT_EQ(text(screen.itemLabel), "Sword (lvl4)");
}

TEST_F(Crafting, OptionsOfferTheOtherLevelAndCraft) {
    player(20);
    CraftingUI& screen = open("Sword", "Scrap=3");
    screen.onBuyClicked();
    eng.runFor(0.2, 0.02);
    game::GenericListUI* list = optionsList();
    ASSERT_NE(list, nullptr);
    auto rows = list->rows();
    ASSERT_EQ(rows.size(), 2u);
    auto* first = dynamic_cast<game::ButtonListItem*>(rows[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mainLabel->text(), "craftForMyLevel");
    first->onClick();
    eng.runFor(0.2, 0.02);
    EXPECT_TRUE(screen.craftForMyLevel);
    EXPECT_EQ(optionsList(), nullptr);
    EXPECT_EQ(text(screen.recipeLabel), "Scrap x 9");

    screen.onBuyClicked();
    eng.runFor(0.2, 0.02);
    list = optionsList();
    ASSERT_NE(list, nullptr);
    rows = list->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(dynamic_cast<game::ButtonListItem*>(rows[0])->mainLabel->text(), "craftOriginal");
    dynamic_cast<game::ButtonListItem*>(rows[1])->onClick();  // "Craft": the checks, then the question
    eng.runFor(0.2, 0.02);
    EXPECT_EQ(shown(), "confirmCraftingItem");
}

TEST_F(Crafting, ChecksRunAtOnceWhereNoOptionsApply) {
    struct Row {
        const char* item;
        int playerLevel;
        bool noDownScale;
        const char* message;
    } rows[] = {
        {"Cap", 4, true, "levelRequiredForPurchase"},  // a helmet that may not be made below its level
        {"Relic", 30, false, "tierRequiredForItem"},    // the tier is checked first
        {"Badge", 1, false, "confirmCraftingItem"},     // not scalable: straight to the question
    };
    for (const Row& r : rows) {
        player().setLevel(r.playerLevel);
        CraftingUI& screen = open(r.item, "Scrap=1", 1, r.noDownScale);
        screen.onBuyClicked();
        eng.runFor(0.2, 0.02);
        EXPECT_EQ(optionsList(), nullptr) << r.item;
        EXPECT_EQ(shown(), r.message) << r.item;
        for (auto* box : eng.findObjectsOfType<game::MessageUI>()) {
            if (auto* question = dynamic_cast<game::ConfirmationUI*>(box)) question->clickedNo();
            else box->close();
        }
        screen.closeAndReOpenPreviousUI();
        eng.runFor(0.2, 0.02);
    }
}

} // namespace
