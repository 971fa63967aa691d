// Dynamic stores, shop keepers and the quick sale against the stand-in game server on loopback: pages the
// server keeps per store, an offer bought through the listing screen at its own price, a page with a gap,
// and quick sales the server takes or refuses.

#include "FeatureFixture.h"

#include "economy/AuctionBuyUI.h"
#include "economy/ComputerUI.h"
#include "economy/DynamicStoreList.h"
#include "economy/QuickSellUI.h"
#include "economy/ShopKeeper.h"
#include "economy/StoreUI.h"
#include "inventory/InventoryUI_New.h"
#include "net/GameStart.h"
#include "testsupport/PhoneAnalytics.h"
#include "ui/ConfirmationUI.h"
#include "ui/EventSystem.h"
#include "ui/Screen.h"
#include "world/interaction/Interactor.h"

#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace {

using features_test::CallbackLog;
using game::AuctionBuyUI;
using game::ButtonListItem;
using game::GenericListUI;
using game::NetworkCore;
using game::QuickSellUI;
using game::StoreUI;
using game::VorlikItem;
namespace records = servers::game::records;

// Each test runs one client, logged in as alice and standing in a room, against the server on
// loopback. Some tests drive the screens as a player would and others call the hub directly. They
// then compare three views of the result: the messages the server received, the server's own
// records, and the objects on the client.
class DynamicStore : public features_test::FeatureFixture {
protected:
    // The store ids and flags are static, so they outlive a test and are cleared here before any
    // screen can read them. The player component goes on the hub's own game object and is also put
    // in cachedPlayer, so code that looks the player up there finds the same one.
    void SetUp() override {
        FeatureFixture::SetUp();
        startClientRun();
        analytics.install();
        game::ZELUtil::inputable = true;
        game::registerItemTypes();
        game::GameStart::miscServerData.clear();
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        // These template prices differ from the 30 and 50 that the offers use later, so a label or
        // payment showing an offer's price cannot have come from the template.
        item("misc/Apple", "GroupedItem", {{"price", 10}});
        item("weapons/Bat", "Weapon", {{"price", 20}});
        game::ComputerUI::storeId.clear();
        game::ComputerUI::isStaticStore = false;
        StoreUI::dynamicStoreId.clear();
        NetworkCore& h = addHub("Player", "alice");
        h.gameObject().setTag("Player");
        logIn(h, true);
        joinRoom(h, "BD_HomeBase", true);
        NetworkCore::isLoggedIn = true;
        NetworkCore::isConnecting = false;
        player = &h.gameObject().addComponent<game::PlayerAttackComponent>();
        player->setLevel(10);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        hub = &h;
    }
    // Clears the same statics as SetUp while the client is still running. The building id is reset
    // only here. endClientRun() comes last, after the base fixture has finished with the client.
    void TearDown() override {
        game::ComputerUI::storeId.clear();
        game::ComputerUI::isStaticStore = false;
        StoreUI::dynamicStoreId.clear();
        game::PlayerAttackComponent::currentBuildingId.reset();
        FeatureFixture::TearDown();
        endClientRun();
    }
    // The money checks count down from these 100, and the quick sale draws on these five apples.
    // The serial "alice,srv1,Apple" is what a client item must carry for the server to recognise
    // it.
    void seed(servers::game::Store& s) override {
        records::setMoney(s, "alice", "$", 100);
        records::giveItem(s, "alice", "alice,srv1,Apple", "Apple", 5);
    }
    // Takes the fields by value so that manualSize can be added without touching the caller's
    // object.
    void item(const std::string& path, const std::string& type, nlohmann::json fields) {
        fields["manualSize"] = {1, 1, 1};
        // The item's name is whatever follows the first slash, so "misc/Apple" registers "Apple".
        // Without a slash, find() gives npos, adding one wraps to 0, and the whole path becomes
        // the name.
        engine.resources().registerTemplate(path, {{"name", path.substr(path.find('/') + 1)},
                                                   {"components", {{{"type", type}, {"fields", fields}},
                                                                   {{"type", "MeshRenderer"}}}}});
    }
    // Puts an item into the client's inventory only; the server's records are not touched. Whether
    // the server accepts it later therefore depends on the serial passed in. The name must be one
    // registered through item(), and the count matters only for a GroupedItem, so a Bat ignores
    // it.
    VorlikItem& carry(const std::string& name, const std::string& sn, int count = 1) {
        VorlikItem* made = game::instantiateItem(name);
        EXPECT_NE(made, nullptr);
        made->sn = sn;
        if (auto* stack = dynamic_cast<game::GroupedItem*>(made)) stack->setCount(count);
        made->owner = engine::Ref<game::AttackComponent>(player);
        player->itemList.emplace_back(made);
        return *made;
    }
    // Builds the saved state an offer carries as JSON text. For example, record(1, 7) gives
    // {"saveItemList0count":1,"saveItemList0level":7}.
    static std::string record(int count, int level = 0) {
        return nlohmann::json{{"saveItemList0count", count}, {"saveItemList0level", level}}.dump();
    }
    // Finds the first T that is not on its way out. A search can still turn up a screen that has
    // begun to close, and without this filter a test waiting for it to disappear could go on
    // seeing it. Null means none is open, which several tests wait for.
    template <class T>
    T* live() {
        for (T* t : engine.findObjectsOfType<T>())
            if (!t->gameObject().isDestroying() && !t->destroyed) return t;
        return nullptr;
    }
    static std::string text(const engine::Ref<game::ZELText>& t) { return t ? t->getText() : std::string(); }
    // The cast is unchecked and so is the index, so callers confirm the number of rows before
    // reading one.
    static std::string label(GenericListUI& list, std::size_t i) {
        return text(static_cast<ButtonListItem*>(list.rows()[i])->mainLabel);
    }
    static std::string countText(GenericListUI& list, std::size_t i) {
        return text(static_cast<ButtonListItem*>(list.rows()[i])->countLabel);
    }
    // The dynamic list once its page has come.
    GenericListUI& loadedList() {
        GenericListUI* list = nullptr;
        // The title is checked as well as the input, because the list object exists under its
        // loading title before the page arrives. EXPECT is used because ASSERT cannot return from
        // a function that has a result.
        EXPECT_TRUE(pumpUntil([&] {
            list = live<GenericListUI>();
            return list && list->isInputable() && text(list->titleLabel) == game::DynamicStoreList::TITLE;
        }));
        return *list;
    }
    // Asks the server directly, with no list screen involved. The request has a lasting effect:
    // the server remembers which store it showed last, and later purchases are judged by that.
    gs::Object page(const std::string& storeId, int index) {
        CallbackLog got;
        hub->getDynStoreList(storeId, index, got.callback());
        EXPECT_TRUE(pumpUntil([&] { return !got.calls.empty(); }));
        return got.calls.empty() || !got.calls[0].answer ? gs::Object() : *got.calls[0].answer;
    }
    // Reads name0, name1 and so on up to the first missing number, so name0, name1 and name3 would
    // give two names.
    static std::vector<std::string> names(const gs::Object& o) {
        std::vector<std::string> out;
        for (int i = 0; const std::string* n = o.getText("name" + std::to_string(i)); ++i) out.push_back(*n);
        return out;
    }
    // Collects the texts shown to the player from the log, with the prefix cut off, oldest first.
    std::vector<std::string> shownMessages() {
        static constexpr std::string_view SHOWN = "displayNGuiText: ";
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.text.starts_with(SHOWN)) out.push_back(l.text.substr(SHOWN.size()));
        return out;
    }
    // Clicks OK again on every pass until the box goes away, so a click that has no effect yet is
    // simply repeated. The search for remaining boxes comes first in the last line, so boxes[0] is
    // consulted only while some box is still found.
    bool confirm() {
        return pumpUntil([&] {
            auto boxes = engine.findObjectsOfType<game::ConfirmationUI>();
            if (boxes.empty()) return false;
            boxes[0]->clickedOK();
            return engine.findObjectsOfType<game::ConfirmationUI>().empty() || boxes[0]->gameObject().isDestroying();
        });
    }

    testsupport::PhoneAnalytics analytics;
    // Not owned here: the component belongs to the hub's game object and SetUp fills this in for
    // each test.
    game::PlayerAttackComponent* player = nullptr;
};

TEST_F(DynamicStore, AKeepersOfferIsBoughtThroughTheListingScreenAtItsOwnPrice) {
    // Currencies are stored under short codes but shown by their long names: "$" appears as Lunch
    // Money and "Tags" as Name Tag. The Bat is added first, yet the Apple is listed first, so the
    // rows do not follow the order of insertion.
    records::setDynamicStoreOffer(server->store(), "mall", "Bat", record(1, 7), "$", 30);
    records::setDynamicStoreOffer(server->store(), "mall", "Apple", record(3), "Tags", 50);
    records::setDynamicStoreOffer(server->store(), "", "Bat", record(1), "$", 1);  // the misc list's
    records::setStoreArticle(server->store(), "Bat", "$", 20);                    // the fixed stores'
    // A marker value: if opening the dynamic store wrote to the fixed store's id, the check
    // further down would no longer find it.
    game::ComputerUI::storeId = "untouched";
    auto& keeper = engine.createObject("MallKeeper").addComponent<game::ShopInteraction>();
    keeper.id = "mall";
    // Both flags are set on purpose, to show that a dynamic keeper opens the dynamic list even
    // when it is also marked static.
    keeper.isDynamic = true;
    keeper.isStatic = true;
    auto& who = engine.createObject("Someone").addComponent<game::Interactor>();
    keeper.beInteractedBy("Talk", who);
    EXPECT_TRUE(analytics.has("Shop_MallKeeper"));
    GenericListUI& list = loadedList();
    EXPECT_EQ(game::ComputerUI::storeId, "untouched");
    EXPECT_FALSE(game::ComputerUI::isStaticStore);
    auto asked = received(NetworkCore::ACTION_DYN_STORE_LIST);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*asked[0].getText("storeId"), "mall");
    EXPECT_EQ(asked[0].getInt("index"), 0);
    ASSERT_EQ(list.rows().size(), 2u);
    // A stack shows its count both in the label and as "x3"; a single item shows neither.
    EXPECT_EQ(label(list, 0), "<color=#BDD2FC>3 Apple</color> for <color=#EDF04E>50 Name Tag</color>");
    EXPECT_EQ(countText(list, 0), "x3");
    EXPECT_EQ(label(list, 1), "<color=#BDD2FC>Bat</color> for <color=#EDF04E>30 Lunch Money</color>");
    EXPECT_EQ(countText(list, 1), "");

    static_cast<ButtonListItem*>(list.rows()[1])->onClick();
    AuctionBuyUI* buy = nullptr;
    // The screen can be found before its labels exist, so the wait covers the label and the input
    // too.
    ASSERT_TRUE(pumpUntil([&] { return (buy = live<AuctionBuyUI>()) && buy->itemLabel && buy->isInputable(); }));
    EXPECT_EQ(buy->offerKind, AuctionBuyUI::OfferKind::StoreOffer);
    EXPECT_EQ(buy->date, "N/A");
    EXPECT_EQ(buy->seller, "ZEL Playworks");
    EXPECT_EQ(buy->getCost(), 30);
    // This sets the balance on the client's side. The server's own 100 comes from seed().
    player->setLunchMoney(100);
    buy->onBuyClicked();
    ASSERT_TRUE(confirm());
    auto bought = waitReceived(NetworkCore::ACTION_BUY_FROM_STORE);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(*bought[0].getText("itemId"), "Bat");
    EXPECT_EQ(*bought[0].getText("storeId"), "mall");
    // The same screen also serves auctions, so this confirms that the offer kind led to the store
    // message and not the auction one.
    EXPECT_TRUE(received(NetworkCore::ACTION_BUY_FROM_AUCTION).empty());
    ASSERT_TRUE(pumpUntil([&] { return !live<AuctionBuyUI>() && analytics.has("BuyItem_Store"); }));
    // The offer's own price, and the offer's state on the item the player now holds.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 70);
    VorlikItem* got = nullptr;
    // The item has its own wait, since nothing above guarantees that it has arrived by the time
    // the screen closes. Its level 7 comes from the offer's record(1, 7).
    ASSERT_TRUE(pumpUntil([&] { return (got = player->getItemByName("Bat")) != nullptr; }));
    EXPECT_EQ(got->getLevel(), 7);
    ASSERT_TRUE(got->sn);
    EXPECT_EQ(records::itemCount(server->store(), "alice", *got->sn), 1);

    // The mall still shown last, a fixed store's Bat pays the catalog's 20, not the offer's 30.
    CallbackLog fixed;
    hub->buyFromStore("Bat", 1, fixed.callback());
    ASSERT_TRUE(pumpUntil([&] { return !fixed.calls.empty(); }));
    ASSERT_TRUE(fixed.calls[0].answer);
    EXPECT_EQ(fixed.calls[0].answer->getInt("paid"), 20);
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 50);
}

TEST_F(DynamicStore, APageStopsAtItsFirstGapAndDropsWhatNamesNoItemOrIsUnreadable) {
    // Entry 0 is good, entry 1 names no item, entry 2 has broken JSON and entry 3 is good. There
    // is no entry 4, so reading ends there and the valid entry 5 is never reached. Two rows
    // remain, the Apple and the Bat.
    gs::Object answer;
    answer.putText("name0", "Apple").putText("data0", record(3)).putText("vc0", "Lunch Money").putInt("price0", 50);
    // ComputerUI is a class the client really has but not an item, so a name that merely matches
    // some type must not be enough. The last check of the test makes sure no such screen was
    // created from it.
    answer.putText("name1", "ComputerUI").putText("data1", record(1)).putText("vc1", "Lunch Money").putInt("price1", 5);
    answer.putText("name2", "Apple").putText("data2", "{broken").putText("vc2", "Lunch Money").putInt("price2", 2);
    answer.putText("name3", "Bat").putText("data3", record(1)).putText("vc3", "VIP Token").putInt("price3", 9);
    answer.putText("name5", "Apple").putText("data5", record(1)).putText("vc5", "Lunch Money").putInt("price5", 1);
    server->script(NetworkCore::ACTION_DYN_STORE_LIST, servers::game::Script{servers::game::Script::Mode::Answer, {answer}, {}});
    StoreUI::openDynamicStore("");
    GenericListUI& list = loadedList();
    auto asked = received(NetworkCore::ACTION_DYN_STORE_LIST);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*asked[0].getText("storeId"), "");
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(label(list, 0), "<color=#BDD2FC>3 Apple</color> for <color=#EDF04E>50 Lunch Money</color>");
    EXPECT_EQ(label(list, 1), "<color=#BDD2FC>Bat</color> for <color=#EDF04E>9 VIP Token</color>");
    EXPECT_EQ(live<game::ComputerUI>(), nullptr);
}

TEST_F(DynamicStore, APageAskedWhileOneIsOnItsWayIsIgnoredAndAMissingPageIsAnEmptyOne) {
    server->script(NetworkCore::ACTION_DYN_STORE_LIST, servers::game::Script{servers::game::Script::Mode::NoAnswer, {}, {}});
    StoreUI::openDynamicStore("mall");
    GenericListUI* list = nullptr;
    // Waits until the first request has reached the server, so that the count of one below is
    // about the second request alone.
    ASSERT_TRUE(pumpUntil([&] { return (list = live<GenericListUI>()) && !received(NetworkCore::ACTION_DYN_STORE_LIST).empty(); }));
    EXPECT_FALSE(list->isInputable());
    EXPECT_EQ(text(list->titleLabel), game::DynamicStoreList::LOADING_TITLE);
    std::vector<std::vector<game::GenericListItem*>> handed;
    StoreUI::getAuctionList([&](const std::vector<game::GenericListItem*>& rows) { handed.push_back(rows); }, 1, list);
    // Gives a wrongly sent second request the chance to arrive before its absence is checked.
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_DYN_STORE_LIST).size(), 1u);
    EXPECT_TRUE(handed.empty());

    // The answer handler without an answer: input back, an empty page.
    game::DynamicStoreList::showPage(*list, [&](const std::vector<game::GenericListItem*>& rows) { handed.push_back(rows); },
                                     true, nullptr);
    EXPECT_TRUE(list->isInputable());
    EXPECT_EQ(text(list->titleLabel), game::DynamicStoreList::TITLE);
    // The callback still runs exactly once, with an empty vector, so whoever waits for the rows is
    // not left hanging.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].empty());
}

TEST_F(DynamicStore, TheServerPagesEachStoresOffersAndSellsOnlyWhatItShowed) {
    // Twelve offers, ItemA to ItemL, priced 0 to 11. With ten to a page, page 0 holds A to J, page
    // 1 holds K and L, and page 2 is empty. The price9 checked below is therefore ItemJ's.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(records::setDynamicStoreOffer(server->store(), "mall", "Item" + std::string(1, char('A' + i)), record(1),
                                                  "VIPs", i));
    ASSERT_TRUE(records::setDynamicStoreOffer(server->store(), "", "Apple", record(2), "Lunch Money", 4));
    // Offers are refused when their state is not JSON or their currency is unknown. The long name
    // "Lunch Money" just above is accepted as well as the code "$".
    EXPECT_FALSE(records::setDynamicStoreOffer(server->store(), "mall", "Bad", "not json", "$", 1));
    EXPECT_FALSE(records::setDynamicStoreOffer(server->store(), "mall", "Bad", record(1), "Dollars", 1));
    const gs::Object first = page("mall", 0);
    EXPECT_EQ(names(first).size(), 10u);
    EXPECT_EQ(names(first)[0], "ItemA");
    EXPECT_EQ(*first.getText("vc0"), "VIP Token");
    EXPECT_EQ(first.getInt("price9"), 9);
    EXPECT_EQ(names(page("mall", 1)), (std::vector<std::string>{"ItemK", "ItemL"}));
    EXPECT_TRUE(names(page("mall", 2)).empty());
    // A negative index and an overlong store id are answered with an empty page.
    EXPECT_TRUE(names(page("mall", -1)).empty());
    EXPECT_TRUE(names(page(std::string(65, 'x'), 0)).empty());
    // This has to stay the last page requested before the purchases, because it makes the misc
    // list the one shown last.
    const gs::Object misc = page("", 0);
    EXPECT_EQ(names(misc), std::vector<std::string>{"Apple"});
    EXPECT_EQ(*misc.getText("data0"), record(2));

    // Shown the misc list last: its Apple is sold at its price, as a stack of its count, to a purchase that
    // names that list; a mall offer is not, and a purchase naming no dynamic store is a fixed store's.
    server->store().erase("catalog", "Apple");  // no fixed store sells it here
    // Returns "ok" or the server's error code. An absent storeId and an empty one are different
    // requests: nullopt names no dynamic store, while "" names the misc list.
    auto buy = [&](const std::string& name, int count, std::optional<std::string> storeId) {
        CallbackLog got;
        hub->buyFromStore(name, count, got.callback(), storeId);
        EXPECT_TRUE(pumpUntil([&] { return !got.calls.empty(); }));
        const gs::Object& a = *got.calls[0].answer;
        return a.getBool("status").value_or(false) ? std::string("ok") : *a.getText("err");
    };
    // Both fail for different reasons: the misc list has no ItemA, and the mall does have it but
    // is not the list shown last.
    EXPECT_EQ(buy("ItemA", 1, ""), "offerGone");
    EXPECT_EQ(buy("ItemA", 1, "mall"), "offerGone");
    EXPECT_EQ(buy("Apple", 2, std::nullopt), "unknownItem");
    EXPECT_EQ(buy("Apple", 2, ""), "ok");
    // The price is per piece: 2 at 4 each take 8 from 100. Thirty would cost 120, more than the 92
    // left, and the refusal takes nothing.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 92);
    EXPECT_EQ(buy("Apple", 30, ""), "notEnoughMoney");
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 92);
}

TEST_F(DynamicStore, AQuickSaleTheServerRefusesGivesInputBackAndStays) {
    VorlikItem& stranger = carry("Bat", "alice,srv77,Bat");  // the server knows no such item of alice's
    VorlikItem& apples = carry("Apple", "alice,srv1,Apple", 5);
    struct Case {
        VorlikItem* item;
        const char* typed;
        bool sold;
    };
    // The same steps run for a refused sale and an accepted one, so the only differences are the
    // item and the count typed.
    for (const Case& c : {Case{&stranger, "1", false}, Case{&apples, "2", true}}) {
        SCOPED_TRACE(c.item->name());
        analytics.clear();
        auto* screen = game::ZELUtil::findOrCreate<QuickSellUI>();
        ASSERT_NE(screen, nullptr);
        // The screen may be destroyed during a successful sale, so its end is checked through this
        // reference and not through the raw pointer.
        const engine::Ref<QuickSellUI> ref(screen);
        screen->setItem(*c.item);
        screen->countInput->setText(c.typed);
        ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
        // Received messages add up across both passes, so each pass waits for one more than it
        // started with.
        const std::size_t before = received(NetworkCore::ACTION_SELL_TO_STORE).size();
        screen->OnClickSell();
        ASSERT_TRUE(confirm());
        auto sent = waitReceived(NetworkCore::ACTION_SELL_TO_STORE, before + 1);
        ASSERT_EQ(sent.size(), before + 1);
        // The sale names the item by its serial, not by "Bat" or "Apple", which is how the server
        // can tell that it does not know the first one.
        EXPECT_EQ(*sent.back().getText("itemId"), *c.item->sn);
        EXPECT_EQ(sent.back().getInt("count"), std::atoi(c.typed));
        if (c.sold) {
            ASSERT_TRUE(pumpUntil([&] { return !ref || ref->destroyed; }));
            EXPECT_TRUE(pumpUntil([&] { return analytics.has("QuickSell_Sold"); }));
            // Five seeded apples less the two sold.
            EXPECT_EQ(records::itemCount(server->store(), "alice", "alice,srv1,Apple"), 3);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
            // Lets anything still under way finish first, so a late close or a late sold event
            // would be caught by the two checks below.
            flush();
            EXPECT_TRUE(ref && !ref->destroyed);
            EXPECT_FALSE(analytics.has("QuickSell_Sold"));
            // The refused screen is still open, and findOrCreate would hand it to the next case.
            // Removing it and stepping once gives that case a fresh one.
            engine.destroyImmediate(&screen->gameObject());
            engine.step(0);
        }
    }
}

TEST_F(DynamicStore, TheFixedStoresSellButtonStartsTheQuickSalePick) {
    // Marks the store as a fixed one before its list opens; TearDown sets the flag back.
    game::ComputerUI::isStaticStore = true;
    game::ComputerUI::onBuyClicked();
    GenericListUI* list = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (list = live<GenericListUI>()) && list->isInputable(); }));
    list->onActionClicked();
    EXPECT_TRUE(analytics.has("QuickSell_Click"));
    game::InventoryUI_New* inventory = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (inventory = live<game::InventoryUI_New>()) != nullptr; }));
    // With this callback set, picking an item is handed to the quick sale instead of the
    // inventory's usual handling.
    EXPECT_TRUE(inventory->onOverridedSelectItem);
    ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }));
    EXPECT_EQ(shownMessages().back(), "auctionSellTut");
}

} // namespace
