// The store's checks before a purchase or a sale, each refusing with its message and sending nothing, and
// the upgraded-item question.

#include "StoreFixture.h"

#include "core/RemoteContent.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"

#include <functional>

namespace {

using game::StoreUI;
using game::VorlikItem;
using storetest::StoreTest;

// Holds items placed on either side of the store's limits, so that a refusal can be pinned to one
// check. Googletest builds a new instance for each test, which adds the templates afresh.
class Purchase : public StoreTest {
protected:
    Purchase() {
        addTemplate("misc/VIP Token", "VipToken", {});
        addTemplate("misc/Name Tag", "NameTag", {});
        // Axe and Pike differ only in level, 13 against 14, and so stand on the two sides of the
        // limit for a level 10, tier 1 player.
        addTemplate("weapons/Axe", "Weapon", {{"level", 13}, {"price", 5}});
        addTemplate("weapons/Pike", "Weapon", {{"level", 14}, {"price", 5}});
        addTemplate("weapons/Lance", "Weapon", {{"tier", 2}, {"price", 5}});
        addTemplate("misc/Crown", "UnGroupedItem", {{"cannotOwnDuplicate", true}, {"price", 5}});
        // Costs 1 but weighs 50: with 10 in lunch money the price is covered and the weight is
        // what refuses it.
        addTemplate("misc/Heavy", "UnGroupedItem", {{"carryingWeight", 50}, {"price", 1}});
    }
    // The text of the box shown now: a message or a yes/no question; "" when none.
    std::string shown() {
        eng.step(0.02);
        // Questions are searched before plain messages, and only the first text of a box is
        // returned. A box without texts is passed over.
        for (auto* box : eng.findObjectsOfType<game::ConfirmationUI>())
            if (!box->messages.empty()) return box->messages.front();
        for (auto* box : eng.findObjectsOfType<game::MessageUI>())
            if (!box->messages.empty()) return box->messages.front();
        // No test here expects an empty text, so a box that failed to appear shows up as a
        // mismatch.
        return "";
    }
    // Closes every open box; a question is answered no.
    void dismiss() {
        for (auto* box : eng.findObjectsOfType<game::MessageUI>()) {
            // A question has to be answered rather than just closed; the cast picks it out among
            // the message boxes.
            if (auto* question = dynamic_cast<game::ConfirmationUI*>(box)) question->clickedNo();
            else box->close();
        }
        eng.runFor(0.1, 0.02);
    }
    // Null when the store lists no item of that name, which the table test asserts before it
    // selects anything.
    VorlikItem* offer(StoreUI& store, const std::string& name) {
        for (const auto& ref : store.itemList)
            if (ref && ref->name() == name) return ref.get();
        return nullptr;
    }
};

TEST_F(Purchase, GatesRefuseInOrderAndSendNothing) {
    // One refusal: setUp runs on a player already reset to level 10, tier 1 and no items, and
    // message is the exact text expected. The amounts fall just short: 14 tokens against 5 Gems at
    // 3, 29 in money against 3 Apples at 10, 7 tags against 2 Badges at 4.
    struct Row {
        const char* item;
        int quantity;
        std::function<void(game::PlayerAttackComponent&)> setUp;
        const char* message;
    } rows[] = {
        // level 10, tier 1, 3 levels a tier: equipment level 13
        {"Pike", 1, [](auto&) {}, "levelRequiredForPurchase"},
        {"Lance", 1, [](auto&) {}, "tierRequiredForItem"},
        {"Crown", 1, [this](auto&) { give("Crown"); }, "alreadyOwn"},
        {"Gem", 5, [this](auto&) { give("VIP Token", 14); }, "You don't have enough VIP Tokens!  Get more VIP Tokens?"},
        {"Gem", 5, [](auto&) {}, "You don't have enough VIP Tokens!  Get more VIP Tokens?"},
        {"Apple", 3, [](auto& p) { p.setLunchMoney(29); }, "askMomForSome"},
        // name tags win: money and VIP tokens play no part
        {"Badge", 2, [this](auto& p) { p.setLunchMoney(1000); give("VIP Token", 100); give("Name Tag", 7); },
         "tagsRequiredForPurchase"},
        {"Heavy", 1, [](auto& p) { p.setLunchMoney(10); }, "needBackPack"},
    };
    for (const Row& row : rows) {
        game::PlayerAttackComponent& p = player();
        p.setLevel(10);
        p.setTier(1);
        // Items are cleared for each row but money is not, so a row whose outcome depends on money
        // sets it itself.
        p.itemList.clear();
        row.setUp(p);
        StoreUI& store = open({"Pike", "Axe", "Lance", "Crown", "Gem", "Apple", "Badge", "Heavy"});
        VorlikItem* item = offer(store, row.item);
        ASSERT_NE(item, nullptr) << row.item;
        store.setQuantity(row.quantity);
        store.onItemSelect(item, true);
        EXPECT_EQ(shown(), row.message) << row.item;
        EXPECT_FALSE(p.onGotActionMessages) << row.item;  // no request went out
        dismiss();
        // Once the box is closed the store must take input again, or the player would be stuck
        // after a refusal.
        EXPECT_TRUE(store.isInputable()) << row.item;
        // The screen and its item set both go, so the next row opens a store of its own.
        eng.destroyImmediate(&store.gameObject());
        eng.destroyImmediate(eng.find("set"));
    }
}

TEST_F(Purchase, EquipmentLevelBoundaryPassesTheLevelGate) {
    game::PlayerAttackComponent& p = player();
    p.setLevel(10);
    p.setTier(1);
    // With no money the next gate is sure to refuse, and its message proves that level 13 was let
    // through at the limit.
    p.setLunchMoney(0);
    StoreUI& store = open({"Axe"});
    store.onItemSelect(offer(store, "Axe"), true);
    // Past the level gate, refused for money.
    EXPECT_EQ(shown(), "askMomForSome");
}

TEST_F(Purchase, SalesRefuseByTheItemsFlagsAndAnUpgradedItemAsksFirst) {
    StoreUI& store = open({"Bat"});
    store.sellMode = true;
    VorlikItem& limited = give("Bat");
    // The flag is set on the player's own item, not on the template, so only this one is affected.
    limited.limitedEdition = true;
    store.onItemSelect(&limited, true);
    EXPECT_EQ(shown(), "limitedEditionCannotSell");
    dismiss();

    VorlikItem& kept = give("Vest");
    kept.canBeSold = false;
    store.onItemSelect(&kept, true);
    EXPECT_EQ(shown(), "itemCannotBeSold");
    dismiss();

    VorlikItem& upgraded = give("Sword");
    upgraded.upgradedItem = true;
    store.onItemSelect(&upgraded, true);
    eng.step(0.02);
    // The box is read directly here because shown() gives only the first text, while this question
    // must carry both warnings in a single box.
    auto boxes = eng.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->messages, (std::vector<std::string>{"sellUpgradedItemWarning1", "sellUpgradedItemWarning2"}));
    // Answering no must leave nothing sent and the store usable.
    dismiss();
    EXPECT_FALSE(player().onGotActionMessages);
    EXPECT_TRUE(store.isInputable());
}

} // namespace
