// The plain inventory list on its template: weapons first, what a row shows, the row's message reaching the
// item, the override list, the earn button of the alternative store build, and the drop confirmation.

#include "../economy/StoreFixture.h"

#include "core/ZELDevConfig.h"
#include "inventory/InventoryUI.h"

#include <ui/UiDump.h>

using game::InventoryUI;
using game::VorlikItem;

namespace {

// The fixture opens the inventory screen from its template and reads its rows back as item names
// or labels. Items must be given to the player before the screen opens, since its first frames
// build the list. Each test then works through the row's message or the screen's own selection.
class SimpleInventory : public storetest::StoreTest {
protected:
    // The flag is static, so it is reset here, where it also happens when an assertion ends the
    // test early.
    ~SimpleInventory() override { game::GameStart::isSkipRegistration = false; }
    InventoryUI& openList() {
        player();
        engine::GameObject* screen = eng.instantiate("ui/InventoryUI");
        EXPECT_NE(screen, nullptr);
        screen->setName("InventoryUI");
        auto* inv = screen->getComponent<InventoryUI>();
        frames(2);
        return *inv;
    }
    // The names come in child order, so comparing the result checks the order of the rows as well
    // as their content.
    std::vector<std::string> rows(InventoryUI& inv) {
        std::vector<std::string> out;
        for (engine::Transform* row : inv.findUnder("StoreItemList")->transform().children())
            out.push_back(storetest::StoreTest::rowItem(row->gameObject())->name());
        return out;
    }
    engine::GameObject& row(InventoryUI& inv, int i) { return inv.findUnder("StoreItemList")->transform().child(i)->gameObject(); }
};

TEST_F(SimpleInventory, WeaponsFirstRowsShowStatusAndEquippedAndARowSelectsItsItem) {
    VorlikItem& bat = give("Bat");
    give("Sword");
    give("Apple", 3);
    // The item is put straight into the worn list; the next line confirms that this alone makes it
    // count as equipped.
    player().equippedItems.emplace_back(dynamic_cast<game::EquipmentItem*>(&bat));   // worn
    ASSERT_TRUE(dynamic_cast<game::EquipmentItem&>(bat).isEquipped());
    InventoryUI& inv = openList();
    // The apples have no row, because the first view holds weapons only.
    EXPECT_EQ(rows(inv), (std::vector<std::string>{"Bat", "Sword"}));
    engine::GameObject& first = row(inv, 0);
    EXPECT_EQ(storetest::StoreTest::rowLabel(first, "CountLabel")->text(), "Equipped");
    // A row for an item that is not worn has its label switched off, so enabled is checked and not
    // the text.
    EXPECT_FALSE(storetest::StoreTest::rowLabel(row(inv, 1), "CountLabel")->enabled());
    EXPECT_EQ(storetest::StoreTest::rowLabel(first, "PriceLabel")->text(), bat.getStatusText());

    // The row's message goes to the item, which hands itself to the screen.
    auto* button = first.getComponent<ui::UIButtonMessage>();
    // The row stores a target and a function name. Sending it calls the item, and the item makes
    // itself the screen's selection.
    EXPECT_EQ(button->functionName, "onInventorySelect");
    EXPECT_EQ(button->target.get(), &bat.gameObject());
    button->send();
    frames();
    EXPECT_EQ(inv.selectedItem.get(), &bat);
    EXPECT_TRUE(inv.isDescriptionShown());
    EXPECT_EQ(inv.findUnder("InventoryUIUseButton")->transform().find("Label")->gameObject().getComponent<ui::UILabel>()->text(), "Unequip");
}

TEST_F(SimpleInventory, AnOverrideReplacesTheListAndTheEarnButtonGoesInTheAlternativeBuildWithoutAnAccount) {
    give("Bat");
    VorlikItem& sword = give("Sword");
    auto config = game::ZELUtil::getDevConfig();
    ASSERT_TRUE(config);
    config->isAmazonVersion = true;
    game::GameStart::isSkipRegistration = true;
    player();
    // The screen is built by hand instead of with openList, because the override has to be in
    // place before the first frames run.
    engine::GameObject* screen = eng.instantiate("ui/InventoryUI");
    screen->setName("InventoryUI");
    auto& inv = *screen->getComponent<InventoryUI>();
    // The player owns the Bat too, so its absence from the rows shows that the override replaces
    // the list and does not add to it.
    inv.overrideInventoryList = [&] { return std::vector<engine::Ref<VorlikItem>>{&sword}; };
    frames(2);
    EXPECT_EQ(rows(inv), (std::vector<std::string>{"Sword"}));
    EXPECT_EQ(inv.findUnder("EarnButton"), nullptr);
    // The fixture's destructor resets only the registration flag, so this one is put back here.
    config->isAmazonVersion = false;
}

TEST_F(SimpleInventory, DropAsksOnlyForADetachableItem) {
    VorlikItem& bat = give("Bat");
    VorlikItem& sword = give("Sword");
    sword.canBeDetached = false;
    InventoryUI& inv = openList();
    // Without the two settings of the previous test the button stays.
    EXPECT_NE(inv.findUnder("EarnButton"), nullptr);
    inv.selectItem(sword);
    frames();
    // The message goes to the screen object by name; for an item that cannot be detached no
    // confirmation may appear.
    inv.gameObject().sendMessage("drop");
    frames(2);
    EXPECT_EQ(ui::dumpUi(eng).find("Warning!!"), std::string::npos);
    // The sword's details are closed first, so the second drop acts on the Bat alone.
    inv.hideItemDetails();
    inv.selectItem(bat);
    frames();
    inv.gameObject().sendMessage("drop");
    frames(2);
    EXPECT_NE(ui::dumpUi(eng).find("Warning!!"), std::string::npos);
}

} // namespace
