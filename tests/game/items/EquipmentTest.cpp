// Equipment: putting on by tier and equipment level (or ruin), the body part, wear, repair and upgrade.

#include "ItemFixture.h"

#include "actors/NetworkAttackComponent.h"

namespace itemtest {
namespace {

using game::EquipmentItem;

// Follows single pieces of equipment from pick-up through being put on or ruined, worn down,
// repaired, upgraded and copied. baggedHat and wornHat give the two starting states, one in the
// bag and one on the body. Both lift the capacity limit just for the pick-up and set it back,
// because the flag is static and would otherwise reach the steps that follow. Outcomes depend on
// condition, level and the kits held, so the tests set these once the piece has its place.
class EquipmentTest : public ItemTest {
protected:
    // A hat in the fighter's bag, not worn.
    EquipmentItem& baggedHat(game::AttackComponent& f, const std::string& name = "Hat") {
        // The qualified pickUp below leaves out the putting on, so a test can still set the hat's
        // level and tier before useItem judges them.
        auto& hat = make<EquipmentItem>(name);
        VorlikItem::ignoreCapacity = true;
        // A worn piece of the kind keeps the new one in the bag.
        EXPECT_TRUE(hat.UnGroupedItem::pickUp(f));
        VorlikItem::ignoreCapacity = false;
        return hat;
    }
    EquipmentItem& wornHat(game::AttackComponent& f, const std::string& name = "Hat") {
        auto& hat = make<EquipmentItem>(name);
        VorlikItem::ignoreCapacity = true;
        // This pickUp also puts the hat on, provided the fighter wears none yet; with one already
        // worn the check below would fail.
        EXPECT_TRUE(hat.pickUp(f));
        VorlikItem::ignoreCapacity = false;
        EXPECT_TRUE(hat.isEquipped());
        return hat;
    }
};

TEST_F(EquipmentTest, EquippingNeedsTierAndEquipmentLevelElseTheItemIsRuined) {
    struct Case { int level, tier, perTier, itemLevel, itemTier; bool worn; };
    // The equipment level is level + tier * levels per tier: 2 + 1 * 3 = 5 reaches item level 5,
    // while 2 + 1 * 2 = 4 does not. The last case has 9 against 1 and fails on the tier alone. A
    // perTier of 0 means nothing is configured.
    const Case cases[] = {
        {5, 0, 0, 5, 0, true},    // equal level is enough
        {4, 0, 0, 5, 0, false},   // below: ruined
        {2, 1, 0, 5, 1, true},    // tier 1 adds 3 levels when unset
        {2, 1, 2, 5, 1, false},   // ...or the configured 2
        {9, 0, 0, 1, 1, false},   // a higher item tier ruins whatever the level
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        game::RemoteContent::config = c.perTier ? nlohmann::json{{"eqLvlPrTier", c.perTier}} : nlohmann::json::object();
        auto& f = fighter("F" + std::to_string(++n));
        f.setLevel(c.level);
        f.setTier(c.tier);
        auto& hat = baggedHat(f);
        hat.setLevel(c.itemLevel);
        hat.setTier(c.itemTier);
        EXPECT_EQ(hat.useItem(&f), c.worn);
        EXPECT_EQ(hat.isEquipped(), c.worn);
        EXPECT_EQ(hat.isBroken(), !c.worn);
        // Ruin costs value as well as condition: the price drops from 2500 to 100.
        EXPECT_EQ(hat.getPrice(), c.worn ? 2500 : 100);
        EXPECT_EQ(hat.getUseLabel(), c.worn ? "Unequip" : "Equip");
    }
    // A broken piece is not put on and not ruined further.
    auto& f = fighter("Broken");
    auto& glove = make<EquipmentItem>("Glove");
    glove.owner = &f;
    glove.setLife(0);
    // The refusal leaves the price at 400; it takes the direct call to ruin() to bring it down to
    // 40.
    EXPECT_FALSE(glove.useItem(&f));
    EXPECT_EQ(glove.getPrice(), 400);
    glove.ruin();
    EXPECT_EQ(glove.getPrice(), 40);
}

TEST_F(EquipmentTest, WornPiecesHangOnTheirOwnFightersBoneByLimbTag) {
    auto& other = fighter("Other");
    (void)other;  // a bone of the same name and tag under another fighter is never taken
    auto& f = fighter("Wearer");
    // Moved off the origin, so that a hat hung on Other's bone would show in its position.
    f.transform().setPosition({3, 0, 0});
    auto& hat = wornHat(f);
    engine::GameObject* bone = eng.find("Wearer/model/Bone_003");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(hat.transform().parent(), &bone->transform());
    EXPECT_EQ(hat.transform().position(), glm::vec3(3, 1.5f, 0));
    EXPECT_EQ(eng.layers().layerToName(hat.gameObject().layer()), "armor");
    EXPECT_FALSE(hat.getComponent<engine::Collider>()->enabled());
    ASSERT_EQ(f.equippedItems.size(), 1u);

    // A second hat stays in the bag; equipping it bags the first.
    auto& second = make<EquipmentItem>("Hat");
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(second.pickUp(f));
    VorlikItem::ignoreCapacity = false;
    EXPECT_FALSE(second.isEquipped());
    ASSERT_TRUE(second.useItem(&f));
    EXPECT_TRUE(second.isEquipped());
    EXPECT_FALSE(hat.isEquipped());
    // The layer follows the state: armor while worn, hidden in the bag.
    EXPECT_EQ(eng.layers().layerToName(hat.gameObject().layer()), "hidden");
    EXPECT_EQ(f.equippedItems.size(), 1u);

    // Without the body part: a warning and the piece stays in the bag.
    auto& bare = eng.createObject("Bare").addComponent<game::AttackComponent>();
    auto& lost = make<EquipmentItem>("Hat");
    VorlikItem::ignoreCapacity = true;
    EXPECT_TRUE(lost.pickUp(bare));
    VorlikItem::ignoreCapacity = false;
    EXPECT_FALSE(lost.isEquipped());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "with limb tag: playerLimb has no body part: Bone_003"));

    // Dropped while worn: it stays where it was worn and is worn no longer.
    const glm::vec3 worn = second.transform().position();
    second.drop(true, true);
    EXPECT_FALSE(second.isEquipped());
    EXPECT_EQ(second.transform().position(), worn + glm::vec3(0, 0, 2));
}

TEST_F(EquipmentTest, WearTable) {
    struct Case {
        const char* what;
        bool worn, fixable, unbreakable, remote;
        double life, amount;
        double after;
        bool stillWorn, inList;
        const char* gameKey;  // game message for the player, "" for none
    };
    // Life stops at a floor: 5 - 10 gives 0, or 1 for an unbreakable piece. What happens at 0
    // depends on whether the piece is worn, whether it can be repaired and whose character wears
    // it.
    const Case cases[] = {
        {"worn down but whole", true, true, false, false, 30, 10, 20, true, true, ""},
        {"never below 0; a reparable worn piece goes to the bag", true, true, false, false, 5, 10, 0, false, true, "placedInBag"},
        {"an unbreakable worn piece keeps 1 and stays on", true, true, true, false, 5, 10, 1, true, true, ""},
        {"a reparable piece in the bag just breaks", false, true, false, false, 5, 10, 0, false, true, ""},
        {"an unreparable worn piece is dropped", true, false, false, false, 5, 10, 0, false, false, "sellBroken"},
        {"on another player's character it is bagged", true, false, false, true, 5, 10, 0, false, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        util->hudTextHistory.clear();
        const std::string name = "W" + std::to_string(++n);
        // The cast gives both branches one type, so that the result can bind to the base
        // reference.
        game::AttackComponent& f = c.remote ? static_cast<game::AttackComponent&>(fighter<game::NetworkAttackComponent>(name))
                                            : player();
        auto& glove = make<itemtest::TestGlove>("Glove");
        glove.fixable = c.fixable;
        glove.unbreakable = c.unbreakable;
        VorlikItem::ignoreCapacity = true;
        // pickUp wears the glove, while the qualified call leaves it in the bag; this is what sets
        // up the worn column.
        ASSERT_TRUE(c.worn ? glove.pickUp(f) : glove.UnGroupedItem::pickUp(f));
        VorlikItem::ignoreCapacity = false;
        ASSERT_EQ(glove.isEquipped(), c.worn);
        glove.setLife(c.life);
        EXPECT_DOUBLE_EQ(glove.wear(c.amount), c.after);
        EXPECT_DOUBLE_EQ(glove.getLife(), c.after);
        EXPECT_EQ(glove.isEquipped(), c.stillWorn);
        EXPECT_EQ(f.holdsItem(glove), c.inList);
        if (*c.gameKey) {
            EXPECT_TRUE(gameLineHas(c.gameKey));
        } else {
            EXPECT_TRUE(gameLines().empty());
        }
        // The next local case calls player() again, so the old player, its root and the cached
        // pointer are cleared first.
        if (!c.remote) {
            eng.destroyImmediate(eng.find("Player"));
            eng.destroyImmediate(eng.find("CharacterRoot"));
            game::ZELUtil::clearPlayerCache();
        }
    }
    // Worn below its level, the piece loses its reparability and is ruined by the wear itself.
    auto& low = fighter("Low");
    auto& glove = make<itemtest::TestGlove>("Glove");
    glove.fixable = true;
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(glove.pickUp(low));
    VorlikItem::ignoreCapacity = false;
    // Raised after the glove is on, since at pick-up a level above the fighter's would have kept
    // it from being worn. The wear below then finds the mismatch.
    glove.setLevel(5);
    glove.wear(1);
    EXPECT_FALSE(glove.fixable);
    EXPECT_EQ(glove.getLife(), 0);
    EXPECT_EQ(glove.getPrice(), 40);
}

TEST_F(EquipmentTest, StatusCreationRepairAndUpgradeRefusals) {
    auto& f = fighter("Smith");
    auto& hat = wornHat(f);
    // The template leaves the condition empty: full after creation.
    EXPECT_DOUBLE_EQ(hat.getLife(), 100);
    hat.setLife(37.9);
    // Cut off, not rounded: 37.9 shows as 37.
    EXPECT_EQ(hat.getStatusText(), "37/100");
    // The hat is damaged, but the fighter holds no kit to repair it with.
    EXPECT_FALSE(hat.canRepair());
    EXPECT_FALSE(hat.repair());

    auto& kit = make<game::GroupedItem>("Repair Kit");
    kit.setCount(2);
    ASSERT_TRUE(kit.pickUp(f));
    EXPECT_TRUE(hat.canRepair());
    EXPECT_FALSE(hat.canUpgrade());
    EXPECT_TRUE(hat.repair());
    // One kit adds 30: 37.9 + 30 = 67.9. The next one, used at 80, would give 110 and stops at the
    // maximum of 100.
    EXPECT_DOUBLE_EQ(hat.getLife(), 67.9);
    EXPECT_EQ(kit.getCount(), 1);
    hat.setLife(80);
    EXPECT_TRUE(hat.repair());
    EXPECT_DOUBLE_EQ(hat.getLife(), 100);  // capped
    // A frame passes before the emptied stack is expected to be gone from the fighter.
    eng.step(0.01);
    EXPECT_EQ(f.getItemOfType<game::ItemFixer>(), nullptr);  // the last kit was used up

    // Upgrades: refused while damaged, held upgrade item used when whole.
    ASSERT_TRUE(make("Upgrade Kit").pickUp(f));
    EXPECT_TRUE(hat.canUpgrade());
    hat.setLife(50);
    EXPECT_FALSE(hat.upgrade());
    // The flag reads true even after a refusal. For armour this has an effect: it makes stored
    // values win over calculated ones.
    EXPECT_TRUE(hat.upgradedItem);
    EXPECT_EQ(shownMessage(), "fixBeforeUpgrade");
}

TEST_F(EquipmentTest, UpgradeTable) {
    struct Case { const char* what; double life; bool full; int ownerLevel; bool upgraded; const char* box; const char* text; };
    // The last two cases differ in the owner's level alone: 4 * 30 = 120 still leaves room to go
    // on, 3 * 30 = 90 does not.
    const Case cases[] = {
        {"damaged", 50, false, 1, false, "MessageUI", "fixBeforeUpgrade"},
        {"whole: the held upgrade item works on it", 100, false, 1, true, "", ""},
        {"fully upgraded below thirty per level: asks for the server upgrade", 100, true, 4, false, "ConfirmationUI",
         "itemHasReachedMaxUpgrade1"},
        {"fully upgraded at thirty per level", 100, true, 3, false, "MessageUI", "itemHasReachedMaxUpgrade"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = fighter("U" + std::to_string(++n));
        f.setLevel(c.ownerLevel);
        // The test needs TestHat's own full and upgrades. A cast to a reference throws if the
        // template made another class.
        auto& hat = dynamic_cast<TestHat&>(wornHat(f));
        ASSERT_TRUE(make("Upgrade Kit").pickUp(f));
        hat.setLife(c.life);
        hat.full = c.full;
        EXPECT_EQ(hat.upgrade(), c.upgraded);
        EXPECT_TRUE(hat.upgradedItem);
        EXPECT_EQ(hat.upgrades, c.upgraded ? 1 : 0);
        if (*c.box) EXPECT_EQ(shownMessage(c.box), c.text);
        // A box left open could be taken for the message of the next case.
        closeBoxes();
    }
    // An unreparable piece cannot be upgraded.
    auto& f = fighter("U9");
    auto& glove = make<itemtest::TestGlove>("Glove");
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(glove.pickUp(f));
    VorlikItem::ignoreCapacity = false;
    EXPECT_FALSE(glove.upgrade());
    EXPECT_EQ(shownMessage(), "sellUnfixable");
}

TEST_F(EquipmentTest, UnreparablePiecesRefuseRepairAndUpgrade) {
    auto& f = fighter("Smith");
    auto& glove = make<itemtest::TestGlove>("Glove");
    VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(glove.pickUp(f));
    VorlikItem::ignoreCapacity = false;
    EXPECT_FALSE(glove.repair());
    // Repair explains itself with another text than upgrade, which shows sellUnfixable for the
    // same kind of piece.
    EXPECT_EQ(shownMessage(), "sellBroken");
}

TEST_F(EquipmentTest, InventoryUseTakesOffAndPutsOnAndExplainsABrokenPiece) {
    auto& p = player();
    auto& hat = wornHat(p);
    EXPECT_TRUE(hat.onInventoryUse(p));
    EXPECT_FALSE(hat.isEquipped());
    EXPECT_TRUE(hat.onInventoryUse(p));
    EXPECT_TRUE(hat.isEquipped());
    // Bagged by hand first, so that the use below is an attempt to put the broken hat on and not
    // to take it off.
    ASSERT_TRUE(hat.placeInBag(true));
    hat.setLife(0);
    EXPECT_FALSE(hat.onInventoryUse(p));
    EXPECT_EQ(shownMessage(), "fixFirst");
}

TEST_F(EquipmentTest, AGivenCopyKeepsTheSerialAndIsWornInPlaceOfTheGiversPiece) {
    auto& p = player();
    auto& hat = wornHat(p);
    hat.sn = "paul,5,Hat";
    hat.setLife(70);
    // Giver and receiver are the same fighter here, so copy and original compete for one place:
    // the copy takes it and the hat goes to the bag.
    hat.giveCopyTo(p);
    EXPECT_FALSE(hat.isEquipped());
    ASSERT_EQ(p.equippedItems.size(), 1u);
    EquipmentItem* copy = p.equippedItems[0].get();
    EXPECT_NE(copy, &hat);
    EXPECT_EQ(copy->name(), "Hat");
    EXPECT_EQ(copy->sn, std::optional<std::string>("paul,5,Hat"));
    EXPECT_DOUBLE_EQ(copy->getLife(), 70);
    EXPECT_EQ(p.itemList.size(), 2u);
}

TEST_F(EquipmentTest, OtherPlayersAreDressedFromTheirRecordAtEachPosition) {
    auto& bob = fighter<game::NetworkAttackComponent>("bob", "Untagged", "enemyLimb");
    game::ItemSerializer record;
    record.reset();
    auto& source = make<EquipmentItem>("Glove");
    source.setLife(12);
    // Saved at 1 because Glove is the second name in the list below. Positions count the names, so
    // Arrow uses up 0 although it is dropped.
    source.saveToItemList(1, record);
    bob.loadEquipedItemsFromString("Arrow,Glove,Nothing,", record.toJson());
    ASSERT_EQ(bob.getEquippedItems().size(), 1u);
    EquipmentItem* glove = bob.getEquippedItems()[0].get();
    EXPECT_DOUBLE_EQ(glove->getLife(), 12);
    EXPECT_EQ(glove->transform().parent()->gameObject().name(), "Bone_L_002");
    EXPECT_TRUE(log.contains("template Arrow is no equipment; dropped"));
    // A malformed record changes nothing.
    bob.loadEquipedItemsFromString("Hat,", "{\"a\":");
    // The record breaks off in the middle, so the Hat named with it is not put on and the glove
    // remains alone.
    EXPECT_EQ(bob.getEquippedItems().size(), 1u);
    // An empty list only says the equipment arrived: what is worn stays on.
    bob.equipmentReceived = false;
    bob.loadEquipedItemsFromString("", "");
    EXPECT_TRUE(bob.equipmentReceived);
    EXPECT_EQ(bob.getEquippedItems().size(), 1u);
}

} // namespace
} // namespace itemtest
