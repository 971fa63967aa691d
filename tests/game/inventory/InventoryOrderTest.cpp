// The inventory's cell model alone: keys, the ordered map, the order document's writer and reader, and the
// order change on the document.

#include "inventory/InventoryOrder.h"

#include "items/ItemClasses.h"

#include <engine/Engine.h>

#include <gtest/gtest.h>

using game::InventoryCell;
using game::InventoryItemData;
using game::InventoryItemType;
using game::InventoryOrderList;
using game::ItemRefs;
using game::VorlikItem;
namespace order = game::inventory_order;

namespace {

class InventoryOrder : public ::testing::Test {
protected:
    VorlikItem* item(const std::string& sn) {
        engine::GameObject& o = eng.createObject("Item " + sn);
        auto& it = o.addComponent<game::UnGroupedItem>();
        if (!sn.empty()) it.sn = sn;
        items.emplace_back(&it);
        return &it;
    }
    void items3() {
        for (const char* sn : {"a", "b", "c"}) item(sn);
    }
    static std::vector<std::string> sns(const InventoryOrderList& list) {
        std::vector<std::string> out;
        list.forEach([&](const InventoryOrderList::Entry& e) {
            std::string s = e.key + "=";
            if (e.cell->type == InventoryItemType::Folder) {
                s += e.cell->folderName + "[";
                for (const auto& r : e.cell->folderItems) s += (r ? r->sn.value_or("?") : std::string("-")) + " ";
                s += "]";
            } else {
                s += e.cell->item->sn.value_or("?");
            }
            out.push_back(s);
        });
        return out;
    }
    std::vector<std::string> readBack(const std::string& doc, int* folders = nullptr, bool* ok = nullptr) {
        InventoryOrderList list;
        int count = -1;
        const bool read = order::read(doc, items, list, count);
        if (folders) *folders = count;
        if (ok) *ok = read;
        return sns(list);
    }
    static std::string padding(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += ",{ \"sn\": \"\" }";
        return s;
    }

    engine::Engine eng;
    ItemRefs items;
};

using V = std::vector<std::string>;

TEST(InventoryKeys, KeysAreRowColonColumnFiveToARow) {
    EXPECT_EQ(game::inventoryCellKey(0), "0:0");
    EXPECT_EQ(game::inventoryCellKey(7), "1:2");
    EXPECT_EQ(game::inventoryCellKey(24), "4:4");
    EXPECT_EQ(game::splitInventoryCellKey("12:3"), std::make_pair(12, 3));
    EXPECT_FALSE(game::splitInventoryCellKey("12"));
    EXPECT_FALSE(game::splitInventoryCellKey("a:1"));
}

TEST(InventoryKeys, TheMapReusesTheLastFreedPlaceAndKeepsPlacesOnReplace) {
    InventoryOrderList list;
    for (const char* k : {"0:0", "0:1", "0:2", "0:3"}) list.set(k, std::make_shared<InventoryItemData>());
    list.erase("0:1");
    list.erase("0:3");
    list.set("9:9", nullptr);   // takes 0:3's place, the last freed
    list.set("8:8", nullptr);   // then 0:1's
    list.set("7:7", nullptr);   // then the end
    auto replaced = std::make_shared<InventoryItemData>();
    list.set("0:0", replaced);  // same place
    EXPECT_EQ(list.keys(), (V{"0:0", "8:8", "0:2", "9:9", "7:7"}));
    EXPECT_EQ(list.find("0:0"), replaced);
    EXPECT_FALSE(list.contains("0:1"));
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(InventoryOrder, NoDocumentGivesTheItemListOrderAndTheFirstWritePadsTo25) {
    items3();
    EXPECT_EQ(readBack(""), (V{"0:0=a", "0:1=b", "0:2=c"}));
    InventoryOrderList list;
    int folders = 0;
    order::read("", items, list, folders);
    const std::string doc = *order::write(list);
    EXPECT_EQ(doc, "{\"root\": [{ \"sn\": \"a\" },{ \"sn\": \"b\" },{ \"sn\": \"c\" }" + padding(22) + "]}");
    EXPECT_EQ(order::parse(doc)->at("root").size(), 25u);
    EXPECT_FALSE(order::write(InventoryOrderList{}));   // an empty list writes nothing
}

TEST_F(InventoryOrder, WriterCountsSkipsAndWritesEachSerialOnce) {
    VorlikItem* a = item("a");
    VorlikItem* b = item("b");
    VorlikItem* c = item("c");
    VorlikItem* gone = item("gone");
    InventoryOrderList list;
    int n = 0;
    auto put = [&](InventoryCell cell) { list.set(game::inventoryCellKey(n++), std::move(cell)); };
    put(std::make_shared<InventoryItemData>(a));
    put(std::make_shared<InventoryItemData>());                               // None: skipped, not counted
    put(std::make_shared<InventoryItemData>(a));                              // counted, not written again
    put(std::make_shared<InventoryItemData>(ItemRefs{}, "empty"));            // not written, not counted
    put(std::make_shared<InventoryItemData>(ItemRefs{b}, "one"));             // written as b
    put(std::make_shared<InventoryItemData>(ItemRefs{gone}, "lost one"));     // its item is gone: skipped
    put(std::make_shared<InventoryItemData>(ItemRefs{a, c, gone}, "Mum's \"best\"\\\n"));
    eng.destroyImmediate(&gone->gameObject());
    const std::string doc = *order::write(list);
    // Counted: a, a, b, the folder = 4, so 21 paddings.
    EXPECT_EQ(doc, "{\"root\": [{ \"sn\": \"a\" },{ \"sn\": \"b\" },"
                   "{ \"folder\": [{ \"name\": \"Mum's \\\"best\\\"\\\\\\n\" },{ \"sn\": \"c\" }] }" +
                       padding(21) + "]}");
    // The escaped name survives a read; the folder of name and one item reads back as that item.
    items.pop_back();
    int folders = -1;
    EXPECT_EQ(readBack(doc, &folders), (V{"0:0=a", "0:1=b", "0:2=c"}));
    EXPECT_EQ(folders, 0);
}

TEST_F(InventoryOrder, FoldersRoundTripAndMissingItemsAreAppendedOrDropped) {
    items3();
    item("d");
    item("e");
    const std::string doc = "{\"root\": [{ \"sn\": \"e\" },{ \"sn\": \"sold\" },"
                            "{ \"folder\": [{ \"name\": \"Say \\\"hi\\\"\" },{ \"sn\": \"c\" },{ \"sn\": \"lost\" },{ \"sn\": \"a\" }] },"
                            "{ \"folder\": [{ \"name\": \"alone\" }] },{ \"sn\": \"\" },{ }]}";
    int folders = -1;
    // sold: skipped (grid closes up); the folder keeps a none-entry; b and d are appended in list order.
    EXPECT_EQ(readBack(doc, &folders), (V{"0:0=e", "0:1=Say \"hi\"[c - a ]", "0:2=b", "0:3=d"}));
    EXPECT_EQ(folders, 1);

    // Writing that grid drops the none-entry; reading it again gives the same grid.
    InventoryOrderList list;
    order::read(doc, items, list, folders);
    const std::string again = *order::write(list);
    EXPECT_EQ(readBack(again), (V{"0:0=e", "0:1=Say \"hi\"[c a ]", "0:2=b", "0:3=d"}));

    // A folder whose items are all gone is still a folder; its next write keeps only the name, and the
    // reading after that drops it.
    const std::string allGone = "{\"root\": [{ \"folder\": [{ \"name\": \"F\" },{ \"sn\": \"x\" },{ \"sn\": \"y\" }] }]}";
    EXPECT_EQ(readBack(allGone, &folders), (V{"0:0=F[- - ]", "0:1=a", "0:2=b", "0:3=c", "0:4=d", "1:0=e"}));
    order::read(allGone, items, list, folders);
    const std::string nameOnly = *order::write(list);
    EXPECT_NE(nameOnly.find("{ \"folder\": [{ \"name\": \"F\" }] }"), std::string::npos) << nameOnly;
    EXPECT_EQ(readBack(nameOnly, &folders), (V{"0:0=a", "0:1=b", "0:2=c", "0:3=d", "0:4=e"}));
    EXPECT_EQ(folders, 0);
}

TEST_F(InventoryOrder, ItemsWithRepeatedOrMissingSerialsStillShow) {
    item("a");
    item("a");    // the same serial twice
    item("");     // none
    EXPECT_EQ(readBack("{\"root\": [{ \"sn\": \"a\" }]}").size(), 3u);
}

TEST_F(InventoryOrder, TheTwoRelaxationsReadLikeTheWellFormedDocument) {
    items3();
    const V expected{"0:0=c", "0:1=F[a b ]"};
    EXPECT_EQ(readBack("{\"root\": [{\"sn\":\"c\"},{\"folder\":[{\"name\":\"F\"},{\"sn\":\"a\"},{\"sn\":\"b\"}]}]}"), expected);
    EXPECT_EQ(readBack("{\"root\": [{\"sn\":\"c\"} {\"folder\":[{\"name\":\"F\"} {\"sn\":\"a\"} {\"sn\":\"b\"}]}]}"), expected);
    EXPECT_EQ(readBack("{\"root\": [{\"sn\":\"c\"},{\"folder\":[{\"name\":\"F\"},{\"sn\":\"a\"},{\"sn\":\"b\"},]},]}"), expected);
}

TEST_F(InventoryOrder, AnyFailureGivesTheDefaultOrderSilently) {
    items3();
    const std::string deep = "{\"root\": " + std::string(40, '[') + std::string(40, ']') + "}";
    for (const std::string& bad : {std::string("not json"), std::string("{\"root\": 3}"), std::string("{\"other\": []}"),
                                   std::string("{\"root\": [3]}"), std::string("{\"root\": [{\"sn\": 4}]}"),
                                   std::string("{\"root\": [{\"folder\": {}}]}"), std::string("{\"root\": [{\"sn\":\"c\"}]} x"),
                                   std::string("{\"root\": [{\"sn\":\"c\"},{\"folder\":[{\"name\":\"F\"},{\"sn\":\"a\"},7]}]}"),
                                   deep, std::string(order::MAX_DOCUMENT_BYTES + 1, ' ')}) {
        int folders = -1;
        bool ok = true;
        EXPECT_EQ(readBack(bad, &folders, &ok), (V{"0:0=a", "0:1=b", "0:2=c"})) << bad.substr(0, 60);
        EXPECT_FALSE(ok);
        EXPECT_EQ(folders, 0);
    }
}

TEST_F(InventoryOrder, OrderChangeMovesTheSelectionAndRefusesPastTheEnd) {
    for (const char* sn : {"a", "b", "c", "d", "e", "f"}) item(sn);
    InventoryOrderList list;
    int folders = 0;
    order::read("", items, list, folders);
    const std::string start = *order::write(list);

    std::string doc = start;
    // b and d go to index 4: they stand at 4 and 5, the others close up.
    ASSERT_EQ(order::changeOrder(doc, {3, 1}, 4, std::nullopt, items, nullptr), order::OrderChange::Done);
    EXPECT_EQ(readBack(doc), (V{"0:0=a", "0:1=c", "0:2=e", "0:3=f", "0:4=b", "1:0=d"}));
    doc = start;
    ASSERT_EQ(order::changeOrder(doc, {4, 5}, 0, std::nullopt, items, nullptr), order::OrderChange::Done);
    EXPECT_EQ(readBack(doc), (V{"0:0=e", "0:1=f", "0:2=a", "0:3=b", "0:4=c", "1:0=d"}));

    // Two selected onto 24 of a 25-entry array: 24 + 2 > 25, refused, nothing moves.
    doc = start;
    EXPECT_EQ(order::changeOrder(doc, {0, 1}, 24, std::nullopt, items, nullptr), order::OrderChange::Invalid);
    EXPECT_EQ(doc, start);
    // A selection outside the array is refused too.
    EXPECT_EQ(order::changeOrder(doc, {30}, 2, std::nullopt, items, nullptr), order::OrderChange::Invalid);
    EXPECT_EQ(doc, start);
}

TEST_F(InventoryOrder, OrderChangeInAFolderMovesWithinItsArray) {
    items3();
    item("d");
    std::string doc = "{\"root\": [{ \"sn\": \"d\" },{ \"folder\": [{ \"name\": \"F\" },{ \"sn\": \"a\" },{ \"sn\": \"b\" },{ \"sn\": \"c\" }] }]}";
    ItemRefs folderItems;
    // Folder grid index 3 (c) to 1: the name record stays in front.
    ASSERT_EQ(order::changeOrder(doc, {3}, 1, 1, items, &folderItems), order::OrderChange::Done);
    ASSERT_EQ(folderItems.size(), 3u);
    EXPECT_EQ(*folderItems[0]->sn, "c");
    EXPECT_EQ(*folderItems[2]->sn, "b");
    EXPECT_EQ(readBack(doc), (V{"0:0=d", "0:1=F[c a b ]"}));
    EXPECT_EQ(order::changeOrder(doc, {1}, 3, 0, items, &folderItems), order::OrderChange::Invalid);   // not a folder
}

} // namespace
