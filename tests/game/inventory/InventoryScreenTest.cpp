// The inventory screen on its real template, driven through the player's taps: the first grid a frame after
// opening, the slot recycling while scrolling, the details and actions, the hooks other features set, and
// closing with the order document written.

#include "../items/ItemFixture.h"

#include "inventory/InventoryUI_New.h"
#include "world/housing/FurnitureItem.h"
#include "ui/GenericOptionListUI.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"
#include "economy/StorePlaceholder.h"

#include <engine/world/Input.h>
#include <ui/Canvas.h>
#include <ui/SimInput.h>
#include <ui/UiDump.h>

#include <map>
#include <set>

using game::InventoryUI_New;
using game::VorlikItem;

namespace {

constexpr const char* GRID = "InventoryUI_New/Panel/MainPanel/Scroll/Viewport/Content/";

class InventoryScreen : public itemtest::ItemTest {
protected:
    InventoryScreen() {
        VorlikItem::ignoreCapacity = true;
        game::PlatformServices::resetRun();
        game::PlatformServices::setPhone(device);
        game::PlatformServices::initAnalytics();
        me = &player();
    }
    ~InventoryScreen() override { game::PlatformServices::resetRun(); }

    VorlikItem* give(const std::string& name, const std::string& sn) {
        VorlikItem* it = game::instantiateItem(name);
        EXPECT_NE(it, nullptr) << name;
        it->sn = sn;
        EXPECT_TRUE(it->pickUp(*me)) << name;
        return it;
    }
    InventoryUI_New* open() {
        me->inventory();
        frames(2);
        return InventoryUI_New::instance.get();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng.step(1.0 / 60);
    }
    std::vector<std::string> events() { return device->analytics().eventNames(); }
    bool logged(const std::string& e) {
        auto ev = events();
        return std::find(ev.begin(), ev.end(), e) != ev.end();
    }
    // The titles of the shown cells, in the dump's order.
    static std::vector<std::string> titles(const std::string& dump) {
        std::vector<std::string> out;
        const std::string mark = "text TitleLabel: \"";
        for (auto at = dump.find(mark); at != std::string::npos; at = dump.find(mark, at + 1)) {
            const auto start = at + mark.size();
            out.push_back(dump.substr(start, dump.find('"', start) - start));
        }
        return out;
    }

    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();
    ui::SimInput input{eng};
    game::PlayerAttackComponent* me = nullptr;
};

// A subclass of the furniture piece, which the screen's exact-class test does not take for one.
using game::FurnitureItem;
class Armchair : public FurnitureItem {
public:
    MARROWBY_ITEM_KIND(Armchair)
    static void describe(engine::Schema<Armchair>& s) { s.inherit<FurnitureItem>(); }
};

std::string cell(int slot) { return std::string(GRID) + "Slot" + std::to_string(slot) + "/Holder/InventoryItem"; }

TEST_F(InventoryScreen, OpensAFrameLaterAndClosingWritesTheDocumentThenRunsTheTutorialTrigger) {
    give("Brick", "b1");
    give("Hat", "h1");
    give("Arrow", "a1");
    int triggered = 0;
    me->tutorialInventoryTrigger = [&] { ++triggered; };
    me->inventory();
    InventoryUI_New* inv = InventoryUI_New::instance.get();
    ASSERT_NE(inv, nullptr);
    EXPECT_TRUE(logged("Inv_Open"));
    EXPECT_FALSE(engine::Input::multiTouchEnabled());
    EXPECT_TRUE(inv->orderList.empty());   // the grid waits a frame
    me->inventory();                    // a second command while open makes no second screen
    frames(2);
    EXPECT_EQ(eng.findObjectsOfType<InventoryUI_New>(true).size(), 1u);

    const std::string shown = ui::dumpUi(eng);
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Brick", "Hat", "Arrow"})) << shown;
    EXPECT_NE(shown.find("text CountLabel: \"Equipped\""), std::string::npos) << shown;   // only the worn hat
    EXPECT_EQ(shown.find("CountLabel"), shown.rfind("CountLabel"));
    EXPECT_EQ(inv->orderList.keys(), (std::vector<std::string>{"0:0", "0:1", "0:2"}));
    EXPECT_TRUE(me->inventoryOrderJson.empty());

    ASSERT_TRUE(input.click("InventoryCloseButton"));
    EXPECT_EQ(triggered, 0);   // a frame after the close
    frames(2);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(InventoryUI_New::instance.get(), nullptr);
    EXPECT_TRUE(engine::Input::multiTouchEnabled());
    const auto doc = game::inventory_order::parse(me->inventoryOrderJson);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->at("root").size(), 25u);
    EXPECT_EQ(doc->at("root")[1], (nlohmann::json{{"sn", "h1"}}));
}

TEST_F(InventoryScreen, ATapShowsTheDetailsWithThreePlaceholdersAndThePreview) {
    give("Brick", "b1");
    give("Hat", "h1");
    InventoryUI_New* inv = open();
    ASSERT_TRUE(input.click(cell(0)));
    engine::Transform& icon = inv->descriptionPanelItemIcon->transform();
    // Three placeholders are made with the tap; the two that get no preview remove themselves next frame.
    ASSERT_EQ(icon.children().size(), 3u);
    const std::pair<const char*, float> expected[] = {{"ObjectPlaceHolder2", 0}, {"ObjectPlaceHolder3", -40}, {"ObjectPlaceHolder", -80}};
    for (std::size_t i = 0; i < 3; ++i) {
        engine::Transform* holder = icon.children()[i];
        EXPECT_EQ(holder->gameObject().name(), expected[i].first);
        EXPECT_EQ(holder->localPosition(), glm::vec3(0, expected[i].second, 0));
        EXPECT_EQ(holder->localScale(), glm::vec3(125));
        EXPECT_NE(holder->gameObject().getComponent<game::StorePlaceholder>(), nullptr);
    }
    frames();
    const std::string shown = ui::dumpUi(eng);
    EXPECT_NE(shown.find("text ItemName: \"Brick\""), std::string::npos) << shown;
    EXPECT_EQ(titles(shown).size(), 0u) << shown;   // the grid is hidden
    EXPECT_EQ(shown.find("button FixButton"), std::string::npos);
    EXPECT_EQ(shown.find("button UpgradeButton"), std::string::npos);
    EXPECT_TRUE(logged("INV_ViewItem"));

    ASSERT_EQ(icon.children().size(), 1u);
    EXPECT_EQ(icon.children()[0]->gameObject().name(), "ObjectPlaceHolder2");
    ASSERT_EQ(icon.children()[0]->children().size(), 1u);   // the base items' placeholder takes the preview
    EXPECT_EQ(icon.children()[0]->children()[0]->gameObject().layer(), eng.layers().nameToLayer("uiItem"));

    // Back, then another item's details: the earlier placeholder and preview are gone, the new item's shows.
    ASSERT_TRUE(input.click("DescriptionBackButton"));
    frames();
    EXPECT_EQ(titles(ui::dumpUi(eng)).size(), 2u);
    ASSERT_TRUE(input.click(cell(1)));
    frames();
    ASSERT_EQ(icon.children().size(), 1u);
    EXPECT_EQ(icon.children()[0]->children().size(), 1u);
    EXPECT_NE(ui::dumpUi(eng).find("text ItemName: \"Hat\""), std::string::npos);
}

TEST_F(InventoryScreen, UseDropAndTheInputGate) {
    VorlikItem* arrows = give("Arrow", "a1");
    dynamic_cast<game::GroupedItem*>(arrows)->setCount(1);
    give("Brick", "b1");
    give("Feather", "f1");
    InventoryUI_New* inv = open();

    // Input off: taps and buttons do nothing.
    inv->setInputable(false);
    frames();
    input.click(cell(0));
    inv->Close();
    frames();
    EXPECT_EQ(ui::dumpUi(eng).find("ItemName"), std::string::npos);
    ASSERT_NE(InventoryUI_New::instance.get(), nullptr);
    inv->setInputable(true);
    frames();

    // Using the last arrow removes its cell at the refresh.
    ASSERT_TRUE(input.click(cell(0)));
    frames();
    ASSERT_TRUE(input.click("InventoryUIUseButton"));
    frames();
    EXPECT_TRUE(logged("INV_Use"));
    EXPECT_EQ(titles(ui::dumpUi(eng)), (std::vector<std::string>{"Brick", "Feather"}));

    // Dropping asks first; yes drops the item and rebuilds without it.
    ASSERT_TRUE(input.click(cell(0)));
    frames();
    ASSERT_TRUE(input.click("DropButton"));
    frames(2);
    const std::string asked = ui::dumpUi(eng);
    EXPECT_NE(asked.find("Warning!!"), std::string::npos) << asked;
    EXPECT_NE(asked.find("dropItemConfirm"), std::string::npos) << asked;
    eng.runFor(1.1);   // the box ignores a yes in its first second
    ASSERT_TRUE(input.click("ConfirmationUI/Camera/Anchor/Panel/YesButton"));
    frames();
    EXPECT_NE(ui::dumpUi(eng).find("dropItemConfirm2"), std::string::npos);   // the second page
    EXPECT_EQ(me->itemList.size(), 2u);
    ASSERT_TRUE(input.click("ConfirmationUI/Camera/Anchor/Panel/YesButton"));
    frames(3);
    EXPECT_TRUE(logged("INV_Drop"));
    EXPECT_EQ(me->itemList.size(), 1u);
    EXPECT_EQ(titles(ui::dumpUi(eng)), (std::vector<std::string>{"Feather"}));
    EXPECT_NE(me->inventoryOrderJson.find("f1"), std::string::npos);
    EXPECT_EQ(me->inventoryOrderJson.find("b1"), std::string::npos);
}

TEST_F(InventoryScreen, HooksSetRightAfterCreationServeTheFirstGrid) {
    eng.resources().registerTemplate("misc/Sofa", {{"name", "Sofa"}, {"components", {{{"type", "FurnitureItem"}}}}});
    eng.resources().registerTemplate("misc/Armchair", {{"name", "Armchair"}, {"components", {{{"type", "Armchair"}}}}});
    game::registerFurnitureTypes();
    game::registerItemType<Armchair>("Armchair");
    give("Brick", "b1");
    VorlikItem* sofa = give("Sofa", "s1");
    VorlikItem* chair = give("Armchair", "c1");
    me->inventoryOrderJson = "{\"root\": [{ \"sn\": \"b1\" }]}";

    InventoryUI_New* inv = game::ZELUtil::instantiate<InventoryUI_New>();
    ASSERT_NE(inv, nullptr);
    inv->overrideInventoryList = [&] { return std::vector<engine::Ref<VorlikItem>>{chair, sofa}; };
    std::vector<VorlikItem*> handed;
    inv->onOverridedSelectItem = [&](VorlikItem& it) { handed.push_back(&it); };
    int optionRuns = 0;
    inv->OnOptionButtonOverride = [&] { ++optionRuns; };
    frames(2);
    const std::string shown = ui::dumpUi(eng);
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Armchair", "Sofa"})) << shown;
    EXPECT_EQ(shown.find("InventoryOptionsButton"), std::string::npos);
    inv->OnClickOptions();
    EXPECT_EQ(optionRuns, 1);
    inv->OnClickOptions();   // the override ran once; now the menu opens
    frames(2);
    EXPECT_EQ(optionRuns, 1);
    ASSERT_NE(inv->optionList.get(), nullptr);
    ASSERT_TRUE(input.click(inv->optionList->closeButton->gameObject()));
    frames(2);

    // A subclass of furniture is handed over and the screen stays; the exact class closes it.
    ASSERT_TRUE(input.click(cell(0)));
    frames();
    ASSERT_NE(InventoryUI_New::instance.get(), nullptr);
    EXPECT_EQ(ui::dumpUi(eng).find("ItemName"), std::string::npos);
    ASSERT_TRUE(input.click(cell(1)));
    frames(2);
    EXPECT_EQ(handed, (std::vector<VorlikItem*>{chair, sofa}));
    EXPECT_EQ(InventoryUI_New::instance.get(), nullptr);
    EXPECT_EQ(me->inventoryOrderJson, "{\"root\": [{ \"sn\": \"b1\" }]}");   // neither read nor written
}

TEST_F(InventoryScreen, OrderChangeMovesTheTappedTargetOrRefuses) {
    for (const char* sn : {"1", "2", "3", "4"}) give("Feather", sn);
    give("Brick", "5");
    InventoryUI_New* inv = open();
    auto select = [&](std::vector<std::string> keys) {
        inv->isSelectionMode = inv->changeOrderOfItems = inv->itemsSelectedForOrderChange = true;
        for (const std::string& k : keys) {
            auto c = inv->orderList.find(k);
            c->itemSelected = true;
            inv->selectionModeItems.emplace_back(k, c);
        }
    };
    auto sns = [&] {
        std::vector<std::string> out;
        inv->orderList.forEach([&](const game::InventoryOrderList::Entry& e) { out.push_back(*e.cell->item->sn); });
        return out;
    };
    select({"0:4"});   // the brick onto the first cell
    ASSERT_TRUE(input.click(cell(0)));
    frames();
    EXPECT_EQ(sns(), (std::vector<std::string>{"5", "1", "2", "3", "4"}));
    EXPECT_FALSE(inv->isSelectionMode);
    EXPECT_TRUE(inv->selectionModeItems.empty());
    EXPECT_EQ(titles(ui::dumpUi(eng)).front(), "Brick");

    select({"0:2"});   // onto itself
    ASSERT_TRUE(input.click(cell(2)));
    frames(2);
    EXPECT_NE(ui::dumpUi(eng).find("OrderChangeWithSameItem"), std::string::npos);
    EXPECT_FALSE(inv->changeOrderOfItems);
}

TEST_F(InventoryScreen, ScrollingRecyclesRowsAndATapDuringAFlingIsIgnored) {
    for (int i = 0; i < 500; ++i) give("Feather", std::to_string(i));
    InventoryUI_New* inv = open();
    auto rows = [&] {
        std::set<int> out;
        for (auto& s : inv->inventorySlots)
            if (s->gameObject().activeSelf()) out.insert(s->rowID);
        return out;
    };
    EXPECT_EQ(rows(), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(inv->rowCount, 100);
    EXPECT_EQ(inv->contentHeight, 100 * 120 + 100 * 16);
    std::map<const game::InventoryItemSlot*, int> made;
    for (auto& s : inv->inventorySlots) made[s.get()] = s->attachedInventoryItem->previewsMade;

    // A finger drags the list up by about three rows; the list stops.
    ui::ScrollRect* scroll = inv->mainScrollRect.get();
    ASSERT_TRUE(input.drag("InventoryUI_New/Panel/MainPanel/Scroll/Viewport", {0, 400}, 8));
    scroll->stopMovement();
    frames();
    EXPECT_EQ(inv->topVisibleRowID, 1) << scroll->content->transform().localPosition().y;
    EXPECT_EQ(rows(), (std::set<int>{1, 2, 3, 4}));
    int remade = 0;
    for (auto& s : inv->inventorySlots) {
        const int now = s->attachedInventoryItem->previewsMade;
        if (now != made[s.get()]) {
            ++remade;
            EXPECT_EQ(s->rowID, 4);   // only the row that came into view
        }
    }
    EXPECT_EQ(remade, 5);

    // A tap while the list still flies is the finger scrolling.
    scroll->setVelocity({0, 500});
    input.click(cell(7));
    frames();
    EXPECT_EQ(ui::dumpUi(eng).find("ItemName"), std::string::npos);

    // Back to the top: the top row is -1 and rows 0 to 3 hold slots again.
    scroll->stopMovement();
    scroll->setNormalizedPosition({0, 1});
    frames();
    EXPECT_EQ(inv->topVisibleRowID, -1);
    EXPECT_EQ(rows(), (std::set<int>{0, 1, 2, 3}));
    ASSERT_TRUE(input.click(cell(5)));
    frames();
    EXPECT_NE(ui::dumpUi(eng).find("ItemName"), std::string::npos);
}

TEST_F(InventoryScreen, FoldersOpenSurviveAReloadInsideAndCollapseWhenOneItemIsLeft) {
    give("Brick", "b1");
    for (const char* sn : {"f1", "f2", "f3"}) give("Feather", sn);
    me->inventoryOrderJson = "{\"root\": [{ \"sn\": \"b1\" },{ \"folder\": [{ \"name\": \"Tools\" },{ \"sn\": \"f1\" },{ \"sn\": \"f2\" }] }]}";
    InventoryUI_New* inv = open();
    std::string shown = ui::dumpUi(eng);
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Brick", "Feather"})) << shown;   // f3 appended
    EXPECT_NE(shown.find("text FolderNameText: \"Tools\""), std::string::npos) << shown;
    EXPECT_EQ(inv->folderCount, 1);

    // A folder cell shows no check box in a selection mode outside order change.
    inv->isSelectionMode = true;
    inv->showSelectionCheckboxes(true);
    EXPECT_FALSE(inv->usedSlots[1]->attachedInventoryItem->checkBox->activeSelf());
    EXPECT_TRUE(inv->usedSlots[0]->attachedInventoryItem->checkBox->activeSelf());
    inv->refresh();   // a refresh ends the selection
    EXPECT_FALSE(inv->isSelectionMode);
    EXPECT_FALSE(inv->usedSlots[0]->attachedInventoryItem->checkBox->activeSelf());

    ASSERT_TRUE(input.click(cell(1)));
    frames();
    shown = ui::dumpUi(eng);
    EXPECT_TRUE(inv->inFolder);
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Feather", "Feather"})) << shown;
    EXPECT_NE(shown.find("text FolderTitleText: \"Tools\""), std::string::npos) << shown;

    // A server answer reloads the main list while the folder is open: the list is emptied, the document
    // is not overwritten, and the main grid comes back from it when the folder closes.
    const std::string before = me->inventoryOrderJson;
    inv->reloadMainList();
    EXPECT_TRUE(inv->orderList.empty());
    inv->refresh();
    EXPECT_EQ(me->inventoryOrderJson, before);
    ASSERT_TRUE(input.click("FolderBackButton"));
    frames();
    EXPECT_FALSE(inv->inFolder);
    EXPECT_EQ(titles(ui::dumpUi(eng)), (std::vector<std::string>{"Brick", "Feather"}));

    // Dropping one of the two: the folder becomes the other item's cell and the main grid shows.
    ASSERT_TRUE(input.click(cell(1)));
    frames();
    ASSERT_TRUE(input.click("InventoryUI_New/Panel/FolderPanel/Scroll/Viewport/Content/Slot0/Holder/InventoryItem"));
    frames();
    ASSERT_TRUE(input.click("DropButton"));
    for (int page = 0; page < 2; ++page) {
        eng.runFor(1.1);
        ASSERT_TRUE(input.click("ConfirmationUI/Camera/Anchor/Panel/YesButton"));
        frames();
    }
    frames(2);
    EXPECT_FALSE(inv->inFolder);
    EXPECT_EQ(titles(ui::dumpUi(eng)), (std::vector<std::string>{"Brick", "Feather", "Feather"}));
    EXPECT_EQ(me->inventoryOrderJson.find("folder"), std::string::npos) << me->inventoryOrderJson;
    EXPECT_EQ(me->inventoryOrderJson.find("f1"), std::string::npos);
    EXPECT_NE(me->inventoryOrderJson.find("{ \"sn\": \"b1\" },{ \"sn\": \"f2\" },{ \"sn\": \"f3\" }"), std::string::npos)
        << me->inventoryOrderJson;
}

TEST_F(InventoryScreen, EarnIsCountedEvenWithoutInputAndFixRepairsFromTheDetails) {
    give("Repair Kit", "k1");
    give("Hat", "h1");   // worn at once
    InventoryUI_New* inv = open();
    inv->setInputable(false);
    frames();
    inv->OnClickEarn();
    EXPECT_TRUE(logged("Inv_Earn_Click"));
    inv->setInputable(true);
    frames();

    auto* glove = dynamic_cast<game::EquipmentItem*>(me->itemList[1].get());
    ASSERT_NE(glove, nullptr);
    glove->setLife(10);
    ASSERT_TRUE(input.click(cell(1)));
    frames();
    ASSERT_TRUE(input.click("InventoryUIFixButton"));
    frames();
    EXPECT_TRUE(logged("INV_Fix"));
    EXPECT_DOUBLE_EQ(glove->getLife(), 40);
    EXPECT_EQ(ui::dumpUi(eng).find("ItemName"), std::string::npos);   // back on the grid
}

TEST_F(InventoryScreen, TwentyThreeCellsMakeFiveRowsAndAnUnreadableDocumentWaitsForTheNextWrite) {
    for (int i = 0; i < 23; ++i) give("Feather", "f" + std::to_string(i));
    me->inventoryOrderJson = "{\"root\": [{ \"sn\": 5 }]}";
    InventoryUI_New* inv = open();
    EXPECT_EQ(inv->rowCount, 5);
    EXPECT_EQ(inv->contentHeight, 5 * 120 + 5 * 16);
    EXPECT_FLOAT_EQ(inv->mainScrollRect->content->size().y, 680);
    int lastRow = 0;
    for (auto& slot : inv->usedSlots) {
        if (slot->rowID == 4) ++lastRow;
        if (slot->rowID == 1 && slot->columnID == 2) {
            const ui::Vec2 at = slot->gameObject().getComponent<ui::RectTransform>()->anchoredPosition();
            EXPECT_FLOAT_EQ(at.x, 12.5f + 2 * (180 + 20));
            EXPECT_FLOAT_EQ(at.y, -(12.5f + 1 * (120 + 16)));
        }
    }
    EXPECT_EQ(lastRow, 0);   // four rows in view at the top
    EXPECT_EQ(inv->usedSlots.size(), 20u);
    // The unreadable document gave the item-list order and is left as it was until the grid is written.
    EXPECT_EQ(inv->orderList.find("4:2")->item->sn, "f22");
    EXPECT_EQ(me->inventoryOrderJson, "{\"root\": [{ \"sn\": 5 }]}");
    ASSERT_TRUE(input.click("InventoryCloseButton"));
    EXPECT_EQ(game::inventory_order::parse(me->inventoryOrderJson)->at("root").size(), 25u);
}

// A server answer that rebuilds the grid after items went leaves no slot showing a gone item.
TEST_F(InventoryScreen, AReloadAfterItemsWentShowsOnlyTheRest) {
    for (const char* sn : {"1", "2", "3"}) give("Feather", sn);
    InventoryUI_New* inv = open();
    for (int i = 0; i < 2; ++i) me->itemList.back()->drop(true, true);
    inv->reloadMainList();
    frames();
    EXPECT_EQ(titles(ui::dumpUi(eng)), (std::vector<std::string>{"Feather"}));
    EXPECT_EQ(inv->rowCount, 1);
}

} // namespace
