// The quick sale on its template: the pick, the sale price as the count field changes, the checks before a
// sale in their order and the two confirmations; the dealer's action.

#include "StoreFixture.h"

#include "economy/QuickSellUI.h"
#include "inventory/InventoryUI_New.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/Interactor.h"

#include <l10n/Localization.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

#include <functional>

namespace {

using game::QuickSellUI;
using game::VorlikItem;

// Worn-out equipment that cannot be repaired any more.
class WornOutBat : public game::Weapon {
public:
    // The only behaviour changed from Weapon: OldBat has a price and keeps its default sale flags,
    // so its refusal in the pick test rests on this answer.
    bool isFixable() const override { return false; }
    static void describe(engine::Schema<WornOutBat>& s) { s.inherit<game::Weapon>(); }
};

// A stack the item itself refuses to sell.
class BoundStack : public game::GroupedItem {
public:
    // A returned text means refusal, and the sale shows that text as its message key.
    std::optional<std::string> checkCanSell() const override { return std::string("cannotSellWhileInHouse"); }
    static void describe(engine::Schema<BoundStack>& s) { s.inherit<game::GroupedItem>(); }
};

// Tests act on a real screen and read the result back as message keys, label texts and the objects
// still alive. Boxes, screens and inventories live on in the engine between steps, so the helpers
// skip those already being destroyed and the tests clear up after each row.
class QuickSell : public storetest::StoreTest {
protected:
    QuickSell() {
        game::registerItemType<WornOutBat>("WornOutBat");
        game::registerItemType<BoundStack>("BoundStack");
        addTemplate("weapons/OldBat", "WornOutBat", {{"price", 20}});
        addTemplate("misc/Cake", "GroupedItem", {{"price", 100}});
        addTemplate("misc/Crumb", "GroupedItem", {{"price", 1}});
        addTemplate("misc/Keepsake", "BoundStack", {{"price", 10}});
        // The price takes the place of the marked part, so the tests can compare the whole
        // sentence, such as "You get $85".
        l10n::Localization::shared().addEntries("EN", {{"quickSellAmountTxt", "You get __9888272__"}});
    }

    // An open screen is found again rather than built anew, so a test that needs a fresh one per
    // row must destroy the last one first. The reference dies with that object.
    QuickSellUI& openFor(VorlikItem& it) {
        auto* screen = game::ZELUtil::findOrCreate<QuickSellUI>();
        EXPECT_NE(screen, nullptr);
        screen->setItem(it);
        frames(2);
        return *screen;
    }
    static std::string info(QuickSellUI& s) { return s.sellingInfoText->text(); }
    // The keys of the box open now (a message or a question); empty when none.
    std::vector<std::string> shown() {
        // The box may only appear on the frame after the click, so frames run before the search.
        frames();
        for (auto* box : eng.findObjectsOfType<game::MessageUI>())
            if (!box->gameObject().isDestroying()) return box->messages;
        return {};
    }
    // Runs no frames of its own: call it after shown(), when the box is there.
    std::string title() {
        for (auto* box : eng.findObjectsOfType<game::MessageUI>())
            if (!box->gameObject().isDestroying())
                return box->gameObject().transform().find(game::MessageUI::TITLE_PATH)->gameObject().getComponent<ui::UILabel>()->text();
        return "";
    }
    void dismiss() {
        for (auto* box : eng.findObjectsOfType<game::MessageUI>()) {
            // A question is a MessageUI too, so it is picked out first and answered no, which
            // keeps the sale from going through.
            if (auto* question = dynamic_cast<game::ConfirmationUI*>(box)) question->clickedNo();
            else box->close();
        }
        // Gives the closed boxes time to go, so that the next shown() does not read them.
        eng.runFor(0.1, 0.02);
    }
    game::InventoryUI_New* inventory() {
        for (auto* inv : eng.findObjectsOfType<game::InventoryUI_New>())
            if (!inv->gameObject().isDestroying() && !inv->destroyed) return inv;
        return nullptr;
    }
};

// The price is 85% of the full total, cut to a whole number only after multiplying by the count:
// two Apples bring $17, not twice $8, and a Crumb at 1 gives 0.85, shown as $0.
TEST_F(QuickSell, SalePriceTextTakesTheFirstSetCurrencyTimesTheCount) {
    struct Row {
        const char* item;
        int count;
        const char* text;
    } rows[] = {
        {"Cake", 1, "$85"},      {"Cake", 2, "$170"},     {"Apple", 1, "$8"},      {"Apple", 2, "$17"},
        {"Crumb", 1, "$0"},      {"Badge", 1, "3 Tags"},  {"Badge", 3, "10 Tags"}, {"Gem", 1, "2 VIPs"},
        {"Gem", 2, "5 VIPs"},    {"Sticker", 1, "1 Tags"},
    };
    auto* screen = game::ZELUtil::findOrCreate<QuickSellUI>();
    ASSERT_NE(screen, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.item) + " x" + std::to_string(row.count));
        VorlikItem& it = give(row.item);
        // Set directly, with no item on the screen: the text depends on the item passed in and
        // this count alone.
        screen->count = row.count;
        EXPECT_EQ(screen->getSalePriceText(it), row.text);
    }
}

// Each accepted change updates count and the text together. The rows run on one screen, so each
// starts from what the row before left behind.
TEST_F(QuickSell, TheCountFieldKeepsAWholeNumberAboveOneAndTheTextFollows) {
    QuickSellUI& screen = openFor(give("Cake", 5));
    // One Cake at 100, less 15%: the count starts at 1 although the stack holds 5.
    EXPECT_EQ(info(screen), "You get $85");
    struct Row {
        const char* typed;
        const char* field;
        int count;
        const char* info;
    } rows[] = {
        {"2", "2", 2, "You get $170"}, {"", "", 1, "You get $85"},   {"7", "7", 7, "You get $595"},
        {"1", "1", 1, "You get $85"},  {"0", "1", 1, "You get $85"}, {"3", "3", 3, "You get $255"},
        {"-4", "1", 1, "You get $85"}, {"abc", "1", 1, "You get $85"}, {"2.5", "1", 1, "You get $85"},
    };
    // An emptied field stays empty, so a new number can be typed, while count falls back to 1.
    // Other bad input is rewritten to "1"; "2.5" is not cut to 2. The 7 is more than the stack of
    // 5 and still stands here, as stock is checked only on selling.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("typed \"") + row.typed + "\"");
        ASSERT_TRUE(input.type("CountInput", row.typed));
        EXPECT_EQ(screen.countInput->text(), row.field);
        EXPECT_EQ(screen.count, row.count);
        EXPECT_EQ(info(screen), row.info);
    }
}

TEST_F(QuickSell, ASingleItemSellsOneWithTheFieldOff) {
    QuickSellUI& screen = openFor(give("Bat"));
    EXPECT_EQ(screen.countInput->text(), "1");
    EXPECT_FALSE(screen.countInput->isInteractable());
    EXPECT_EQ(info(screen), "You get $85");
    // Passes whether the typing is turned away or merely has no effect on the field; the count
    // must be 1 either way.
    EXPECT_FALSE(input.type("CountInput", "4") && screen.countInput->text() == "4");
    EXPECT_EQ(screen.count, 1);
}

TEST_F(QuickSell, SellChecksRefuseInOrderAndAskNothing) {
    // Each of the first four rows also carries the faults checked later, so its message proves the
    // order. The first has a zero count, both flags against it and an item that refuses; the
    // fourth asks for 5 out of 1, yet the item's own refusal comes before the stock check.
    struct Row {
        const char* name;
        const char* item;
        int stack;
        const char* field;  // put in without the change handler
        std::function<void(VorlikItem&)> setUp;
        const char* message;
    } rows[] = {
        {"no count", "Keepsake", 1, "0", [](VorlikItem& i) { i.limitedEdition = true; i.canBeSold = false; },
         QuickSellUI::BAD_COUNT_TEXT},
        {"limited edition", "Keepsake", 1, "1", [](VorlikItem& i) { i.limitedEdition = true; i.canBeSold = false; },
         "limitedEditionCannotSell"},
        {"not for sale", "Keepsake", 1, "1", [](VorlikItem& i) { i.canBeSold = false; }, "itemCannotBeSold"},
        {"the item refuses", "Keepsake", 1, "5", [](VorlikItem&) {}, "cannotSellWhileInHouse"},
        {"too many", "Apple", 2, "3", [](VorlikItem&) {}, "youDontHaveThatManyToSell"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VorlikItem& it = give(row.item, row.stack);
        row.setUp(it);
        QuickSellUI& screen = openFor(it);
        // With the handler in place a "0" would be turned into "1" before the click and the count
        // check could not be reached. It also leaves screen.count behind, so the sale has to read
        // the field itself.
        screen.countInput->onValueChanged().clearCalls();
        screen.countInput->setText(row.field);
        screen.OnClickSell();
        EXPECT_EQ(shown(), std::vector<std::string>{row.message});
        // A refusal is a plain message; no question may stand beside it.
        EXPECT_TRUE(eng.findObjectsOfType<game::ConfirmationUI>().empty());
        dismiss();
        // The screen has lost its change handler, so the next row must get a new one.
        eng.destroyImmediate(&screen.gameObject());
    }
}

TEST_F(QuickSell, AnUpgradedItemIsConfirmedWithTheWarningOthersWithThePlainQuestion) {
    struct Row {
        bool upgraded;
        std::vector<std::string> keys;
        bool warningTitle;
    } rows[] = {
        {true, {"sellUpgradedItemWarning1", "sellUpgradedItemWarning2"}, true},
        {false, {QuickSellUI::CONFIRM_TEXT}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.upgraded ? "upgraded" : "plain");
        VorlikItem& it = give("Sword");
        // Both rows sell a Sword, so this flag alone decides which question is asked.
        it.upgradedItem = row.upgraded;
        QuickSellUI& screen = openFor(it);
        screen.OnClickSell();
        // The two warning keys come as messages of one box, which the count of confirmations below
        // bears out.
        EXPECT_EQ(shown(), row.keys);
        ASSERT_EQ(eng.findObjectsOfType<game::ConfirmationUI>().size(), 1u);
        // Only the upgraded case fixes the title; the plain question may have any other.
        EXPECT_EQ(title() == "Warning", row.warningTitle) << title();
        dismiss();
        // Answered no: nothing is sold and the screen still takes input.
        EXPECT_TRUE(screen.isInputable());
        eng.destroyImmediate(&screen.gameObject());
    }
}

// Sell() shows a hint and opens the inventory with a callback in place of its usual selection. The
// callback stays for another try after a refusal and is dropped once an item is accepted, when the
// sale screen takes over from the inventory.
TEST_F(QuickSell, ThePickRefusesWhatCannotBeSoldAndHandsOnThePlayersOwnItem) {
    player();
    QuickSellUI::Sell();
    EXPECT_EQ(shown(), std::vector<std::string>{"auctionSellTut"});
    game::InventoryUI_New* inv = inventory();
    ASSERT_NE(inv, nullptr);
    ASSERT_TRUE(inv->onOverridedSelectItem);
    // Read away, the message has the inventory list what the player holds now.
    const std::size_t listedBefore = inv->usedSlots.size();
    // Given after the inventory made its list, so the slot for this stack can only show up if the
    // list is made again.
    give("Cake", 3);
    eng.runFor(1.1, 0.05);
    // Clicked OK rather than closed through dismiss(), because reading the message is what sets
    // off the new listing.
    for (auto* box : eng.findObjectsOfType<game::MessageUI>()) box->clickedOK();
    eng.runFor(0.1, 0.02);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(inv->usedSlots.size(), listedBefore + 1);

    VorlikItem& worn = give("OldBat");
    VorlikItem& unlisted = give("Apple", 2);
    unlisted.isAuctionable = false;
    VorlikItem& kept = give("Vest");
    kept.canBeSold = false;
    // Each item is unfit for a different reason, yet the pick answers all of them with the same
    // key.
    for (VorlikItem* refused : {&worn, &unlisted, &kept}) {
        SCOPED_TRACE(refused->name());
        // Calls the callback directly, as choosing the item in the inventory would.
        inv->onOverridedSelectItem(*refused);
        EXPECT_EQ(shown(), std::vector<std::string>{"cannotSellItem"});
        dismiss();
        EXPECT_TRUE(inv->onOverridedSelectItem);  // still picking
        EXPECT_TRUE(eng.findObjectsOfType<QuickSellUI>().empty());
    }

    VorlikItem& cakes = give("Cake", 4);
    inv->onOverridedSelectItem(cakes);
    EXPECT_FALSE(inv->onOverridedSelectItem);
    // The inventory is closed by the pick but needs frames to be gone, and the sale screen to be
    // set up.
    frames(2);
    EXPECT_EQ(inventory(), nullptr);
    auto screens = eng.findObjectsOfType<QuickSellUI>();
    ASSERT_EQ(screens.size(), 1u);
    // Compared by address: the screen must hold the player's own stack, not a copy of it.
    EXPECT_EQ(screens[0]->item.get(), &cakes);
    EXPECT_EQ(info(*screens[0]), "You get $85");
}

// The action is chosen by its name: "Buy" on the same component opens neither inventory nor
// message.
TEST_F(QuickSell, TheDealersSellStartsThePickAndNothingElseDoes) {
    engine::GameObject& dealer = eng.createObject("Dealer");
    auto& sale = dealer.addComponent<game::QuickSellNPCInteraction>();
    auto& who = eng.createObject("Someone").addComponent<game::Interactor>();
    sale.beInteractedBy("Buy", who);
    frames();
    EXPECT_EQ(inventory(), nullptr);
    EXPECT_TRUE(shown().empty());
    // The dealer as the world has it: its menu's "Sell" reaches the same action.
    engine::GameObject* fromTemplate = game::ZELUtil::instantiate("Dealer");
    ASSERT_NE(fromTemplate, nullptr);
    // Called through the base type, as the template's dealer is reached without naming its sale
    // component.
    fromTemplate->getComponent<game::InteractiveObject>()->beInteractedBy("Sell", who);
    EXPECT_EQ(shown(), std::vector<std::string>{"auctionSellTut"});
    ASSERT_NE(inventory(), nullptr);
    EXPECT_TRUE(inventory()->onOverridedSelectItem);
}

} // namespace
