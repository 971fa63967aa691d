// The item record: typed table and getters, JSON, item keys, each class's keys, the two list keys and the
// re-creation of a fighter's items from them.

#include "ItemFixture.h"
#include "inventory/UpgradeItems.h"

#include "core/TextHash.h"
#include "net/GameStartEnter.h"
#include "world/housing/RealEstateItem.h"

#include <cmath>
#include <functional>
#include <limits>

namespace itemtest {
namespace {

using game::ItemSerializer;

// Checks that an item's state survives being written to a flat keyed table, turned into JSON text
// and read back. Items write themselves with saveToItemList under keys made of a fixed prefix, a
// list index and a field name, and loadToItemList reads the same keys into another item made from
// the same template. The later tests build on this: list keys tie names to those indexes,
// recreateItems rebuilds a fighter from them, and copyState passes state between two items.
// VorlikItem::ignoreCapacity is shared by all items, so tests that raise it for pick-ups lower it
// again.
class ItemRecordTest : public ItemTest {
protected:
    ItemRecordTest() {
        // Registers the templates this suite adds to those of the base fixture. Tests ask for them
        // by the last part of the path, so "misc/Scooter Key" is made as "Scooter Key".
        item("weapons/Bow", "RangedWeapon", {{"damage", 4}});
        item("weapons/Sling", "LaunchingWeapon", {{"damage", 3}});
        item("weapons/Shuriken", "ThrowingWeapon", {{"damage", 2}});
        item("weapons/Clip", "AmmoClip", {});
        item("armor/Vest", "Armor", {});
        item("misc/Puppy", "PetItem", {});
        item("misc/Bone", "PetFood", {});
        item("misc/Soup", "HealthItem", {});
        item("misc/Vigor", "MaxEnergyItem", {});
        item("misc/Heart", "MaxHealthItem", {});
        item("misc/Scooter Key", "VehicleKey", {});
        item("misc/Suite", "RealEstateItem", {});
    }

    // A default-constructed serializer has no table, so reset must come before the first add or
    // set. Tests take a new record for each write because the add family refuses a key that is
    // already there.
    static ItemSerializer fresh() {
        ItemSerializer r;
        r.reset();
        return r;
    }
};

TEST_F(ItemRecordTest, GettersConvertAsTheirWriterWrote) {
    ItemSerializer r = fresh();
    r.addString("s", "text");
    // With -7.9, truncating would give -7 and rounding -8, so the 0 expected below can only come
    // from refusing the fraction.
    r.addFloat("d", -7.9);
    r.addLong("l", -5);
    r.setInt("i", 3);
    EXPECT_EQ(r.getString("s"), "text");
    EXPECT_EQ(r.getString("d"), "");  // texts only
    // A fraction, an infinity or a number past the type is no integer: refused, read as 0.
    EXPECT_EQ(r.getInt("d"), 0);
    EXPECT_EQ(r.getLong("d"), 0);
    r.addFloat("whole", -7.0);
    // 3e9 is above the 32-bit limit of 2147483647 but is a whole number that a double holds
    // exactly. The same entry therefore reads as 0 through getInt and in full through getLong.
    r.addFloat("past32", 3e9);
    r.addFloat("inf", std::numeric_limits<double>::infinity());
    EXPECT_EQ(r.getInt("whole"), -7);
    EXPECT_EQ(r.getInt("past32"), 0);
    EXPECT_EQ(r.getLong("past32"), 3000000000LL);
    EXPECT_EQ(r.getLong("inf"), 0);
    EXPECT_EQ(r.getLong("l"), -5);
    EXPECT_EQ(r.getLong("i"), 3);
    EXPECT_EQ(r.getInt("l"), -5);
    EXPECT_FLOAT_EQ(r.getFloat("d"), -7.9f);
    // The strictness runs one way: integer getters accept whole floating numbers, but getFloat
    // does not accept an integer entry. A field has to be read with a getter that fits how it was
    // written, or it loads as 0 from an in-memory record.
    EXPECT_EQ(r.getFloat("i"), 0.0f);  // floating numbers only
    EXPECT_EQ(r.getDouble("missing"), 0.0);
    EXPECT_EQ(r.getInt("missing"), 0);
    ItemSerializer none;  // no table until reset or parsed
    EXPECT_EQ(none.getString("s"), "");
    EXPECT_EQ(none.getInt("s"), 0);

    // setInt replaces; the add family keeps the first value (and asserts in debug builds).
    r.setInt("i", 4);
    EXPECT_EQ(r.getInt("i"), 4);
    // In a debug build the statement runs and dies in a child process, so this table is untouched.
    // In a release build it runs here, and the next line then shows that the first value was kept.
    EXPECT_DEBUG_DEATH(r.addString("s", "other"), "written twice");
    EXPECT_EQ(r.getString("s"), "text");

    // After JSON every number is a floating number, and the integer getters still read it.
    ItemSerializer back;
    ASSERT_TRUE(back.fromJson(r.toJson()));
    EXPECT_EQ(back.getInt("i"), 4);
    EXPECT_EQ(back.getLong("l"), -5);
    EXPECT_TRUE(std::holds_alternative<double>(back.table().at("i")));
    EXPECT_EQ(back.keys(), r.keys());
}

TEST_F(ItemRecordTest, RecordTextsAreTakenWholeOrNotAtAll) {
    // Covers text that does not parse, a root that is no object, and values that are neither text
    // nor number. In the second record of that last kind the valid "a" comes before the bad "b",
    // so an entry already read must not stay in the table either.
    for (const char* bad : {"not json", "[1,2]", R"({"a":"x","b":true})", R"({"a":{"n":1}})", R"({"a":null})"}) {
        ItemSerializer r = fresh();
        EXPECT_FALSE(r.fromJson(bad)) << bad;
        EXPECT_TRUE(r.table().empty()) << bad;
    }
    // A malformed server record leaves the item as it was.
    auto& hat = make<game::EquipmentItem>("Hat");
    // Level 6 differs from the 0 that a record without a level loads, so a partly applied record
    // would show. The text below is cut off right after its key.
    hat.setLevel(6);
    EXPECT_FALSE(ItemSerializer::applyRecord(hat, R"({"saveItemList0level":)"));
    EXPECT_EQ(hat.getLevel(), 6);
    EXPECT_TRUE(ItemSerializer::applyRecord(hat, R"({"saveItemList0level":7,"saveItemList0life":3.5})"));
    EXPECT_EQ(hat.getLevel(), 7);
    EXPECT_DOUBLE_EQ(hat.getLife(), 3.5);
}

TEST_F(ItemRecordTest, AnyTextAndNumberSurvivesTheJsonText) {
    ItemSerializer r = fresh();
    r.addString("quotes", "say \"hi\" \\ back\n\ttab\x01");
    r.addString("utf8", "Caf\xC3\xA9 \xF0\x9F\x8E\x92");
    // The literal is split because c is a hex digit: written together, \x80c would be read as one
    // escape.
    r.addString("broken", "a\xC3(b\xED\xA0\x80" "c\xFF");
    r.addFloat("tiny", 1e-300);
    r.addFloat("third", 1.0 / 3.0);
    r.addFloat("nan", std::nan(""));
    r.addFloat("negativeZero", -0.0);
    // This is 2^53 + 1, the first whole number a double cannot hold. Every JSON number comes back
    // as a double, so it lands on the even neighbour 2^53, one lower.
    r.addLong("big", 9007199254740993LL);
    ItemSerializer back;
    ASSERT_TRUE(back.fromJson(r.toJson())) << r.toJson();
    EXPECT_EQ(back.getString("quotes"), r.getString("quotes"));
    EXPECT_EQ(back.getString("utf8"), r.getString("utf8"));
    // Broken UTF-8 becomes U+FFFD instead of spoiling the whole record.
    const std::string bad = "\xEF\xBF\xBD";
    // One replacement stands for each bad byte: one for the lead byte C3 without its continuation,
    // three for ED A0 80, which encodes a surrogate, and one for FF. The valid "(", "b" and "c"
    // around them stay.
    EXPECT_EQ(back.getString("broken"), "a" + bad + "(b" + bad + bad + bad + "c" + bad);
    EXPECT_EQ(back.getDouble("tiny"), 1e-300);
    EXPECT_EQ(back.getDouble("third"), 1.0 / 3.0);
    EXPECT_EQ(back.getDouble("nan"), 0.0);
    EXPECT_EQ(back.getLong("big"), 9007199254740992LL);  // beyond a double's whole numbers
    // Read back and written again, a record is the same text (a negative zero included).
    ItemSerializer zero = fresh(), zeroBack;
    zero.addFloat("negativeZero", -0.0);
    ASSERT_TRUE(zeroBack.fromJson(zero.toJson()));
    // The texts are compared because -0.0 == 0.0 holds, so comparing the numbers would not notice
    // a lost sign.
    EXPECT_EQ(zeroBack.toJson(), zero.toJson());
}

TEST_F(ItemRecordTest, BaseKeysInOrderAndPricesOnlyWhenSet) {
    // Nothing separates index and field, so "saveItemList1" is also the start of every key of item
    // 12. Code that searches by prefix must check that no further digit follows.
    EXPECT_EQ(ItemSerializer::itemKey(12, "sn"), "saveItemList12sn");
    auto& brick = make("Brick");
    brick.sn = "alice,sn4,Brick";
    ItemSerializer r = fresh();
    brick.saveToItemList(2, r);
    const std::vector<std::string> base = {"sn", "hc", "tag", "assignedTag", "carryingWeight", "upgradedItem",
                                           "level", "tier", "ltBlk", "clz"};
    std::vector<std::string> expected;
    for (const auto& f : base) expected.push_back("saveItemList2" + f);
    EXPECT_EQ(r.keys(), expected);
    EXPECT_EQ(r.getString("saveItemList2clz"), "UnGroupedItem");
    // The serial's hash: one fixed function, the one the intro key uses.
    EXPECT_EQ(r.getString("saveItemList2hc"), std::to_string(game::stringHash32("alice,sn4,Brick")));
    EXPECT_EQ(game::enter::introKey("alice,sn4,Brick"), "showIntroz" + r.getString("saveItemList2hc"));
    // Pins the function to a fixed result. The two checks above use the same function on both
    // sides and would still pass if its algorithm changed, while hashes already stored in records
    // would no longer match.
    EXPECT_EQ(game::stringHash32("abc"), 1099313834);

    brick.setPrice(12);
    brick.setVipTokensRequired(2);
    brick.setNameTagsRequired(1);
    ItemSerializer priced = fresh();
    brick.saveToItemList(0, priced);
    const auto& k = priced.keys();
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(k.end() - 3, k.end()),
              (std::vector<std::string>{"saveItemList0price", "saveItemList0vipz", "saveItemList0tagz"}));
    // Read back without them, all three are 0; a blank hash is recomputed from the serial.
    auto& copy = make("Brick");
    // A price set beforehand shows that a missing key resets the field to 0 on loading instead of
    // leaving the old value.
    copy.setPrice(50);
    r.setInt("saveItemList2hc", 0);
    ItemSerializer noHash = fresh();
    noHash.addString("saveItemList2sn", "alice,sn4,Brick");
    copy.loadToItemList(2, noHash);
    EXPECT_EQ(copy.getPrice(), 0);
    EXPECT_EQ(copy.getVipTokensRequired(), 0);
    EXPECT_EQ(copy.getNameTagsRequired(), 0);
    EXPECT_EQ(copy.getLevel(), 0);
    EXPECT_EQ(copy.serialHash, std::to_string(game::stringHash32("alice,sn4,Brick")));
    // An unknown saved tag is logged and the template's stays.
    ItemSerializer tagged = fresh();
    tagged.addString("saveItemList0tag", "noSuchTag");
    copy.loadToItemList(0, tagged);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "load game object tag: Brick - Tag: noSuchTag is not defined."));
}

TEST_F(ItemRecordTest, EveryClassRoundTripsInMemoryAndThroughJson) {
    // One row per item class: set gives the item state that differs from its template, and key
    // names a field that the class itself must add to the base keys.
    struct Case {
        const char* kind;
        std::function<void(VorlikItem&)> set;
        const char* key;  // one class key that must be in the record
    };
    using namespace game;
    // The casts are to references, so a template that builds another class throws std::bad_cast
    // and fails the test instead of being skipped.
    const Case cases[] = {
        {"Arrow", [](VorlikItem& i) { dynamic_cast<GroupedItem&>(i).setCount(17); }, "count"},
        {"Hat", [](VorlikItem& i) { auto& e = dynamic_cast<EquipmentItem&>(i); e.setMaxLife(140); e.setLife(33.25); }, "maxLife"},
        {"Bat", [](VorlikItem& i) { auto& w = dynamic_cast<Weapon&>(i); w.setMaxDamage(9); w.setDamage(7.5f); }, "clash"},
        {"Bow", [](VorlikItem& i) { auto& w = dynamic_cast<RangedWeapon&>(i); w.setRange(80); w.setMaxDamage(5); w.setFireRate(2); w.setAccuracy(0.25f); }, "accuracy"},
        {"Sling", [](VorlikItem& i) { auto& w = dynamic_cast<LaunchingWeapon&>(i); w.setMaxDamageMultiplier(2); w.setDamageMultiplier(1.5f); w.setMaxDamage(5); w.ammoName = "Pebble"; }, "ammo"},
        {"Shuriken", [](VorlikItem& i) { auto& w = dynamic_cast<ThrowingWeapon&>(i); w.setCount(6); w.setMaxDamage(5); }, "count"},
        {"Clip", [](VorlikItem& i) { dynamic_cast<AmmoClip&>(i).setCount(30); }, "count"},
        {"Vest", [](VorlikItem& i) { auto& a = dynamic_cast<Armor&>(i); a.setMaxDefense(0.5f); a.setDefense(0.25f); }, "maxDefense"},
        {"Pack", [](VorlikItem& i) { dynamic_cast<BackPack&>(i).capacity = 8; }, "capacity"},
        {"Puppy", [](VorlikItem& i) { auto& p = dynamic_cast<PetItem&>(i); p.setLife(20); p.setTraining(3); }, "training"},
        {"Bone", [](VorlikItem& i) { dynamic_cast<PetFood&>(i).setHealthValue(15); }, "healthValue"},
        {"Soup", [](VorlikItem& i) { dynamic_cast<HealthItem&>(i).setCount(4); }, "count"},
        {"Repair Kit", [](VorlikItem& i) { dynamic_cast<ItemFixer&>(i).fixValue = 45; }, "fixValue"},
        {"Upgrade Kit", [](VorlikItem& i) { auto& u = dynamic_cast<ItemUpgrader&>(i); u.setUpgradeValue(3); u.targetSn = "bob,2,Bat"; }, "targetSn"},
        {"Vigor", [](VorlikItem& i) { dynamic_cast<MaxEnergyItem&>(i).setHealthValue(5); }, "maxEnergyValue"},
        {"Heart", [](VorlikItem& i) { dynamic_cast<MaxHealthItem&>(i).setHealthValue(6); }, "maxHealthValue"},
        {"Scooter Key", [](VorlikItem& i) { dynamic_cast<VehicleKey&>(i).vehicleSN = "bob,9,Scooter"; }, "vehicleKey"},
        {"Suite", [](VorlikItem& i) {
             auto& h = dynamic_cast<RealEstateItem&>(i);
             h.furnitures = "Sofa,1,0,2,0,90,0|Lamp,3,0,1,0,0,0";
             h.scene = "ST_Tower";
             h.id = "s-9";
         }, "furnitures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        VorlikItem& source = make(c.kind);
        source.sn = std::string("bob,1,") + c.kind;
        source.setLevel(3);
        source.setTier(1);
        source.setPrice(250);
        source.ltBlk = true;
        source.upgradedItem = true;
        c.set(source);
        ItemSerializer record = fresh();
        source.saveToItemList(3, record);
        EXPECT_TRUE(record.contains(ItemSerializer::itemKey(3, c.key)));
        // The reference is polymorphic, so typeid gives the class of the object actually made, and
        // clz must name that class and not VorlikItem.
        EXPECT_EQ(record.getString("saveItemList3clz"), simpleClassName(typeid(source)));

        // Read back in memory and after JSON; the copy writes the same record again.
        ItemSerializer viaJson;
        ASSERT_TRUE(viaJson.fromJson(record.toJson()));
        // Both sources are needed because their types differ: in memory an integer is still an
        // integer, after JSON it is a double. A loader using a getter that fits only one of them
        // fails in one pass.
        for (const ItemSerializer* from : {&record, &viaJson}) {
            VorlikItem& copy = make(c.kind);
            copy.loadToItemList(3, *from);
            ItemSerializer again = fresh();
            copy.saveToItemList(3, again);
            // Comparing whole records catches a field that is saved but never loaded: the copy
            // would write its template's value there.
            EXPECT_EQ(again.toJson(), record.toJson());
            EXPECT_EQ(copy.getLevel(), 3);
            EXPECT_TRUE(copy.ltBlk);
        }
    }
}

TEST_F(ItemRecordTest, HousesSendTheirLayoutToTheServerOnlyWhenItChanged) {
    auto& house = make<game::RealEstateItem>("Suite");
    house.sn = "bob,4,Suite";
    house.furnitures = "Sofa,1,0,2,0,90,0";
    house.id = "s-9";
    house.scene = "ST_Tower";
    ItemSerializer save = fresh();
    save.forServerSave = 1;
    house.saveToItemList(0, save);
    // In a server save an unchanged house writes only a reference, "furnDat_" plus its serial, in
    // place of the layout.
    EXPECT_EQ(save.getString("saveItemList0furnitures"), "furnDat_bob,4,Suite");
    house.requiresUpdate = true;
    ItemSerializer changed = fresh();
    changed.forServerSave = 1;
    house.saveToItemList(0, changed);
    EXPECT_EQ(changed.getString("saveItemList0furnitures"), "Sofa,1,0,2,0,90,0");
    // Saving has a side effect here: writing the full layout clears the flag, so the next server
    // save goes back to the short reference.
    EXPECT_FALSE(house.requiresUpdate);  // sent once
    // Without an id neither scene nor id is kept; a blank layout is written empty.
    ItemSerializer noId = fresh();
    noId.addString("saveItemList0furnitures", "  ");
    noId.addString("saveItemList0scene", "ST_Other");
    auto& other = make<game::RealEstateItem>("Suite");
    other.loadToItemList(0, noId);
    EXPECT_TRUE(other.isIdless);
    EXPECT_EQ(other.scene, "");
    ItemSerializer out = fresh();
    other.saveToItemList(0, out);
    EXPECT_FALSE(out.contains("saveItemList0scene"));
    EXPECT_FALSE(out.contains("saveItemList0id"));
    EXPECT_EQ(out.getString("saveItemList0furnitures"), "");
}

TEST_F(ItemRecordTest, ZeroMaximumDamageAndCapacityKeepTheTemplates) {
    auto& bat = make<game::Weapon>("Bat");
    ItemSerializer r = fresh();
    r.addFloat("saveItemList0maxDamage", 0);
    r.addFloat("saveItemList0damage", 6);
    bat.loadToItemList(0, r);
    // A stored maximum of 0 counts as not set and falls back to the template's damage of 10, while
    // the stored damage of 6 is taken as it is.
    EXPECT_FLOAT_EQ(bat.getMaxDamage(), 10);  // the template's damage
    EXPECT_FLOAT_EQ(bat.getDamage(), 6);
    auto& pack = make<game::BackPack>("Pack");
    ItemSerializer p = fresh();
    p.addFloat("saveItemList0capacity", 0);
    pack.loadToItemList(0, p);
    EXPECT_FLOAT_EQ(pack.capacity, 3);
}

TEST_F(ItemRecordTest, ListKeysNameTheItemsAndTheEquippedPositions) {
    auto& empty = fighter("Nobody");
    ItemSerializer none = fresh();
    none.writeItemLists(empty);
    EXPECT_EQ(none.getString("savedItemList"), "");
    EXPECT_EQ(none.getString("savedEquippedList"), "");

    auto& f = fighter("Three");
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(make("Arrow").pickUp(f));
    ASSERT_TRUE(make("Hat").pickUp(f));  // worn at once
    ASSERT_TRUE(make("Brick").pickUp(f));
    VorlikItem::ignoreCapacity = false;
    ItemSerializer r = fresh();
    r.writeItemLists(f);
    EXPECT_EQ(r.getString("savedItemList"), "Arrow,Hat,Brick,");
    // Equipped entries are positions in savedItemList, counted from 0: Arrow is 0, Hat 1 and Brick
    // 2. Each entry, the last included, ends with a comma.
    EXPECT_EQ(r.getString("savedEquippedList"), "1,");
    // This is the arrow stack's own count, stored under the arrow's index 0. It is not the length
    // of the list, which is also 3 here.
    EXPECT_EQ(r.getInt("saveItemList0count"), 3);
    EXPECT_EQ(r.getString("saveItemList1clz"), "TestHat");
    // The published equipment: worn items only, at their equipped positions.
    ItemSerializer eq = fresh();
    eq.writeEquipment(f);
    EXPECT_EQ(ItemSerializer::equipmentNames(f), "Hat,");
    // The equipment record numbers worn items afresh, so the hat, at 1 in the bag, is written
    // under 0.
    EXPECT_EQ(eq.getString("saveItemList0clz"), "TestHat");
    EXPECT_FALSE(eq.contains("saveItemList1clz"));
}

TEST_F(ItemRecordTest, ReCreationLeavesGapsForUnknownNamesAndSkipsBadEquippedEntries) {
    auto& source = fighter("Source");
    VorlikItem::ignoreCapacity = true;
    auto& arrows = make<game::GroupedItem>("Arrow");
    arrows.setCount(9);
    ASSERT_TRUE(arrows.pickUp(source));
    ASSERT_TRUE(make("Brick").pickUp(source));
    auto& hat = make<game::EquipmentItem>("Hat");
    ASSERT_TRUE(hat.pickUp(source));
    hat.setLife(44);
    VorlikItem::ignoreCapacity = false;
    ItemSerializer saved = fresh();
    saved.writeItemLists(source);
    ASSERT_EQ(saved.getString("savedItemList"), "Arrow,Brick,Hat,");

    // Positions 1 and 2 of the loaded list name nothing an item can be made from; the saved keys of the
    // others keep their indexes.
    ItemSerializer loaded;
    nlohmann::json doc = nlohmann::json::parse(saved.toJson());
    // Renames all keys of one index to another. The digit test keeps index 1 from also taking keys
    // of 10 to 19, and the renamed entries are collected apart so that the loop does not walk over
    // its own insertions.
    auto move = [&](int from, int to) {
        const std::string prefix = "saveItemList" + std::to_string(from);
        nlohmann::json moved = nlohmann::json::object();
        for (auto it = doc.begin(); it != doc.end();) {
            if (it.key().rfind(prefix, 0) == 0 && !std::isdigit(static_cast<unsigned char>(it.key()[prefix.size()]))) {
                moved["saveItemList" + std::to_string(to) + it.key().substr(prefix.size())] = it.value();
                it = doc.erase(it);
            } else {
                ++it;
            }
        }
        doc.update(moved);
    };
    // The hat's keys go from 2 to 4 and the brick's from 1 to 3, matching their places in the
    // longer list below. The arrows stay at 0.
    move(2, 4);
    move(1, 3);
    doc["savedItemList"] = "Arrow,Nope,ZELUtil,Brick,Hat,";
    // Only 4 points to an item, the hat. The 9 is past the five names, 1 is in range but its item
    // was dropped, and -1, the blank and x are no usable positions.
    doc["savedEquippedList"] = "4,-1,,9,1,x,";
    ASSERT_TRUE(loaded.fromJson(doc.dump()));

    auto& f = fighter("Loaded");
    auto& load = make("Brick");
    load.carryingWeight = 50;  // a full bag does not matter
    // Put straight into the list, without pickUp, so the bag is already loaded before anything is
    // re-created.
    f.itemList.emplace_back(&load);
    const std::vector<VorlikItem*> made = loaded.recreateItems(f);
    EXPECT_FALSE(VorlikItem::ignoreCapacity);
    // The result has one slot per saved name, with null for a dropped one, so that positions still
    // match the saved keys and the equipped entries. Callers must check each slot before use.
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[1], nullptr);
    EXPECT_EQ(made[2], nullptr);
    ASSERT_NE(made[0], nullptr);
    ASSERT_NE(made[3], nullptr);
    ASSERT_NE(made[4], nullptr);
    EXPECT_EQ(dynamic_cast<game::GroupedItem*>(made[0])->getCount(), 9);
    auto* wornHat = dynamic_cast<game::EquipmentItem*>(made[4]);
    EXPECT_TRUE(wornHat->isEquipped());
    EXPECT_DOUBLE_EQ(wornHat->getLife(), 44);
    EXPECT_EQ(eng.layers().layerToName(made[3]->gameObject().layer()), "hidden");
    // The heavy brick plus the three re-created items: the null gaps exist only in the returned
    // vector and never enter the fighter's list.
    EXPECT_EQ(f.itemList.size(), 4u);
    EXPECT_TRUE(log.contains("template ZELUtil is no item; dropped"));
    EXPECT_TRUE(log.contains("no item template Nope; dropped"));
    EXPECT_TRUE(log.contains("saved equipped entry 9 names no item; skipped"));
}

TEST_F(ItemRecordTest, CopyingStateThroughIndexZero) {
    auto& bat = make<game::Weapon>("Bat");
    bat.setMaxDamage(21);
    // 21 is above the template's damage of 10, so the preview can only have got it from the copied
    // state.
    bat.setDamage(21);
    bat.setLevel(4);
    bat.setLife(12);
    auto& preview = make<game::Weapon>("Bat");
    ItemSerializer::copyState(bat, preview);
    EXPECT_FLOAT_EQ(preview.getDamage(), 21);
    EXPECT_EQ(preview.getLevel(), 4);
    EXPECT_DOUBLE_EQ(preview.getLife(), 12);
    // Resetting restores life to 100 and does not keep the 12 that was copied in.
    preview.resetToNew();
    EXPECT_DOUBLE_EQ(preview.getLife(), 100);
}

} // namespace
} // namespace itemtest
