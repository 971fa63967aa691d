// The base item: value-form numbers, the carrying rule, picking up, bagging, dropping, texts; stacks and
// single items; the inventory's cell record.

#include "ItemFixture.h"

#include "inventory/InventoryItemData.h"
#include "items/SelectedItem.h"

#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <algorithm>

namespace itemtest {
namespace {

using game::GroupedItem;

TEST_F(ItemTest, NewItemReadsPriceZeroLevelOneTierZeroAndKeepsNumbersOnlyPadded) {
    // Added without a template, so the values read below are the defaults of the class.
    auto& bare = eng.createObject("Thing").addComponent<VorlikItem>();
    EXPECT_EQ(bare.getPrice(), 0);
    EXPECT_EQ(bare.getLevel(), 1);
    EXPECT_EQ(bare.getTier(), 0);
    EXPECT_EQ(bare.getNameTagsRequired(), 0);
    // The template's plain number is padded on load and reads back.
    auto& arrow = make<GroupedItem>("Arrow");
    EXPECT_EQ(arrow.getPrice(), 2);
    EXPECT_EQ(arrow.getCount(), 3);
    const nlohmann::json saved = eng.serialize(arrow.gameObject());
    // The stored text must not be the plain "2", although getPrice() gives 2: the number is kept
    // in its padded form.
    EXPECT_EQ(saved.dump().find("\"price\":\"2\""), std::string::npos);
    // The padding has to carry a sign as well, so a negative price must come back unchanged.
    arrow.setPrice(-7);
    EXPECT_EQ(arrow.getPrice(), -7);
}

TEST_F(ItemTest, CarryingRuleTable) {
    struct Case {
        const char* what;
        float carried;         // weight already in the bag
        const char* name;      // item to carry
        float weight;          // its weight (-1: the template's)
        bool broken;
        bool wearsSameKind;
        bool backPack;         // wears a pack of capacity 3
        bool ignoreCapacity;
        bool fits;
    };
    // The bag holds 5 by itself, and the limit is inclusive: 4 + 1 fits, 4 + 1.01 does not. The
    // pack row raises the limit to 5 + 3 = 8, which 7 + 1 just reaches.
    const Case cases[] = {
        {"exactly five fit", 4.0f, "Brick", 1.0f, false, false, false, false, true},
        {"over five does not", 4.0f, "Brick", 1.01f, false, false, false, false, false},
        {"weight zero always fits", 9.0f, "Feather", -1, false, false, false, false, true},
        {"intact piece with none worn fits a full bag", 9.0f, "Hat", 2.0f, false, false, false, false, true},
        {"a broken piece gets no exception", 9.0f, "Hat", 2.0f, true, false, false, false, false},
        {"a piece of a worn kind gets none", 9.0f, "Hat", 2.0f, false, true, false, false, false},
        {"the back pack adds its capacity", 7.0f, "Brick", 1.0f, false, false, true, false, true},
        {"bulk restores ignore capacity", 9.0f, "Brick", 1.0f, false, false, false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fighter for each row, so that the load and the worn pieces of one case do not
        // count in the next.
        auto& f = fighter("Fighter" + std::to_string(++n));
        // A stack as the load: no kind of it is ever worn, so it always counts.
        auto& load = make<GroupedItem>("Arrow");
        // The weight of a stack is its count times the piece weight, so a count of 1 makes the
        // load weigh just what the row says.
        load.setCount(1);
        load.carryingWeight = c.carried;
        f.itemList.emplace_back(&load);
        if (c.wearsSameKind) {
            auto& worn = make<game::EquipmentItem>("Hat");
            worn.owner = &f;
            // Worn but not listed in the bag, so it changes the rule for its kind without adding
            // an entry to the carried items.
            f.equippedItems.emplace_back(&worn);
        }
        if (c.backPack) {
            auto& pack = make<game::BackPack>("Pack");
            // Weightless, so the row measures only the capacity that the pack adds.
            pack.carryingWeight = 0;
            f.itemList.emplace_back(&pack);
            f.equippedItems.emplace_back(&pack);
        }
        auto& it = make(c.name);
        if (c.weight >= 0) it.carryingWeight = c.weight;
        // Life 0 is what makes a piece broken. The reference cast throws for an item that is not
        // equipment, so only such items may use this column.
        if (c.broken) dynamic_cast<game::EquipmentItem&>(it).setLife(0);
        // Switched on just around the question, so that a failing row cannot change how the next
        // one is judged.
        VorlikItem::ignoreCapacity = c.ignoreCapacity;
        EXPECT_EQ(it.canBeCarriedBy(f), c.fits);
        VorlikItem::ignoreCapacity = false;
    }
}

TEST_F(ItemTest, RefusedPickUpLocksTheItemForThreeSecondsAndTellsThePlayer) {
    auto& p = player();
    auto& load = make("Brick");
    // Fills the limit of 5 exactly, so the next brick of weight 1 is one too many.
    load.carryingWeight = 5;
    ASSERT_TRUE(load.pickUp(p));
    auto& brick = make("Brick");
    EXPECT_FALSE(brick.pickUp(p));
    EXPECT_FALSE(brick.pickable);
    EXPECT_TRUE(gameLineHas("needBackPack"));
    // Room alone does not lift the lock.
    load.carryingWeight = 0;
    EXPECT_FALSE(brick.pickUp(p));
    // 2.9 s is just short of the three seconds, and 0.3 s more passes them. The refused try in
    // between does not start the lock again, or the last pick-up would fail too.
    eng.runFor(2.9, 0.1);
    EXPECT_FALSE(brick.pickUp(p));
    eng.runFor(0.3, 0.1);
    EXPECT_TRUE(brick.pickUp(p));
    EXPECT_TRUE(p.holdsItem(brick));

    // Another fighter is refused silently and never locked.
    auto& npc = fighter("Npc");
    auto& heavy = make("Brick");
    // 6 is over the limit of 5 even for an empty bag, so the refusal needs no other load.
    heavy.carryingWeight = 6;
    const auto linesBefore = gameLines().size();
    EXPECT_FALSE(heavy.pickUp(npc));
    EXPECT_TRUE(heavy.pickable);
    EXPECT_EQ(gameLines().size(), linesBefore);
    // Loot for the player only.
    auto& loot = make("Feather");
    loot.isForPlayerOnly = true;
    EXPECT_FALSE(loot.pickUp(npc));
    EXPECT_TRUE(loot.pickUp(p));
}

TEST_F(ItemTest, AUniqueUndroppableUnsellableItemIsNotTakenTwice) {
    auto& p = player();
    auto& first = make("Feather");
    auto& second = make("Feather");
    // The rule is tested with all three flags set on both items: cannot be dropped, cannot be
    // owned twice, cannot be sold.
    for (VorlikItem* i : {&first, &second}) {
        i->canBeDetached = false;
        i->cannotOwnDuplicate = true;
        i->canBeSold = false;
    }
    EXPECT_TRUE(first.pickUp(p));
    EXPECT_FALSE(second.pickUp(p));
    // A refused duplicate is logged as an error that names the item, and the list keeps the first
    // one alone.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Skip DUP UNDROPPABLE: Feather"));
    EXPECT_EQ(p.itemList.size(), 1u);
}

TEST_F(ItemTest, BaggedItemsHideAndDroppedOnesFallTwoUnitsAlongZWithTheImpulse) {
    auto& f = fighter("Fighter");
    f.transform().setPosition({10, 0, 10});
    auto& brick = make("Brick");
    brick.gameObject().setTag("weapon");
    // Called by hand after the tag is set, so that the item notes "weapon" as its tag; the drop
    // below has to bring it back.
    brick.awake();  // the tag it carries in the world
    // Starts as a child of the fighter, so the null parent below shows that bagging detaches it.
    brick.transform().setParent(&f.transform(), true);
    ASSERT_TRUE(brick.pickUp(f));
    EXPECT_EQ(brick.owner.get(), &f);
    EXPECT_EQ(eng.layers().layerToName(brick.gameObject().layer()), "hidden");
    EXPECT_EQ(brick.transform().parent(), nullptr);
    EXPECT_TRUE(brick.getComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_FALSE(brick.getComponent<engine::Collider>()->enabled());

    brick.canBeDetached = false;
    // The second argument is the force: without it an item that cannot be detached stays in the
    // bag, and with it the same call succeeds.
    brick.drop(true, false);
    EXPECT_TRUE(f.holdsItem(brick));  // not without force
    brick.drop(true, true);
    EXPECT_FALSE(f.holdsItem(brick));
    EXPECT_EQ(brick.owner.get(), &f);  // the last owner stays
    EXPECT_EQ(eng.layers().layerToName(brick.gameObject().layer()), "Default");
    EXPECT_EQ(brick.gameObject().tag(), "weapon");
    // The fighter stands at z = 10 and the item lands 2 further on, at 12, with x and y unchanged.
    EXPECT_EQ(brick.transform().position(), glm::vec3(10, 0, 12));
    auto* body = brick.getComponent<engine::Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(brick.getComponent<engine::Collider>()->enabled());
    // Read before the engine steps, so gravity has not yet changed what the impulse gave.
    const glm::vec3 v = body->velocity();
    EXPECT_NEAR(v.x, 2.8f, 1e-4f);
    EXPECT_NEAR(v.y, 4.8f, 1e-4f);
}

TEST_F(ItemTest, SizeComesFromTheManualSizeOrTheScaledMesh) {
    auto& brick = make("Brick");
    // The template has no mesh, so the lookup returns null and logs an error, and the size falls
    // back to zero.
    EXPECT_EQ(brick.getMesh(), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "NO MESH: Brick"));
    EXPECT_EQ(brick.getSize(), glm::vec3(0.0f));
    brick.gameObject().addComponent<engine::MeshFilter>().setSharedMesh(std::make_shared<engine::Mesh>());
    brick.transform().setLocalScale({2, 3, 4});
    // A new mesh has bounds of 1 on each axis, so the size equals the scale.
    EXPECT_EQ(brick.getSize(), glm::vec3(2, 3, 4));  // unit bounds scaled
    // A manual size goes before the mesh and is not scaled: the result is 1, 1, 9 despite the
    // scale of 2, 3, 4.
    brick.manualSize = {1, 1, 9};
    EXPECT_EQ(brick.getSize(), glm::vec3(1, 1, 9));
    EXPECT_EQ(brick.getMainRenderer(), nullptr);
    auto& child = eng.createObject("Look", &brick.transform());
    auto& look = child.addComponent<engine::MeshRenderer>();
    // Particles are renderers too, but they must not be taken for the look of the item.
    eng.createObject("Sparks", &brick.transform()).addComponent<engine::ParticleSystemRenderer>();
    EXPECT_EQ(brick.getMainRenderer(), &look);
}

TEST_F(ItemTest, ClaimingWithoutAHubOrWithASerialLeavesTheItemAlone) {
    auto& p = player();
    auto& owned = make("Brick");
    // An item that already has a serial is refused, even for the player.
    owned.sn = "alice,1,Brick";
    EXPECT_FALSE(owned.claimFromServer(p));
    auto& npcLoot = make("Brick");
    // No serial this time, but the one who claims is not the player.
    EXPECT_FALSE(npcLoot.claimFromServer(fighter("Npc")));
    // Takes weight out of the question, so the refusal that follows cannot come from a full bag.
    VorlikItem::ignoreCapacity = true;
    EXPECT_FALSE(npcLoot.claimFromServer(p));
    VorlikItem::ignoreCapacity = false;
    // Destruction may wait for a step, so the scene is searched only after one.
    eng.step(0.1);
    EXPECT_NE(eng.find("Brick"), nullptr);
}

TEST_F(ItemTest, DisplayNamesPricesAndAvailability) {
    l10n::Localization::shared().addEntries("EN", {{"Bat 2", "Bat 2"}, {"eliteTier", "Elite"}});
    l10n::Localization::shared().setLanguage("EN");
    struct Case { const char* object; int level; const char* shown; };
    // A trailing number is dropped from the shown name, while "Bat X" keeps its ending because X
    // is not a number. The level is added only above 1.
    for (const Case& c : {Case{"Bat 2", 1, "Bat"}, Case{"Bat 2", 3, "Bat (lvl 3)"}, Case{"Bat", 2, "Bat (lvl 2)"},
                          Case{"Bat X", 1, "Bat X"}}) {
        auto& bat = make(c.object);
        bat.setLevel(c.level);
        EXPECT_EQ(bat.getDisplayName(), c.shown) << c.object;
        // The template is still known as "Bat" whatever follows in the object's name.
        EXPECT_EQ(bat.resourceName, "Bat");
    }
    auto& arrow = make("Arrow");
    // Name tags go before VIP tokens, and those before money; each is set to zero in turn to
    // uncover the next.
    arrow.setNameTagsRequired(5);
    arrow.setVipTokensRequired(3);
    EXPECT_EQ(arrow.getPriceLabel(), "5 Tags");
    arrow.setNameTagsRequired(0);
    EXPECT_EQ(arrow.getPriceLabel(), "3 VIPs");
    arrow.setVipTokensRequired(0);
    arrow.setPrice(0);
    EXPECT_EQ(arrow.getPriceLabel(), "$0");
    // A text of blanks counts as not set and gives the fixed default end.
    arrow.availableInStoresEnd = "  ";
    EXPECT_EQ(arrow.getAvailableInStoresEnd(), 3299162989000);
    // The time is kept as text and read as a whole number; this one does not fit into 32 bits.
    arrow.availableInStoresStart = "1700000000000";
    EXPECT_EQ(arrow.getAvailableInStoresStart(), 1700000000000);
}

TEST_F(ItemTest, DescriptionFlattensTheFallbackInOrderUnlessAnEntryExists) {
    auto& brick = make("Brick");
    // Mixes real line breaks with a written backslash and n. Both kinds, along with the blanks
    // beside them, shrink to one space: "red \\n really" becomes "red really".
    brick.description = "Heavy \n and\nred \\n really \\nso";
    EXPECT_EQ(brick.getDescription(), "[FFCC33]Heavy and red really so[-]");
    brick.dontStripDescriptionLineBreaks = true;
    EXPECT_EQ(brick.getDescription(), "[FFCC33]Heavy \n and\nred \\n really \\nso[-]");
    brick.setTier(2);
    // The entry is looked up by the object's name plus "_desc" and replaces the item's own text;
    // the tier is put in front of it.
    l10n::Localization::shared().addEntries("EN", {{"Brick_desc", "A brick."}, {"eliteTier", "Elite"}});
    l10n::Localization::shared().setLanguage("EN");
    EXPECT_EQ(brick.getDescription(), "[2E2EFE](Elite: 2)[-] [FFCC33]A brick.[-]");
    brick.ltBlk = true;
    // The weight line comes first, then an empty line, then the same description as before.
    EXPECT_EQ(brick.getInfoText(), "[AFFF7A]Weight: 1   (ltBlked)[-]\n\n[2E2EFE](Elite: 2)[-] [FFCC33]A brick.[-]");
}

TEST_F(ItemTest, PurchaseChecksAndOwnedCounts) {
    auto& p = player();
    auto& hat = make("Hat");
    hat.cannotOwnDuplicate = true;
    // Names another item that must be owned first, so the order of the three checks follows what
    // the player holds.
    hat.preRequisiteForBuying = "Glove";
    EXPECT_EQ(hat.checkCanBuy(p, 1), "preRequisiteBeforeBuy");
    auto& glove = make("Glove");
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(glove.pickUp(p));
    // An empty result means the purchase may go ahead; otherwise the key of the message is
    // returned.
    EXPECT_EQ(hat.checkCanBuy(p, 1), std::nullopt);
    auto& ownHat = make("Hat");
    ASSERT_TRUE(ownHat.pickUp(p));
    EXPECT_EQ(hat.checkCanBuy(p, 1), "alreadyOwn");

    // A stack answers with its count, single items are tallied.
    auto& arrows = make<GroupedItem>("Arrow");
    ASSERT_TRUE(arrows.pickUp(p));
    // The question is put to a new, unowned arrow: what counts is the player's holding, here one
    // stack of 3, and not the item asked.
    EXPECT_EQ(make("Arrow").getOwnedCount(), 3);
    ASSERT_TRUE(make("Brick").pickUp(p));
    ASSERT_TRUE(make("Brick").pickUp(p));
    // Two separate bricks are carried and counted one by one; the brick that is asked does not
    // count itself.
    EXPECT_EQ(make("Brick").getOwnedCount(), 2);
    EXPECT_EQ(make("Feather").getOwnedText(), "");
    EXPECT_EQ(make("Brick").getOwnedText(), "you have 2");
}

TEST_F(ItemTest, StacksMergeByObjectNameIntoTheHeldStack) {
    struct Case { const char* what; int held; int picked; int heldAfter; bool heldGone; std::size_t listSize; };
    const Case cases[] = {
        {"3 onto 5 gives 8", 5, 3, 8, false, 1},
        {"0 with none held adds nothing", 0, 0, 0, false, 0},
        {"a negative stack that empties the held one removes both", 2, -3, 0, true, 0},
    };
    int n = 0;
    // In the rows, 5 + 3 = 8 stays as one stack, while 2 - 3 = -1 is no longer above zero, so the
    // held stack goes as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = fighter("Archer" + std::to_string(++n));
        GroupedItem* held = nullptr;
        if (c.held > 0) {
            held = &make<GroupedItem>("Arrow");
            held->setCount(c.held);
            // Level and price are made to differ between the two stacks, so the checks below can
            // tell which side each value came from.
            held->setLevel(4);
            ASSERT_TRUE(held->pickUp(f));
        }
        auto& picked = make<GroupedItem>("Arrow");
        picked.setCount(c.picked);
        picked.setPrice(9);
        // References, because the objects may be gone after the step; plain pointers could not be
        // asked safely then.
        engine::Ref<GroupedItem> pickedRef(&picked), heldRef(held);
        // Returns true even when nothing is added, so the result does not mean that a stack is now
        // held.
        EXPECT_TRUE(picked.pickUp(f));
        eng.step(0.01);
        EXPECT_EQ(pickedRef.get(), nullptr);  // the picked object melts away
        EXPECT_EQ(f.itemList.size(), c.listSize);
        if (held) {
            EXPECT_EQ(heldRef.get() == nullptr, c.heldGone);
            if (GroupedItem* h = heldRef.get()) {
                EXPECT_EQ(h->getCount(), c.heldAfter);
                // Merging takes the price from the picked stack but leaves the level of the held
                // one.
                EXPECT_EQ(h->getPrice(), 9);
                EXPECT_EQ(h->getLevel(), 4);
            }
        }
    }
    // A single item picked up twice is listed once; a stack used to its end leaves the list.
    auto& f = fighter("Single");
    auto& brick = make("Brick");
    ASSERT_TRUE(brick.pickUp(f));
    ASSERT_TRUE(brick.pickUp(f));
    EXPECT_EQ(f.itemList.size(), 1u);
    auto& last = make<GroupedItem>("Arrow");
    last.setCount(1);
    ASSERT_TRUE(last.pickUp(f));
    EXPECT_FLOAT_EQ(last.getCarryingWeight(), 0.5f);
    EXPECT_TRUE(last.useItem(&f));
    // The brick is the one entry left; the used-up stack has been taken out.
    EXPECT_EQ(f.itemList.size(), 1u);
    // No step has run since the last use, so the object can still be read: 0 * 0.5 = 0.
    EXPECT_FLOAT_EQ(last.getCarryingWeight(), 0.0f);
    // Without a user the count falls but the stack stays.
    auto& loose = make<GroupedItem>("Arrow");
    EXPECT_TRUE(loose.useItem(nullptr));
    EXPECT_EQ(loose.getCount(), 2);
    EXPECT_EQ(loose.getStatusText(), "2");
}

TEST(SelectedItemTest, CellsOrderInReadingOrderOfAFiveWideGrid) {
    using game::SelectedItem;
    // A key is row:column, and the index is row * 5 + column, so "3:2" gives 3 * 5 + 2 = 17.
    for (auto [key, index] : {std::pair{"0:0", 0}, {"0:4", 4}, {"1:0", 5}, {"3:2", 17}})
        EXPECT_EQ(SelectedItem::keyToIndex(key), index) << key;
    std::vector<SelectedItem> cells{{"1:0", nullptr}, {"0:4", nullptr}, {"0:1", nullptr}};
    // Sorting relies on the order of the cells themselves: indices 5, 4 and 1 become 1, 4 and 5.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells[0].key, "0:1");
    EXPECT_EQ(cells[1].key, "0:4");
    EXPECT_EQ(cells[2].key, "1:0");
    auto one = std::make_shared<game::InventoryItemData>();
    auto other = std::make_shared<game::InventoryItemData>();
    other->folderName = "Weapons";
    // Only the key is compared: different contents in the same cell still count as equal, while
    // 2:3 (13) comes before 3:0 (15).
    EXPECT_EQ(SelectedItem("2:3", one).CompareTo(SelectedItem("2:3", other)), 0);
    EXPECT_LT(SelectedItem("2:3", one).CompareTo(SelectedItem("3:0", one)), 0);
}

} // namespace
} // namespace itemtest
