// Organising the inventory grid through the options menu, the cells' check boxes and drags: the menu rows
// each view mode offers, selections one by one, by kind and by class, grouping, moving into and between
// folders, removing, renaming, the order change's cancel, and swap and stack.

#include "../items/ItemFixture.h"

#include "inventory/InventoryUI.h"
#include "inventory/InventoryUI_New.h"
#include "services/PlatformServices.h"
#include "ui/GenericOptionListUI.h"
#include "ui/MessageUI.h"

#include <ui/SimInput.h>
#include <ui/UiDump.h>

using game::InventoryUI_New;
using game::VorlikItem;
using Mode = InventoryUI_New::ViewMode;

namespace {

constexpr const char* GRID = "InventoryUI_New/Panel/MainPanel/Scroll/Viewport/Content/";
constexpr const char* FOLDER_GRID = "InventoryUI_New/Panel/FolderPanel/Scroll/Viewport/Content/";
constexpr const char* OPTIONS = "InventoryUI_New/Panel/Header/InventoryOptionsButton";

std::string cell(int slot) { return std::string(GRID) + "Slot" + std::to_string(slot) + "/Holder/InventoryItem"; }
std::string folderCell(int slot) { return std::string(FOLDER_GRID) + "Slot" + std::to_string(slot) + "/Holder/InventoryItem"; }

class InventoryFolders : public itemtest::ItemTest {
protected:
    InventoryFolders() {
        VorlikItem::ignoreCapacity = true;
        game::PlatformServices::resetRun();
        me = &player();
    }
    ~InventoryFolders() override { game::PlatformServices::resetRun(); }

    VorlikItem* give(const std::string& name, const std::string& sn) {
        VorlikItem* it = game::instantiateItem(name);
        EXPECT_NE(it, nullptr) << name;
        it->sn = sn;
        EXPECT_TRUE(it->pickUp(*me)) << name;
        return it;
    }
    // A brick and the folder "T" of three feathers, the folder opened with a tap.
    bool openFolderOfThree() {
        give("Brick", "b1");
        for (const char* sn : {"f1", "f2", "f3"}) give("Feather", sn);
        me->inventoryOrderJson = "{\"root\": [{ \"sn\": \"b1\" },{ \"folder\": [{ \"name\": \"T\" },{ \"sn\": \"f1\" },"
                                 "{ \"sn\": \"f2\" },{ \"sn\": \"f3\" }] }]}";
        if (!open() || !input.click(cell(1))) return false;
        frames();
        return inv->inFolder;
    }
    InventoryUI_New* open() {
        me->inventory();
        frames(2);
        inv = InventoryUI_New::instance.get();
        return inv;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng.step(1.0 / 60);
    }
    // Opens the options menu and gives its rows' labels.
    std::vector<std::string> menu(int line = __builtin_LINE()) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(input.click(OPTIONS));
        frames(2);
        std::vector<std::string> out;
        game::GenericOptionListUI* list = inv->optionList.get();
        if (!list) return out;
        for (engine::Transform* row : list->buttonBody->transform().children())
            out.push_back(row->gameObject().getComponentInChildren<game::ZELText>(true)->getText());
        return out;
    }
    void closeMenu() {
        ASSERT_NE(inv->optionList.get(), nullptr);
        ASSERT_TRUE(input.click(inv->optionList->closeButton->gameObject()));
        frames(2);
        EXPECT_EQ(inv->optionList.get(), nullptr);
    }
    // Picks the row labelled with `key` in the open menu.
    void pick(const std::string& key) {
        game::GenericOptionListUI* list = inv->optionList.get();
        ASSERT_NE(list, nullptr) << key;
        const std::string label = game::MessageUI::translate(key);
        for (engine::Transform* row : list->buttonBody->transform().children())
            if (row->gameObject().getComponentInChildren<game::ZELText>(true)->getText() == label) {
                ASSERT_TRUE(input.click(row->gameObject()));
                frames(2);
                return;
            }
        FAIL() << "no row " << key;
    }
    // Opens the menu and picks a row.
    void choose(const std::string& key, int line = __builtin_LINE()) {
        menu(line);
        pick(key);
    }
    void tick(const std::string& view) {
        ASSERT_TRUE(input.click(view + "/CheckBox")) << view;
        frames();
    }
    void okMessage() {
        eng.runFor(1.05);
        ASSERT_TRUE(input.click("MessageUI/Camera/Anchor/Panel/OKButton"));
        frames(2);
    }
    void okToast() {
        eng.runFor(1.05);
        ASSERT_TRUE(input.click("OKButton"));
        frames(2);
    }
    static std::vector<std::string> keys(std::vector<std::string> ks) {
        for (auto& k : ks) k = game::MessageUI::translate(k);
        return ks;
    }
    // What the main grid holds in list order: item serials, folders as "name[sn,sn]".
    std::vector<std::string> grid() {
        std::vector<std::string> out;
        inv->orderList.forEach([&](const game::InventoryOrderList::Entry& e) {
            if (e.cell->type == game::InventoryItemType::Folder) {
                std::string f = e.cell->folderName + "[";
                for (auto& it : e.cell->folderItems) f += (it ? *it->sn : std::string("-")) + ",";
                out.push_back(f + "]");
            } else {
                out.push_back(*e.cell->item->sn);
            }
        });
        return out;
    }
    std::string dump() { return ui::dumpUi(eng); }

    ui::SimInput input{eng};
    game::PlayerAttackComponent* me = nullptr;
    InventoryUI_New* inv = nullptr;
};

TEST_F(InventoryFolders, TheMenuOffersTheRowsOfEachViewMode) {
    give("Brick", "b1");
    for (const char* sn : {"f1", "f2", "f3", "f4", "f5"}) give("Feather", sn);
    me->inventoryOrderJson = "{\"root\": [{ \"sn\": \"b1\" },{ \"folder\": [{ \"name\": \"A\" },{ \"sn\": \"f1\" },{ \"sn\": \"f2\" }] },"
                             "{ \"sn\": \"f3\" },{ \"folder\": [{ \"name\": \"Solo\" },{ \"sn\": \"f4\" }] }]}";
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(inv->folderCount, 1);   // a folder of one record does not count
    const auto selectRows = keys({"Select items to manage", "Select All of the same item",
                                  "Select All of the items with same class", "changeOrderMove"});
    EXPECT_EQ(menu(), selectRows);
    EXPECT_TRUE(inv->raycastMask->activeSelf());
    closeMenu();
    EXPECT_FALSE(inv->raycastMask->activeSelf());

    choose("Select items to manage");
    EXPECT_FALSE(inv->raycastMask->activeSelf());   // a row closes the menu first
    EXPECT_EQ(inv->viewMode, Mode::RootWithSelectionMode);
    EXPECT_EQ(menu(), keys({"Cancel"}));
    closeMenu();
    tick(cell(0));
    EXPECT_EQ(menu(), keys({"Move items to a folder", "Cancel"}));
    closeMenu();
    tick(cell(2));
    EXPECT_EQ(menu(), keys({"Move items to a folder", "Group these items", "Cancel"}));
    pick("Cancel");
    EXPECT_EQ(inv->viewMode, Mode::Root);
    EXPECT_TRUE(inv->selectionModeItems.empty());
    EXPECT_FALSE(inv->usedSlots[0]->attachedInventoryItem->checkBox->activeSelf());

    choose("changeOrderMove");
    EXPECT_TRUE(inv->usedSlots[1]->attachedInventoryItem->checkBox->activeSelf());   // folders too
    tick(cell(1));
    EXPECT_EQ(menu(), keys({"orderChangeButton", "Cancel"}));
    pick("Cancel");

    ASSERT_TRUE(input.click(cell(1)));   // into folder A
    frames();
    EXPECT_EQ(inv->viewMode, Mode::Folder);
    const std::vector<std::string> folderRows = [&] {
        auto r = keys({"Rename Folder"});
        r.insert(r.end(), selectRows.begin(), selectRows.end());
        return r;
    }();
    EXPECT_EQ(menu(), folderRows);
    closeMenu();
    choose("Select items to manage");
    EXPECT_EQ(inv->viewMode, Mode::FolderWithSelectionMode);
    EXPECT_EQ(menu(), keys({"Cancel"}));
    closeMenu();
    tick(folderCell(0));
    EXPECT_EQ(menu(), keys({"Remove Items from folder", "Cancel"}));   // one counted folder: no move
    closeMenu();
    // While selecting, the folder's back button is ignored.
    ASSERT_TRUE(input.click("FolderBackButton"));
    frames();
    EXPECT_TRUE(inv->inFolder);
    inv->folderCount = 2;
    EXPECT_EQ(menu(), keys({"Remove Items from folder", "Move items to folder", "Cancel"}));
    closeMenu();
}

TEST_F(InventoryFolders, GroupingThreeTickedItemsMakesANewFolderAtTheFirstTicked) {
    for (const char* sn : {"1", "2", "3", "4", "5"}) give("Feather", sn);
    ASSERT_NE(open(), nullptr);
    choose("Select items to manage");
    for (int slot : {3, 1, 4}) tick(cell(slot));   // the folder takes the first ticked cell's place
    EXPECT_EQ(inv->selectionModeItems.size(), 3u);
    choose("Group these items");
    EXPECT_EQ(grid(), (std::vector<std::string>{"1", "3", "New Folder[4,2,5,]"}));
    EXPECT_FALSE(inv->isSelectionMode);
    const std::string shown = dump();
    EXPECT_NE(shown.find("text FolderNameText: \"New Folder\""), std::string::npos) << shown;
    EXPECT_NE(me->inventoryOrderJson.find("{ \"folder\": [{ \"name\": \"New Folder\" },{ \"sn\": \"4\" },{ \"sn\": \"2\" },{ \"sn\": \"5\" }] }"),
              std::string::npos)
        << me->inventoryOrderJson;
    // The menu opens as before.
    EXPECT_EQ(menu().size(), 4u);
    closeMenu();
}

TEST_F(InventoryFolders, SameKindAndSameClassTicksApplyToTheirGroup) {
    for (const char* sn : {"f1", "f2", "f3"}) give("Feather", sn);
    give("Brick", "b1");   // same class as the feathers, another name
    give("Arrow", "a1");
    ASSERT_NE(open(), nullptr);
    choose("Select All of the same item");
    auto selected = [&] {
        std::vector<std::string> out;
        for (auto& s : inv->selectionModeItems) out.push_back(*s.itemData->item->sn);
        return out;
    };
    auto marks = [&] {
        std::vector<bool> out;
        for (int i = 0; i < 5; ++i) out.push_back(inv->usedSlots[i]->attachedInventoryItem->itemCheckbox->activeSelf());
        return out;
    };
    tick(cell(1));
    EXPECT_EQ(selected(), (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, false, false}));
    tick(cell(1));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false, false}));
    tick(cell(1));
    tick(cell(0));   // its own box was never ticked: the first tap ticks, and all three stay
    EXPECT_EQ(selected().size(), 3u);
    choose("Cancel");

    choose("Select All of the items with same class");
    tick(cell(3));
    EXPECT_EQ(selected(), (std::vector<std::string>{"f1", "f2", "f3", "b1"}));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(InventoryFolders, MovingIntoAFolderAndBetweenFolders) {
    give("Brick", "b1");
    for (const char* sn : {"f1", "f2", "f3", "f4", "f5"}) give("Feather", sn);
    me->inventoryOrderJson = "{\"root\": [{ \"sn\": \"b1\" },{ \"folder\": [{ \"name\": \"A\" },{ \"sn\": \"f1\" },{ \"sn\": \"f2\" }] },"
                             "{ \"folder\": [{ \"name\": \"B\" },{ \"sn\": \"f3\" },{ \"sn\": \"f4\" }] },{ \"sn\": \"f5\" }]}";
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(inv->folderCount, 2);
    choose("Select items to manage");
    tick(cell(0));
    tick(cell(3));
    choose("Move items to a folder");
    EXPECT_NE(dump().find("pleaseChooseFolder"), std::string::npos);
    okMessage();
    EXPECT_NE(dump().find("text Text: \"Cancel\""), std::string::npos);   // on the options button
    ASSERT_TRUE(input.click(cell(2)));   // folder B
    frames();
    EXPECT_EQ(grid(), (std::vector<std::string>{"A[f1,f2,]", "B[f3,f4,b1,f5,]"}));
    EXPECT_FALSE(inv->movingIntoFolder);
    EXPECT_EQ(menu().size(), 4u);   // the options button opens the menu again
    closeMenu();

    // From inside B, two of its items go to A.
    ASSERT_TRUE(input.click(cell(1)));
    frames();
    ASSERT_TRUE(inv->inFolder);
    choose("Select items to manage");
    tick(folderCell(0));
    tick(folderCell(2));
    choose("Move items to folder");
    okMessage();
    EXPECT_FALSE(inv->inFolder);
    EXPECT_FALSE(inv->isSelectionMode);
    ASSERT_TRUE(input.click(cell(0)));   // folder A
    frames();
    EXPECT_EQ(grid(), (std::vector<std::string>{"A[f1,f2,f3,b1,]", "B[f4,f5,]"}));
    EXPECT_FALSE(inv->inFolder);

    // Cancelling a move leaves no source folder behind for the next one.
    ASSERT_TRUE(input.click(cell(1)));
    frames();
    choose("Select items to manage");
    tick(folderCell(0));
    choose("Move items to folder");
    okMessage();
    ASSERT_TRUE(input.click(OPTIONS));   // "Cancel"
    frames();
    EXPECT_EQ(inv->optionList.get(), nullptr);
    EXPECT_EQ(inv->folderInSelectionMode.get(), nullptr);
    EXPECT_EQ(grid(), (std::vector<std::string>{"A[f1,f2,f3,b1,]", "B[f4,f5,]"}));
}

TEST_F(InventoryFolders, RemovingAllButOneDissolvesTheFolderAndRenameRefusesAnEmptyName) {
    give("Brick", "b1");
    for (const char* sn : {"f1", "f2", "f3"}) give("Feather", sn);
    give("Arrow", "a1");
    me->inventoryOrderJson = "{\"root\": [{ \"sn\": \"b1\" },{ \"folder\": [{ \"name\": \"Tools\" },{ \"sn\": \"f1\" },"
                             "{ \"sn\": \"gone\" },{ \"sn\": \"f2\" },{ \"sn\": \"f3\" }] },{ \"sn\": \"a1\" }]}";
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(input.click(cell(1)));
    frames();
    // The entry of an item no longer owned takes no place.
    EXPECT_EQ(inv->orderList_Folder.keys(), (std::vector<std::string>{"0:1", "0:2", "0:3"}));

    // Rename: an empty name keeps the popup; a name with quotes is kept as typed.
    choose("Rename Folder");
    EXPECT_TRUE(inv->folderRenamePopup->activeSelf());
    EXPECT_FALSE(inv->folderPanel->activeSelf());
    ASSERT_TRUE(input.click("FolderRenameOkButton"));
    frames(2);
    EXPECT_NE(dump().find("Folder name cannot be empty !"), std::string::npos);
    okMessage();
    EXPECT_TRUE(inv->folderRenamePopup->activeSelf());
    ASSERT_TRUE(input.type("FolderRenameIF", "My \"best\" }, {"));
    ASSERT_TRUE(input.click("FolderRenameOkButton"));
    frames();
    EXPECT_FALSE(inv->folderRenamePopup->activeSelf());
    EXPECT_TRUE(inv->folderPanel->activeSelf());
    EXPECT_EQ(inv->folderTitleText->getText(), "My \"best\" }, {");

    choose("Select items to manage");
    tick(folderCell(0));
    tick(folderCell(2));
    choose("Remove Items from folder");
    EXPECT_FALSE(inv->inFolder);
    EXPECT_EQ(grid(), (std::vector<std::string>{"b1", "f2", "a1", "f1", "f3"}));
    const auto doc = game::inventory_order::parse(me->inventoryOrderJson);
    ASSERT_TRUE(doc) << me->inventoryOrderJson;
    EXPECT_EQ(me->inventoryOrderJson.find("folder"), std::string::npos);

    // A folder that stays keeps the typed name through the document.
    me->inventoryOrderJson = "{\"root\": [{ \"folder\": [{ \"name\": \"X\" },{ \"sn\": \"f1\" },{ \"sn\": \"f2\" }] }]}";
    inv->reloadMainList();
    frames();
    ASSERT_TRUE(input.click(cell(0)));
    frames();
    choose("Rename Folder");
    ASSERT_TRUE(input.type("FolderRenameIF", "a\"b"));
    ASSERT_TRUE(input.click("FolderRenameOkButton"));
    frames();
    inv->storeOrderJson();
    const auto again = game::inventory_order::parse(me->inventoryOrderJson);
    ASSERT_TRUE(again) << me->inventoryOrderJson;
    EXPECT_EQ(again->at("root")[0].at("folder")[0].at("name"), "a\"b");
}

TEST_F(InventoryFolders, OrderChangeTargetIsPickedAfterTheToastAndCancelledThroughTheOptionsButton) {
    for (const char* sn : {"1", "2", "3", "4"}) give("Feather", sn);
    ASSERT_NE(open(), nullptr);
    choose("changeOrderMove");
    tick(cell(3));
    choose("orderChangeButton");
    EXPECT_NE(dump().find("chooseItemToChangeOrderWith"), std::string::npos);
    EXPECT_TRUE(inv->itemsSelectedForOrderChange);
    EXPECT_FALSE(inv->usedSlots[3]->attachedInventoryItem->checkBox->activeSelf());
    okToast();
    ASSERT_TRUE(input.click(OPTIONS));   // Cancel, no menu
    frames();
    EXPECT_EQ(inv->optionList.get(), nullptr);
    EXPECT_FALSE(inv->changeOrderOfItems);
    EXPECT_EQ(inv->viewMode, Mode::Root);

    choose("changeOrderMove");
    tick(cell(3));
    choose("orderChangeButton");
    okToast();
    ASSERT_TRUE(input.click(cell(0)));
    frames();
    EXPECT_EQ(grid(), (std::vector<std::string>{"4", "1", "2", "3"}));
    EXPECT_FALSE(inv->changeOrderOfItems);
}

// Swap and stack of a dragged cell dropped on another, by the kinds of the two cells.
TEST_F(InventoryFolders, SwapAndStackByTheKindsOfTheCells) {
    struct Case {
        int target, source;
        const char* swap;    // the grid after a swap
        const char* stack;   // after a stack
    };
    const Case cases[] = {
        {0, 1, "b2 b1 A[f1,f2,] B[f3,f4,]", "NF[b1,b2,] A[f1,f2,] B[f3,f4,]"},        // item, item
        {2, 3, "b1 b2 B[f3,f4,] A[f1,f2,]", "b1 b2 NF[f1,f2,f3,f4,]"},               // folder, folder
        {0, 2, "A[f1,f2,] b2 b1 B[f3,f4,]", "b2 NF[b1,f1,f2,] B[f3,f4,]"},           // item target, folder source
        {2, 0, "b1 b2 A[f1,f2,] B[f3,f4,]", "NF[f1,f2,b1,] b2 B[f3,f4,]"},           // folder target, item source
    };
    give("Brick", "b1");
    give("Brick", "b2");
    for (const char* sn : {"f1", "f2", "f3", "f4"}) give("Feather", sn);
    const std::string start = "{\"root\": [{ \"sn\": \"b1\" },{ \"sn\": \"b2\" },{ \"folder\": [{ \"name\": \"A\" },{ \"sn\": \"f1\" },"
                              "{ \"sn\": \"f2\" }] },{ \"folder\": [{ \"name\": \"B\" },{ \"sn\": \"f3\" },{ \"sn\": \"f4\" }] }]}";
    me->inventoryOrderJson = start;
    ASSERT_NE(open(), nullptr);
    auto joined = [&] {
        std::string out;
        for (auto& s : grid()) out += (out.empty() ? "" : " ") + (s.rfind("New Folder", 0) == 0 ? "NF" + s.substr(10) : s);
        return out;
    };
    auto slotOf = [&](int index) -> game::InventoryItemSlot* {
        for (auto& s : inv->usedSlots)
            if (s->rowID * 5 + s->columnID == index && s->gameObject().activeSelf()) return s.get();
        return nullptr;
    };
    for (const Case& c : cases) {
        for (bool stack : {false, true}) {
            me->inventoryOrderJson = start;
            inv->reloadMainList();
            frames();
            inv->draggedOnSlot = slotOf(c.target);
            inv->initialSlot = slotOf(c.source);
            ASSERT_TRUE(inv->draggedOnSlot && inv->initialSlot);
            inv->OnItemMerge();
            frames(2);
            auto menus = eng.findObjectsOfType<game::GenericOptionListUI>(false);
            ASSERT_EQ(menus.size(), 1u);
            game::GenericOptionListUI* merge = menus.front();
            EXPECT_FALSE(merge->closeButton->gameObject().activeSelf());
            ASSERT_EQ(merge->buttonBody->transform().childCount(), 2);
            ASSERT_TRUE(input.click(merge->buttonBody->transform().child(stack ? 1 : 0)->gameObject()));
            frames();
            EXPECT_EQ(joined(), stack ? c.stack : c.swap) << c.target << " on " << c.source;
            eng.runFor(0.2);   // the menu's object goes a moment later
            EXPECT_TRUE(eng.findObjectsOfType<game::GenericOptionListUI>(true).empty());
            EXPECT_TRUE(inv->isInputable());
        }
    }
}

} // namespace

namespace {

TEST_F(InventoryFolders, ADragInsideAFolderSwapsAtOnceAndADragOutTakesTheItemOut) {
    ASSERT_TRUE(openFolderOfThree());
    inv->initialSlot = inv->usedSlots_Folder[0];
    inv->draggedOnSlot = inv->usedSlots_Folder[2];
    inv->OnItemMerge();
    frames();
    EXPECT_TRUE(eng.findObjectsOfType<game::GenericOptionListUI>(true).empty());   // no menu in a folder
    EXPECT_EQ(grid(), (std::vector<std::string>{"b1", "T[f3,f2,f1,]"}));
    EXPECT_EQ(inv->initialSlot.get(), nullptr);

    // Out of the folder one by one: at one item left the folder dissolves into it.
    inv->removeFromOpenFolder(*inv->usedSlots_Folder[0]->attachedInventoryItem);
    EXPECT_TRUE(inv->inFolder);
    inv->removeFromOpenFolder(*inv->usedSlots_Folder[0]->attachedInventoryItem);
    EXPECT_FALSE(inv->inFolder);
    EXPECT_EQ(grid(), (std::vector<std::string>{"b1", "f1", "f2", "f3"}));   // the taken ones after, in item order
}

} // namespace

namespace {

// The centre of a grid cell on the screen, in pixels.
ui::Vec2 centreOf(engine::Engine& eng, const std::string& path) {
    engine::GameObject* o = eng.find(path);
    EXPECT_NE(o, nullptr) << path;
    auto* rect = o ? o->getComponent<ui::RectTransform>() : nullptr;
    if (!rect) return {0, 0};
    const ui::Rect r = rect->screenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// A finger on a cell: sideways it lifts the cell and drops it on another (the swap and stack menu), up or
// down it scrolls the grid, back on its own cell it changes nothing.
TEST_F(InventoryFolders, AFingerLiftsACellSidewaysAndScrollsTheGridUpOrDown) {
    for (int i = 0; i < 30; ++i) give("Brick", "b" + std::to_string(i));
    ASSERT_NE(open(), nullptr);
    const std::vector<std::string> start = grid();

    // Cell 1 sideways onto cell 0: the menu, then the swap.
    const ui::Vec2 from = centreOf(eng, cell(1)), to = centreOf(eng, cell(0));
    input.dragAt(from, to - from, 6);
    frames(2);
    EXPECT_EQ(eng.find(cell(1))->transform().localPosition(), glm::vec3(0.0f));   // put back in its slot
    auto menus = eng.findObjectsOfType<game::GenericOptionListUI>(false);
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_TRUE(input.click(menus.front()->buttonBody->transform().child(0)->gameObject()));   // "Swap"
    frames();
    std::vector<std::string> swapped = start;
    std::swap(swapped[0], swapped[1]);
    EXPECT_EQ(grid(), swapped);
    eng.runFor(0.2);

    // Sideways but let go over its own cell: nothing.
    const ui::Vec2 own = centreOf(eng, cell(2));
    input.dragAt(own, {30, 0}, 4);
    frames(2);
    EXPECT_TRUE(eng.findObjectsOfType<game::GenericOptionListUI>(true).empty());
    EXPECT_EQ(inv->initialSlot.get(), nullptr);
    EXPECT_EQ(grid(), swapped);

    // Up from a cell: the list scrolls, no cell moves.
    ui::ScrollRect* scroll = inv->mainScrollRect.get();
    ASSERT_NE(scroll, nullptr);
    const float before = scroll->content->anchoredPosition().y;
    input.dragAt(centreOf(eng, cell(6)), {0, 300}, 8);
    frames(2);
    EXPECT_GT(scroll->content->anchoredPosition().y, before + 100);
    EXPECT_TRUE(eng.findObjectsOfType<game::GenericOptionListUI>(true).empty());
    EXPECT_EQ(grid(), swapped);
}

// In a folder: a cell dropped on another swaps at once; a cell dropped outside the folder's list leaves the
// folder. In a selection the finger only scrolls.
TEST_F(InventoryFolders, AFingerInAFolderSwapsOrTakesTheItemOut) {
    ASSERT_TRUE(openFolderOfThree());
    const ui::Vec2 a = centreOf(eng, folderCell(0)), c = centreOf(eng, folderCell(2));
    input.dragAt(a, c - a, 6);
    frames();
    EXPECT_TRUE(eng.findObjectsOfType<game::GenericOptionListUI>(true).empty());
    EXPECT_EQ(grid(), (std::vector<std::string>{"b1", "T[f3,f2,f1,]"}));

    // Far to the left, off the folder's list.
    const ui::Vec2 first = centreOf(eng, folderCell(0));
    input.dragAt(first, {-first.x + 2, 0}, 6);
    frames();
    EXPECT_TRUE(inv->inFolder);
    EXPECT_EQ(grid(), (std::vector<std::string>{"b1", "T[f2,f1,]"}));

    // Ticking cells: the same drag changes nothing.
    inv->enterSelectionMode(false, false);
    frames();
    const ui::Vec2 again = centreOf(eng, folderCell(0));
    input.dragAt(again, {-again.x + 2, 0}, 6);
    frames();
    EXPECT_EQ(inv->initialSlot.get(), nullptr);
    EXPECT_EQ(grid(), (std::vector<std::string>{"b1", "T[f2,f1,]"}));
    inv->exitSelectionMode();
    inv->HideFolder();
    frames();
    EXPECT_EQ(grid(), (std::vector<std::string>{"b1", "T[f2,f1,]", "f3"}));   // the taken item after the cells
}

} // namespace

namespace {

// The grid's List button swaps it for the plain list: the grid's items (its override included), the
// inventory command making no grid while the list is up, and the closing action run once, by the list.
TEST_F(InventoryFolders, TheListButtonSwapsTheGridForThePlainListWithItsItemsAndClosingAction) {
    item("weapons/Club", "Weapon", {{"damage", 4}, {"maxDamage", 4}});
    VorlikItem* bat = give("Bat", "w1");
    give("Club", "w2");
    int closed = 0;
    me->tutorialInventoryTrigger = [&closed] { ++closed; };
    ASSERT_NE(open(), nullptr);
    inv->overrideInventoryList = [bat] { return std::vector<engine::Ref<VorlikItem>>{engine::Ref<VorlikItem>(bat)}; };
    engine::GameObject* button = eng.find("InventoryUI_New/Panel/Header/InventoryListButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(input.click(*button));
    frames(2);
    EXPECT_FALSE(game::ZELUtil::isScreenOpen<InventoryUI_New>());
    engine::GameObject* listObject = eng.find("InventoryUI");
    ASSERT_NE(listObject, nullptr);
    auto* list = listObject->getComponent<game::InventoryUI>();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (engine::Transform* row : list->findUnder("StoreItemList")->transform().children())
        if (auto* shown = row->gameObject().getComponentInChildren<VorlikItem>(true)) rows.push_back(shown->name());
    EXPECT_EQ(rows, (std::vector<std::string>{"Bat"}));
    EXPECT_EQ(closed, 0);

    me->inventory();
    frames(2);
    EXPECT_FALSE(game::ZELUtil::isScreenOpen<InventoryUI_New>());

    list->close();
    frames(3);
    EXPECT_EQ(closed, 1);
}

} // namespace
