// The computer's market against the stand-in game server on loopback: one player lists an item through the
// sale pick and the sale screen, another finds it in the market list and buys it; the prompts and gates.

#include "FeatureFixture.h"

#include "economy/AuctionBuyUI.h"
#include "economy/AuctionSellUI.h"
#include "economy/ComputerUI.h"
#include "inventory/InventoryUI_New.h"
#include "net/GameStart.h"
#include "social/PlayerInfoUI.h"
#include "testsupport/PhoneAnalytics.h"
#include "ui/ConfirmationUI.h"
#include "ui/EventSystem.h"
#include "ui/LabelListItem.h"
#include "ui/Screen.h"
#include "world/housing/RealEstateItem.h"

#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace {

using features_test::CallbackLog;
using game::AuctionBuyUI;
using game::NetworkCore;
using game::AuctionSellUI;
using game::ButtonListItem;
using game::ComputerUI;
using game::GenericListUI;
using game::VorlikItem;
namespace records = servers::game::records;

// Two players, alice and bob, are logged in over hubs of their own within one client, and use()
// decides which of them the screens act for. What a player carries on the client and what the
// server records for them are set up separately, so a test that trades must make both agree on the
// item's sn.
class ComputerMarket : public features_test::FeatureFixture {
protected:
    // The base fixture and the client run come first, then the item types and templates, and last
    // the players. The statics are set here because they keep their values from one test to the
    // next.
    void SetUp() override {
        FeatureFixture::SetUp();
        startClientRun();
        analytics.install();
        game::ZELUtil::inputable = true;
        game::registerItemTypes();
        // An empty list leaves the market open. One test below puts "0" or "1" in it to shut or
        // open the economy.
        game::GameStart::miscServerData.clear();
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        item("misc/Apple", "GroupedItem", {{"price", 10}});
        // The Bat's level 30 is far above the players' level 5, which the level check on buying
        // relies on.
        item("weapons/Bat", "Weapon", {{"price", 20}, {"level", 30}});
        ComputerUI::storeId = "mall";
        ComputerUI::isStaticStore = false;
        alice = &player("alice");
        bob = &player("bob");
        // Each test starts as alice and calls use(*bob) when the buyer's turn comes.
        use(*alice);
    }
    // The statics go back to their defaults first, then the fixture is taken down, and the client
    // run ends last.
    void TearDown() override {
        game::GameStart::miscServerData.clear();
        ComputerUI::storeId.clear();
        ComputerUI::isStaticStore = false;
        ComputerUI::listSortMode = 1;
        FeatureFixture::TearDown();
        endClientRun();
    }
    // The server's side of the trades: alice owns 5 apples under one sn and bob has 100 in "$".
    // The account is spelled "Alice" with a capital, so the name search can show that the server's
    // spelling comes back.
    void seed(servers::game::Store& s) override {
        records::giveItem(s, "alice", "alice,srv1,Apple", "Apple", 5);
        records::setMoney(s, "bob", "$", 100);
        records::addAccount(s, "Alice");
    }
    void item(const std::string& path, const std::string& type, nlohmann::json fields) {
        fields["manualSize"] = {1, 1, 1};
        // The template is named by what follows the slash, so "misc/Apple" becomes "Apple". A path
        // without a slash would be kept whole, because npos + 1 wraps to 0.
        engine.resources().registerTemplate(path, {{"name", path.substr(path.find('/') + 1)},
                                                   {"components", {{{"type", type}, {"fields", fields}},
                                                                   {{"type", "MeshRenderer"}}}}});
    }
    // Makes one more player in the same room. The hub must be logged in before it joins, and the
    // player component goes on the hub's own object, so that getNetworkCore can lead back from the
    // player to the hub.
    game::PlayerAttackComponent& player(const std::string& name) {
        NetworkCore& h = addHub(name, name);
        logIn(h, true);
        joinRoom(h, "BD_HomeBase", true);
        // These flags are static and so shared by both hubs. They are set after each login to
        // leave the client as connected.
        NetworkCore::isLoggedIn = true;
        NetworkCore::isConnecting = false;
        auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
        p.setLevel(5);
        return p;
    }
    // The local player of the client from now on.
    void use(game::PlayerAttackComponent& p) {
        // The cached player and the fixture's hub are switched together. If one were left behind,
        // the screens would act for one player while direct requests went out as the other.
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
        hub = p.getNetworkCore();
    }
    // Puts an item in the player's list on the client and tells the server nothing. A sale is
    // accepted only if the server has a record under the same sn, as with the seeded
    // "alice,srv1,Apple".
    VorlikItem& carry(game::PlayerAttackComponent& p, const std::string& name, const std::string& sn, int count = 1) {
        VorlikItem* made = game::instantiateItem(name);
        // This is an EXPECT because a fatal assertion needs a function that returns void, and this
        // one returns a reference.
        EXPECT_NE(made, nullptr);
        made->sn = sn;
        // The count applies to grouped items such as Apple; for a Bat it is ignored.
        if (auto* stack = dynamic_cast<game::GroupedItem*>(made)) stack->setCount(count);
        made->owner = engine::Ref<game::AttackComponent>(&p);
        p.itemList.emplace_back(made);
        return *made;
    }
    // Reads the message keys back from the log, in order. The log is not emptied between calls, so
    // callers compare the size before and after or look at the last entry.
    std::vector<std::string> shownMessages() {
        static constexpr std::string_view SHOWN = "displayNGuiText: ";
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.text.starts_with(SHOWN)) out.push_back(l.text.substr(SHOWN.size()));
        return out;
    }
    // The player reads the open message boxes away.
    void closeMessages() {
        for (auto* box : engine.findObjectsOfType<game::MessageBoxBase>()) box->close();
    }
    // Yes on the open confirmation, once it accepts a tap.
    bool confirm() {
        // The box ignores taps at first, so OK is pressed again in every round until no
        // confirmation is left or this one is being destroyed. The result is false if that never
        // happens.
        return pumpUntil([&] {
            auto boxes = engine.findObjectsOfType<game::ConfirmationUI>();
            if (boxes.empty()) return false;
            boxes[0]->clickedOK();
            return engine.findObjectsOfType<game::ConfirmationUI>().empty() || boxes[0]->gameObject().isDestroying();
        });
    }
    template <class T>
    T* live() {
        // A screen that was closed can still be found until the engine removes it, so those marked
        // as destroyed or being destroyed are passed over.
        for (T* t : engine.findObjectsOfType<T>())
            if (!t->gameObject().isDestroying() && !t->destroyed) return t;
        return nullptr;
    }
    GenericListUI* list(const std::string& name) {
        // Menus, the market and the prompts are all GenericListUI, so the object's name is what
        // tells them apart.
        for (GenericListUI* l : engine.findObjectsOfType<GenericListUI>())
            if (l->gameObject().name() == name && !l->destroyed && !l->gameObject().isDestroying()) return l;
        return nullptr;
    }
    static std::string text(const engine::Ref<game::ZELText>& t) { return t ? t->getText() : std::string(); }
    template <class T>
    static T* named(engine::GameObject& root, const std::string& name) {
        engine::Transform* t = nullptr;
        std::vector<engine::Transform*> stack{&root.transform()};
        while (!stack.empty() && !t) {
            engine::Transform* n = stack.back();
            stack.pop_back();
            if (n->gameObject().name() == name && n->gameObject().getComponent<T>()) t = n;
            for (engine::Transform* c : n->children()) stack.push_back(c);
        }
        return t ? t->gameObject().getComponent<T>() : nullptr;
    }
    // The sale screen for `it`, filled in, opened through the computer's sale pick.
    AuctionSellUI& openSale(VorlikItem& it, const std::string& price, const std::string& count, int currency) {
        // Takes the player's route: the computer opens the inventory with a replaced selection
        // handler, and calling that handler stands for tapping the item.
        ComputerUI::onSellClicked();
        auto* inventory = live<game::InventoryUI_New>();
        EXPECT_NE(inventory, nullptr);
        EXPECT_TRUE(inventory->onOverridedSelectItem);
        inventory->onOverridedSelectItem(it);
        AuctionSellUI* sale = nullptr;
        // The sale screen can exist before its fields do, so the wait also asks for priceInput,
        // which is written to next.
        EXPECT_TRUE(pumpUntil([&] { return (sale = live<AuctionSellUI>()) && sale->priceInput; }));
        sale->priceInput->setText(price);
        sale->countInput->setText(count);
        // The number is a position in the currency list: 1 is Lunch Money and 0 means that none is
        // chosen.
        sale->currencyList->setValue(currency);
        return *sale;
    }
    // Opens the market as the current player and returns once the list has both its "For Sale: "
    // title and its input, so the caller can read the rows at once.
    GenericListUI& openMarket() {
        ComputerUI::onBuyClicked();
        GenericListUI* market = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            market = list(ComputerUI::MARKET_LIST_TEMPLATE);
            return market && market->isInputable() && text(market->titleLabel).starts_with("For Sale: ");
        }));
        return *market;
    }

    testsupport::PhoneAnalytics analytics;
    game::PlayerAttackComponent* alice = nullptr;
    game::PlayerAttackComponent* bob = nullptr;
};

// Follows one listing from end to end. Alice offers 3 of her 5 apples for 10 Lunch Money, and bob
// finds the listing and buys it. The server's records are checked after each half.
TEST_F(ComputerMarket, OnePlayerListsAnItemAndAnotherBuysIt) {
    VorlikItem& apples = carry(*alice, "Apple", "alice,srv1,Apple", 5);
    AuctionSellUI& sale = openSale(apples, "10", "3", 1);
    // The label is updated by the screen as it runs, hence the wait. A price of 10 with a tenth on
    // top gives 11.
    ASSERT_TRUE(pumpUntil([&] { return text(engine::Ref<game::ZELText>(dynamic_cast<game::ZELText*>(sale.taxLabel.get()))) == "11 Lunch Money"; }));
    sale.onSellClicked();
    ASSERT_TRUE(confirm());
    auto sent = waitReceived(NetworkCore::ACTION_SELL_TO_AUCTION);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].getText("itemId"), "alice,srv1,Apple");
    EXPECT_EQ(*sent[0].getText("currency"), "Lunch Money");
    EXPECT_EQ(sent[0].getInt("price"), 10);
    EXPECT_EQ(sent[0].getInt("priceAfterTax"), 11);
    EXPECT_EQ(sent[0].getInt("count"), 3);
    // The sale screen closes by itself once the listing is accepted.
    ASSERT_TRUE(pumpUntil([&] { return live<AuctionSellUI>() == nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return analytics.has("AuctionSellUI_Posted"); }));
    // The server takes the 3 apples out of the seller's stock when they are listed, not when they
    // are sold, which leaves 5 - 3 = 2.
    EXPECT_EQ(records::itemCount(server->store(), "alice", "alice,srv1,Apple"), 2);

    use(*bob);
    // This is the money the client believes bob has and checks before buying. The server goes by
    // its own record, which was seeded with the same 100.
    bob->setLunchMoney(100);
    GenericListUI& market = openMarket();
    EXPECT_EQ(text(market.titleLabel), "For Sale: Latest Items");
    ASSERT_EQ(market.rows().size(), 1u);
    auto* row = dynamic_cast<ButtonListItem*>(market.rows()[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(text(row->mainLabel).find("3 Apple"), std::string::npos) << text(row->mainLabel);
    // The price of 10 covers the whole listing of 3 apples and is not a price per piece.
    EXPECT_NE(text(row->mainLabel).find("10 Lunch Money"), std::string::npos) << text(row->mainLabel);
    EXPECT_EQ(text(row->countLabel), "x3");
    row->onClick();
    AuctionBuyUI* buy = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (buy = live<AuctionBuyUI>()) && buy->itemLabel; }));
    EXPECT_EQ(buy->seller, "alice");
    EXPECT_FALSE(buy->countInput->gameObject().activeSelf());  // a listing is bought whole
    EXPECT_TRUE(analytics.has("BrowseItem"));
    // The screen takes no taps right after it opens, so the test waits for its input before
    // pressing anything.
    ASSERT_TRUE(pumpUntil([&] { return buy->isInputable(); }));
    // The seller's name opens the seller's profile.
    buy->onInfoClicked();
    auto* profile = live<game::PlayerInfoUI>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->playerName, "alice");
    profile->closeAndReOpenPreviousUI();
    // Closing the profile must bring the player back to the same listing with input on, or the
    // purchase could not go on.
    ASSERT_TRUE(pumpUntil([&] { return !live<game::PlayerInfoUI>() && buy->isInputable(); }));
    buy->onBuyClicked();
    ASSERT_TRUE(confirm());
    auto bought = waitReceived(NetworkCore::ACTION_BUY_FROM_AUCTION);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(*bought[0].getText("itemId"), "alice,srv1,Apple");
    // The listing screen and the list it came from both close.
    ASSERT_TRUE(pumpUntil([&] { return !live<AuctionBuyUI>() && !list(ComputerUI::MARKET_LIST_TEMPLATE); }));
    EXPECT_TRUE(analytics.has("BuyItem_Market"));
    // Bob pays the listing's price once, 100 - 10 = 90. Alice's record ends at 9, which is neither
    // the full price nor the 11 sent as priceAfterTax.
    EXPECT_EQ(records::money(server->store(), "bob", "$"), 90);
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 9);
    EXPECT_EQ(records::itemCount(server->store(), "bob", "alice,srv1,Apple"), 3);
}

// A store row in a home opens a fixed store for the dealer it names. The list then appears under
// the plain "GenericListUI" name instead of the market's template.
TEST_F(ComputerMarket, AHomesStoreRowOpensThatDealersFixedList) {
    // The count is taken before the store opens, so that the wait below is for this one's request
    // and not an earlier one.
    const std::size_t before = received(NetworkCore::ACTION_GET_AUCTION_ITEMS).size();
    game::RealEstateItem::openStaticStore("furnitureStore");
    EXPECT_TRUE(ComputerUI::isStaticStore);
    GenericListUI* store = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        store = list("GenericListUI");
        return store && store->isInputable() && text(store->titleLabel).starts_with("For Sale: ");
    }));
    EXPECT_EQ(list(ComputerUI::MARKET_LIST_TEMPLATE), nullptr);
    auto sent = waitReceived(NetworkCore::ACTION_GET_AUCTION_ITEMS, before + 1);
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(*sent.back().getText("storeId"), "furnitureStore");
}

// The buyer's screen shows a listing that the server no longer has. The purchase must fail with a
// message, cost nothing, and leave the screen usable.
TEST_F(ComputerMarket, AWithdrawnListingSaysGoneAndTheScreenStays) {
    VorlikItem& apples = carry(*alice, "Apple", "alice,srv1,Apple", 5);
    CallbackLog posted;
    // The listing goes straight through alice's hub because the sale screens are not the subject
    // here. It offers 2 apples for 10, with 11 after tax.
    hub->sellToAuction(nullptr, &apples, "Lunch Money", 10, 11, 2, posted.callback());
    ASSERT_TRUE(pumpUntil([&] { return !posted.calls.empty(); }));
    use(*bob);
    bob->setLunchMoney(100);
    GenericListUI& market = openMarket();
    ASSERT_EQ(market.rows().size(), 1u);
    static_cast<ButtonListItem*>(market.rows()[0])->onClick();
    AuctionBuyUI* buy = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (buy = live<AuctionBuyUI>()) && buy->isInputable(); }));
    // The row is erased after the buy screen is ready and before the tap, so the client still
    // holds a listing that is out of date.
    server->store().erase("auction.mall", "alice,srv1,Apple");  // the seller took it back
    buy->onBuyClicked();
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty() && shownMessages().back() == "auctionItemGone"; }));
    closeMessages();
    // Input comes back after the message is read away, and the next check compares pointers to
    // show that the screen was not closed and opened again.
    EXPECT_TRUE(pumpUntil([&] { return buy->isInputable(); }));
    EXPECT_EQ(live<AuctionBuyUI>(), buy);
    EXPECT_FALSE(analytics.has("BuyItem_Market"));
    EXPECT_EQ(records::money(server->store(), "bob", "$"), 100);
}

// A computer that belongs to no building still trades. Seller and buyer share the static storeId,
// so the listing is posted to and read from the same place.
TEST_F(ComputerMarket, TheHomeBasesComputerListsOnTheMarketOfAPlaceWithoutABuilding) {
    ComputerUI::storeId.clear();   // no building set it
    VorlikItem& apples = carry(*alice, "Apple", "alice,srv1,Apple", 5);
    CallbackLog posted;
    hub->sellToAuction(nullptr, &apples, "Lunch Money", 10, 11, 2, posted.callback());
    ASSERT_TRUE(pumpUntil([&] { return !posted.calls.empty(); }));
    ASSERT_TRUE(posted.calls[0].answer);
    EXPECT_EQ(posted.calls[0].answer->getBool("status"), true);
    EXPECT_EQ(*waitReceived(NetworkCore::ACTION_SELL_TO_AUCTION).back().getText("storeId"), "");
    use(*bob);
    GenericListUI& market = openMarket();
    ASSERT_EQ(market.rows().size(), 1u);
    EXPECT_NE(text(dynamic_cast<ButtonListItem*>(market.rows()[0])->mainLabel).find("2 Apple"), std::string::npos);
}

// Changing the order starts over at page 0 and keeps the search text. The button names the order a
// tap would switch to, so it reads "Sort Price" while the newest items are shown.
TEST_F(ComputerMarket, SortAndSearchReloadTheFirstPage) {
    GenericListUI& market = openMarket();
    EXPECT_EQ(text(market.titleLabel), "For Sale: Latest Items");
    engine::GameObject* field = engine.find(ComputerUI::MARKET_SEARCH_FIELD);
    ASSERT_NE(field, nullptr);
    field->getComponent<ui::InputField>()->setText("app");
    auto actionText = [&] { return market.actionButton->gameObject().getComponentInChildren<ui::Text>(true)->text(); };
    EXPECT_EQ(actionText(), "Sort Price");
    struct Step {
        const char* button;
        const char* sortBy;
        const char* title;
    };
    // The two steps go to the lowest prices and back, so the static sort mode ends where it began.
    for (const Step& step : {Step{"Sort Date", "price", "For Sale: Lowest Prices"},
                             Step{"Sort Price", "date", "For Sale: Latest Items"}}) {
        SCOPED_TRACE(step.button);
        const std::size_t before = received(NetworkCore::ACTION_GET_AUCTION_ITEMS).size();
        market.onActionClicked();
        // Input goes off and the button's text changes right at the tap, before the answer
        // arrives. The title follows when the new page is in.
        EXPECT_FALSE(market.isInputable());
        EXPECT_EQ(actionText(), step.button);
        auto sent = waitReceived(NetworkCore::ACTION_GET_AUCTION_ITEMS, before + 1);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(*sent.back().getText("sortBy"), step.sortBy);
        EXPECT_EQ(sent.back().getInt("pageNumber"), 0);
        EXPECT_EQ(*sent.back().getText("searchString"), "app");
        ASSERT_TRUE(pumpUntil([&] { return market.isInputable(); }));
        EXPECT_EQ(text(market.titleLabel), step.title);
    }
}

// With the setting "0" none of the four entries may open anything, and with "1" all of them must.
// Running both values shows that it is the setting that stops them and not something lacking in
// the test's setup.
TEST_F(ComputerMarket, TheEconomySwitchShutsTheMarketCraftingAndSalePick) {
    // The crafting case gets one category to work with. The list is static and is emptied again at
    // the end of the test.
    game::ComputerUI::craftCategory = {"Weapons"};
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Case> cases = {
        {"market menu", [] { ComputerUI::onShopClicked(); }},
        {"market list", [] { ComputerUI::onBuyClicked(); }},
        {"sale pick", [] { ComputerUI::onSellClicked(); }},
        {"crafting", [&] { engine.createObject("Holder").addComponent<ComputerUI>().onCraftClicked(); }},
    };
    for (const char* setting : {"0", "1"}) {
        game::GameStart::miscServerData = {setting};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with " + setting);
            c.open();
            // An entry may lead to a list or to the inventory, so either one counts as opened.
            const bool opened = live<GenericListUI>() || live<game::InventoryUI_New>();
            EXPECT_EQ(opened, std::string(setting) == "1");
            // What a case opened is destroyed at once, or the next case would find it and look
            // open even with the setting at "0".
            for (GenericListUI* l : engine.findObjectsOfType<GenericListUI>()) engine.destroyImmediate(&l->gameObject());
            for (auto* i : engine.findObjectsOfType<game::InventoryUI_New>()) engine.destroyImmediate(&i->gameObject());
        }
    }
    game::ComputerUI::craftCategory.clear();
}

// Taps are sent at 0.5 and at 0.9 of game time, on either side of the 0.75 limit. The early one
// must be lost and not carried out later.
TEST_F(ComputerMarket, TheComputerIgnoresTapsForItsFirstThreeQuartersOfASecond) {
    // The game clock is held still so that waiting for the network does not use up the computer's
    // delay. Time then moves through the advance calls.
    gameClockStill = true;
    auto* computer = game::ZELUtil::findOrCreate<ComputerUI>();
    ASSERT_NE(computer, nullptr);
    EXPECT_FALSE(computer->isInputable());
    EXPECT_TRUE(analytics.has("ComputerUI") || pumpUntil([&] { return analytics.has("ComputerUI"); }));
    advance(0.5, 0.1);
    computer->onMessage("onShopClicked", {});
    engine.step(0);
    EXPECT_EQ(list("GenericListUI"), nullptr);
    // Together with the 0.5 above this makes 0.9, which is past the limit.
    advance(0.4, 0.1);
    ASSERT_TRUE(computer->isInputable());
    computer->onMessage("onShopClicked", {});
    GenericListUI* menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // The menu needs game time to build its rows, and with the clock held still the test has
        // to supply it inside the wait.
        advance(0.1, 0.1);
        return (menu = list("GenericListUI")) && menu->rows().size() == 2;
    }));
    EXPECT_EQ(text(menu->titleLabel), "Market Place");
    EXPECT_EQ(text(static_cast<ButtonListItem*>(menu->rows()[0])->mainLabel), "Buy");
    EXPECT_EQ(text(static_cast<ButtonListItem*>(menu->rows()[1])->mainLabel), "Sell");
}

// The sale screen checks price, currency and count itself, so a bad entry gets a message with
// neither a confirmation nor a request to the server.
TEST_F(ComputerMarket, TheSaleScreenRefusesWhatTheServerWouldNot) {
    VorlikItem& apples = carry(*alice, "Apple", "alice,srv1,Apple", 5);
    struct Case {
        const char* price;
        const char* count;
        int currency;
        const char* message;
    };
    // Each case breaks one rule and keeps the other values valid: a price of 0, no currency
    // chosen, a count of 0, and a count of 9 when alice carries 5.
    for (const Case& c : {Case{"0", "1", 1, "auctionSellTooLow"}, Case{"5", "1", 0, "pleaseSelectCurrency"},
                          Case{"5", "0", 2, "pleaseEnterCount"}, Case{"5", "9", 3, "youDontHaveThatManyToSell"}}) {
        SCOPED_TRACE(c.message);
        AuctionSellUI& sale = openSale(apples, c.price, c.count, c.currency);
        ASSERT_TRUE(pumpUntil([&] { return sale.isInputable(); }));
        // Messages of earlier cases remain in the log, so the wait is for the list to grow and the
        // last entry is the one compared.
        const std::size_t before = shownMessages().size();
        sale.onSellClicked();
        ASSERT_TRUE(pumpUntil([&] { return shownMessages().size() > before; }));
        EXPECT_EQ(shownMessages().back(), c.message);
        EXPECT_TRUE(engine.findObjectsOfType<game::ConfirmationUI>().empty());
        // The message and the sale screen are removed, so that openSale finds the new screen of
        // the next case and not this one.
        for (auto* m : engine.findObjectsOfType<game::MessageUI>()) engine.destroyImmediate(&m->gameObject());
        engine.destroyImmediate(&sale.gameObject());
    }
    // Checked once after the loop, this covers all four cases together.
    EXPECT_TRUE(received(NetworkCore::ACTION_SELL_TO_AUCTION).empty());
}

// The entries pass the screen's own checks and the player confirms, but the server refuses. The
// screen must stay open with its input back, and nothing may be reported as posted.
TEST_F(ComputerMarket, ARefusedListingKeepsTheSaleScreenOpenWithInput) {
    VorlikItem& bat = carry(*alice, "Bat", "alice,srv99,Bat");  // the server knows no such item of alice's
    AuctionSellUI& sale = openSale(bat, "50", "1", 3);
    ASSERT_TRUE(pumpUntil([&] { return sale.isInputable(); }));
    sale.onSellClicked();
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty() && shownMessages().back() == "somethingWrong"; }));
    closeMessages();
    EXPECT_TRUE(pumpUntil([&] { return sale.isInputable(); }));
    EXPECT_EQ(live<AuctionSellUI>(), &sale);
    EXPECT_FALSE(analytics.has("AuctionSellUI_Posted"));
}

// First two failing conditions meet in one purchase to show which is told, then a store offer
// shows that the kind of offer decides where the request goes.
TEST_F(ComputerMarket, ChecksRunInOrderAndAStoreOfferIsBoughtFromTheStore) {
    records::setStoreArticle(server->store(), "Apple", "$", 10);
    use(*bob);
    bob->setLunchMoney(0);
    // Too low in level and without money: only the level is told.
    VorlikItem& bat = carry(*alice, "Bat", "x,srv5,Bat");
    auto* first = game::ZELUtil::findOrCreate<AuctionBuyUI>();
    first->setItem(bat, "500", "Lunch Money", "today", "alice");
    ASSERT_TRUE(pumpUntil([&] { return first->isInputable() && first->itemLabel; }));
    first->onBuyClicked();
    ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }));
    // Comparing the whole list shows that the check stops at the level and says nothing about the
    // missing money.
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"levelRequiredForPurchase"});
    engine.destroyImmediate(&first->gameObject());
    // The first screen and its message are cleared away before the second offer opens, so they
    // can't be taken for it.
    for (auto* m : engine.findObjectsOfType<game::MessageUI>()) engine.destroyImmediate(&m->gameObject());

    // A store offer whose date text reads like a listing's still goes to the store.
    bob->setLunchMoney(100);
    // A store offer has no owner's sn to name. The purchase goes by the article's name, and so the
    // request carries "Apple" as its itemId.
    VorlikItem& apple = carry(*alice, "Apple", "", 1);
    auto* offer = game::ZELUtil::findOrCreate<AuctionBuyUI>();
    offer->setItem(apple, "10", "Lunch Money", "2026-12-30", AuctionBuyUI::STORE_SELLER,
                   AuctionBuyUI::OfferKind::StoreOffer);
    ASSERT_TRUE(pumpUntil([&] { return offer->isInputable() && offer->itemLabel; }));
    offer->onBuyClicked();
    ASSERT_TRUE(confirm());
    auto sent = waitReceived(NetworkCore::ACTION_BUY_FROM_STORE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].getText("itemId"), "Apple");
    // The offer kind passed to setItem decides the route, so no market request may have been sent,
    // whatever the date text looks like.
    EXPECT_TRUE(received(NetworkCore::ACTION_BUY_FROM_AUCTION).empty());
    ASSERT_TRUE(pumpUntil([&] { return live<AuctionBuyUI>() == nullptr; }));
    EXPECT_TRUE(analytics.has("BuyItem_Store"));
}

// The two counters and the list of names run on through all three cases, so the expected values
// are totals. A blank name closes the prompt without a request, an unknown one keeps it open, and
// a known one closes it.
TEST_F(ComputerMarket, TheFindPlayerPromptHandsOnTheServersSpelling) {
    std::vector<std::string> found;
    int notFound = 0;
    auto open = [&] {
        ComputerUI::showFindPlayerUI([&](const std::string& name) { found.push_back(name); }, [&] { ++notFound; });
        GenericListUI* prompt = nullptr;
        // The prompt is ready once it has two rows; the second holds the input field that the next
        // helper writes to.
        EXPECT_TRUE(pumpUntil([&] { return (prompt = list("GenericListUI")) && prompt->rows().size() == 2; }));
        return prompt;
    };
    auto type = [](GenericListUI* prompt, const std::string& text) {
        static_cast<game::InputAndPreviewListItem*>(prompt->rows()[1])->input->setText(text);
    };
    struct Case {
        const char* typed;
        bool closes;
        std::vector<std::string> found;
        int notFound;
        std::size_t sent;
    };
    // Reading the totals: blank sends nothing, "nobody" makes 1 request and 1 miss, and "  alice "
    // makes the second request and adds "Alice" while the misses stay at 1.
    for (const Case& c : {Case{"   ", true, {}, 0, 0}, Case{"nobody", false, {}, 1, 1}, Case{"  alice ", true, {"Alice"}, 1, 2}}) {
        SCOPED_TRACE(c.typed);
        GenericListUI* prompt = open();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(text(prompt->titleLabel), game::MessageUI::translate("findPlayerLabel"));
        type(prompt, c.typed);
        ASSERT_TRUE(pumpUntil([&] { return prompt->isInputable(); }));
        prompt->onActionClicked();
        // A closing prompt may be destroyed while the test waits, so from here on it is looked at
        // through a handle that can tell.
        const engine::Ref<GenericListUI> ref(prompt);
        ASSERT_TRUE(pumpUntil([&] {
            return received(NetworkCore::ACTION_CHECK_USER_NAME_CASE_INSENSITIVE).size() == c.sent &&
                   (c.closes ? (!ref || ref->destroyed || ref->gameObject().isDestroying())
                             : (notFound == c.notFound && ref->isInputable()));
        }));
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(notFound, c.notFound);
        // A prompt that stays open has to be removed by hand, or the next case would find it in
        // place of its own.
        if (!c.closes) engine.destroyImmediate(&prompt->gameObject());
        engine.step(0);
    }
    auto sent = received(NetworkCore::ACTION_CHECK_USER_NAME_CASE_INSENSITIVE);
    // The client cuts the spaces off before it asks. What it then hands on is the server's "Alice"
    // and not the typed "alice".
    EXPECT_EQ(*sent.back().getText("name"), "alice");
}

} // namespace

namespace {

// The stand-in server's side of the market: its pages, its currencies and what it keeps.
class AuctionServer : public ComputerMarket {
protected:
    // Writes a listing straight into the server's store, past the checks a real sale goes through.
    // For bob's Apple at 100 posted at 1000 the row reads "bob|Apple|$|100|1|100|1000". It hides
    // the inherited list(name) in this class, while openMarket in the base still uses that one.
    void list(const std::string& sn, const std::string& seller, const std::string& name, int price, long posted) {
        const std::string row = seller + "|" + name + "|$|" + std::to_string(price) + "|1|" + std::to_string(price) +
                                "|" + std::to_string(posted);
        server->store().put("auction.mall", sn, gs::Bytes(row.begin(), row.end()));
    }
    // Asks for one page through the current hub and waits for the answer. Sort 1 puts the newest
    // first and sort 2 the cheapest, and pages count from 0. Without an answer the result is an
    // empty object, so the checks fail instead of crashing.
    gs::Object page(const std::string& search, int sort, int number) {
        CallbackLog got;
        hub->getAuctionItems("auction", search, sort, number, got.callback());
        EXPECT_TRUE(pumpUntil([&] { return !got.calls.empty(); }));
        return got.calls.empty() ? gs::Object() : *got.calls[0].answer;
    }
    // A missing key gives an empty list, so size checks can be made without testing for null
    // first.
    std::vector<std::string> texts(const gs::Object& o, const std::string& key) {
        const auto* v = o.getTextArray(key);
        return v ? *v : std::vector<std::string>{};
    }
    // Offers one piece for 10 and turns the answer into a word to compare: "ok", or the server's
    // error text. An answer without a status counts as refused.
    std::string post(VorlikItem& it, const std::string& currency) {
        CallbackLog got;
        hub->sellToAuction(nullptr, &it, currency, 10, 11, 1, got.callback());
        EXPECT_TRUE(pumpUntil([&] { return !got.calls.empty(); }));
        const gs::Object& answer = *got.calls[0].answer;
        return answer.getBool("status").value_or(false) ? "ok" : *answer.getText("err");
    }
};

// The 12 rows have prices falling from 100 to 89 and posting times rising from 1000 to 1011. The
// last one, a Bat, is therefore both the newest and the cheapest, and it is alone in its name.
TEST_F(AuctionServer, PagesSortAndSearchTheListingsInParallelArrays) {
    for (int i = 0; i < 12; ++i)
        list("bob,srv" + std::to_string(i) + ",Apple", "bob", i == 11 ? "Bat" : "Apple", 100 - i, 1000 + i);
    const gs::Object newest = page("", 1, 0);
    // A page holds 10 entries, and every array must have the same length, because an entry is put
    // together from one position in all of them.
    EXPECT_EQ(texts(newest, "types").size(), 10u);
    for (const char* key : {"names", "datas", "prices", "currencies", "dates", "sellers", "itemIds"})
        EXPECT_EQ(texts(newest, key).size(), 10u) << key;
    EXPECT_EQ(texts(newest, "itemIds")[0], "bob,srv11,Apple");
    EXPECT_EQ(texts(newest, "currencies")[0], "Lunch Money");
    game::ItemSerializer record;
    ASSERT_TRUE(record.fromJson(texts(newest, "datas")[0]));
    // Each data text is an item record of its own, with the fields of its single item under the
    // prefix "saveItemList0".
    EXPECT_EQ(record.getString("saveItemList0sn"), "bob,srv11,Apple");
    // The second page holds what is left, 12 - 10 = 2.
    EXPECT_EQ(texts(page("", 1, 1), "types").size(), 2u);
    EXPECT_EQ(texts(page("", 2, 0), "prices")[0], "89");
    // The search ignores case: "BA" finds the Bat and leaves out the eleven apples.
    EXPECT_EQ(texts(page("BA", 1, 0), "names"), std::vector<std::string>{"Bat"});
}

// A sale names its currency by the text the screen shows. An unknown text is refused, and so is a
// listing beyond the number one seller may have.
TEST_F(AuctionServer, ListingsTakeTheScreensCurrencyTextsAndStopAtTheSellersBound) {
    records::giveItem(server->store(), "alice", "alice,srv2,Apple", "Apple", 1);
    records::giveItem(server->store(), "alice", "alice,srv3,Apple", "Apple", 1);
    VorlikItem& a = carry(*alice, "Apple", "alice,srv2,Apple");
    VorlikItem& b = carry(*alice, "Apple", "alice,srv3,Apple");
    // The refusal must not use up the item, since the same one is offered again on the next line
    // with a valid currency.
    EXPECT_EQ(post(a, "Dollars"), "badCurrency");
    EXPECT_EQ(post(a, "VIP Token"), "ok");
    EXPECT_EQ(texts(page("", 1, 0), "currencies"), std::vector<std::string>{"VIP Token"});
    // These 49 rows and the one just posted make 50 listings for alice, and the next one is
    // refused.
    for (int i = 0; i < 49; ++i) list("alice,srvx" + std::to_string(i) + ",Apple", "alice", "Apple", 5, i);
    EXPECT_EQ(post(b, "Name Tag"), "tooManyListings");
    // The refused item stays in the seller's stock on the server.
    EXPECT_EQ(records::itemCount(server->store(), "alice", "alice,srv3,Apple"), 1);
}

// The price after tax is cut down to a whole number, not rounded: 9 gives 9.9 and so 9, and 1
// gives 1.1 and so 1. Text that is no number counts as 0.
TEST_F(AuctionServer, TheTaxIsATenthMoreInSinglePrecision) {
    VorlikItem& apples = carry(*alice, "Apple", "alice,srv1,Apple", 5);
    AuctionSellUI& sale = openSale(apples, "", "1", 1);
    ASSERT_TRUE(pumpUntil([&] { return sale.isInputable(); }));
    for (auto [typed, after] : std::vector<std::pair<std::string, int>>{{"10", 11}, {"9", 9}, {"1", 1}, {"0", 0}, {"x", 0}}) {
        sale.priceInput->setText(typed);
        EXPECT_EQ(sale.getPriceAfterTax(), after) << typed;
    }
}

} // namespace

namespace {

// The market answer is a set of parallel arrays, and an entry becomes a row only if it is complete
// and names an item. Of the four entries here the first names a screen and the last has no price,
// which leaves two.
TEST_F(ComputerMarket, MarketRowsComeOnlyFromItemTemplatesAndWholeEntries) {
    gs::Object page;
    // Builds the smallest item record the list can read: one item with an sn and a count.
    auto record = [](int count) { return "{\"saveItemList0sn\":\"s\",\"saveItemList0count\":" + std::to_string(count) + "}"; };
    page.putTextArray("types", {"a", "a", "a", "a"})
        .putTextArray("names", {"ComputerUI", "Apple", "Apple", "Apple"})
        .putTextArray("datas", {record(1), record(1), record(2), record(5)})
        .putTextArray("prices", {"1", "7", "8"})  // the fourth entry is cut short
        .putTextArray("currencies", {"Lunch Money", "Lunch Money", "Name Tag", "VIP Token"})
        .putTextArray("dates", {"d", "d", "d", "d"})
        .putTextArray("sellers", {"x", "y", "z", "w"});
    // The scripted page replaces the server's real answer, since its own listings would never hold
    // entries like these.
    server->script(NetworkCore::ACTION_GET_AUCTION_ITEMS, servers::game::Script{servers::game::Script::Mode::Answer, {page}, {}});
    GenericListUI& market = openMarket();
    ASSERT_EQ(market.rows().size(), 2u);
    auto label = [&](std::size_t i) { return text(static_cast<ButtonListItem*>(market.rows()[i])->mainLabel); };
    auto count = [&](std::size_t i) { return text(static_cast<ButtonListItem*>(market.rows()[i])->countLabel); };
    EXPECT_NE(label(0).find("Apple"), std::string::npos);
    // A single piece is shown without a number, both in the row's text and in its count label. The
    // entry of two shows "2 Apple" and "x2".
    EXPECT_EQ(label(0).find("1 Apple"), std::string::npos);
    EXPECT_EQ(count(0), "");
    EXPECT_NE(label(1).find("2 Apple"), std::string::npos);
    EXPECT_NE(label(1).find("8 Name Tag"), std::string::npos);
    EXPECT_EQ(count(1), "x2");
    // The name in the first entry must not have been used to create that screen either.
    EXPECT_EQ(live<ComputerUI>(), nullptr);
}

// In a fixed store the buyer chooses how many to take, unlike on the market, where a listing is
// bought whole. The price of 10 is then per piece.
TEST_F(ComputerMarket, AFixedStoreSellsTheTypedCountOfAStack) {
    records::setStoreArticle(server->store(), "Apple", "$", 10);
    ComputerUI::isStaticStore = true;
    use(*bob);
    bob->setLunchMoney(100);
    VorlikItem& apple = carry(*alice, "Apple", "", 1);
    auto* offer = game::ZELUtil::findOrCreate<AuctionBuyUI>();
    offer->setItem(apple, "10", "Lunch Money", AuctionBuyUI::STORE_DATE, AuctionBuyUI::STORE_SELLER,
                   AuctionBuyUI::OfferKind::StoreOffer);
    ASSERT_TRUE(pumpUntil([&] { return offer->isInputable() && offer->itemLabel; }));
    ASSERT_TRUE(offer->countInput->gameObject().activeSelf());
    // A store offer has no posting date to show, so the label is hidden.
    EXPECT_FALSE(offer->dateLabel->gameObject().activeSelf());
    // Spaces around the count are accepted. The frame that follows lets the screen work out the
    // cost again, 3 x 10 = 30.
    offer->countInput->setText(" 3 ");
    engine.step(0);
    EXPECT_EQ(offer->costLabel->text(), "30 Lunch Money");
    // rfind with position 0 can match only at the start, so this checks that the label begins with
    // the count.
    EXPECT_EQ(offer->itemLabel->text().rfind("3 ", 0), 0u) << offer->itemLabel->text();
    offer->onBuyClicked();
    ASSERT_TRUE(confirm());
    auto sent = waitReceived(NetworkCore::ACTION_BUY_FROM_STORE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].getInt("count"), 3);
    ASSERT_TRUE(pumpUntil([&] { return live<AuctionBuyUI>() == nullptr; }));
    // The server charges by the count too: 100 - 30 = 70.
    EXPECT_EQ(records::money(server->store(), "bob", "$"), 70);
}

} // namespace

namespace {

// Close and help obey the same delay as the shop button. Sent right after opening, both are
// ignored, and sent after 0.8 of game time, both work.
TEST_F(ComputerMarket, CloseAndHelpWaitForTheComputersInput) {
    gameClockStill = true;
    auto* computer = game::ZELUtil::findOrCreate<ComputerUI>();
    ASSERT_NE(computer, nullptr);
    // The last tap closes the computer and may destroy it, so its state is read through this
    // handle.
    const engine::Ref<ComputerUI> ref(computer);
    computer->onMessage("onCloseClicked", {});
    computer->onMessage("onHelpClicked", {});
    engine.step(0);
    // The early close was dropped: the computer is still there one frame later.
    EXPECT_TRUE(ref && !ref->destroyed);
    EXPECT_FALSE(analytics.has("onHelpClicked"));
    advance(0.8, 0.1);
    computer->onMessage("onHelpClicked", {});
    // The clock is held still, so the wait itself moves game time to let the help event be
    // reported.
    EXPECT_TRUE(pumpUntil([&] { advance(0.1, 0.1); return analytics.has("onHelpClicked"); }));
    computer->onMessage("onCloseClicked", {});
    engine.step(0);
    // Closing may have removed the object already or just marked it, and each of the three forms
    // counts as closed.
    EXPECT_TRUE(!ref || ref->destroyed || ref->gameObject().isDestroying());
}

} // namespace
