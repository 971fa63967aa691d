// The store screen against the stand-in game server on loopback: purchases and sales go through the server
// and the screen is rebuilt only once the server's queued item changes have been applied.

#include "FeatureFixture.h"

#include "economy/StoreLoader.h"
#include "items/ItemSerializer.h"
#include "economy/StoreUI.h"
#include "gameserver_server/FeatureHandlers.h"
#include "quests/scene/QuestGiver.h"
#include "ui/ConfirmationUI.h"
#include "ui/EventSystem.h"
#include "ui/MessageUI.h"
#include "ui/Screen.h"

#include <ui/SimInput.h>
#include <ui/Toolkit.h>

namespace {

using features_test::CallbackLog;
using game::NetworkCore;
using game::StoreUI;
using game::VorlikItem;
namespace records = servers::game::records;

// Worn-out equipment that cannot be repaired any more.
class WornOutBat : public game::Weapon {
public:
    // The override returns false whatever setFixable was told, so an OldBat counts as unfixable
    // from the start. A plain Weapon has to be switched over first, as the sell-off test does with
    // one of its Bats.
    bool isFixable() const override { return false; }
    static void describe(engine::Schema<WornOutBat>& s) { s.inherit<game::Weapon>(); }
};

// Client and server keep separate books on alice: her purse starts at 1000 while the server's
// wallet holds 100. A change therefore shows up as the same difference on two unlike totals, and a
// check on one side cannot pass by reading the other.
class StoreLoopback : public features_test::FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        startClientRun();
        game::ZELUtil::inputable = true;
        game::registerItemTypes();
        // The string must match the component type named by the OldBat template below, since
        // templates refer to their types by name.
        engine::ComponentTypes::add<WornOutBat>("WornOutBat");
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        item("misc/Apple", "GroupedItem", {{"price", 10}});
        item("weapons/Sword", "Weapon", {{"price", 40}});
        item("weapons/Bat", "Weapon", {{"price", 20}, {"life", 100}});
        item("weapons/OldBat", "WornOutBat", {{"price", 20}});
        // A Gem carries a dollar price of 1 as well as a token price of 10. The server's article
        // for it is in VIPs, so a purchase should cost tokens and leave the lunch money alone.
        item("misc/Gem", "GroupedItem", {{"price", 1}, {"vipTokensRequired", 10}, {"carryingWeight", 0}});
        item("misc/VIP Token", "VipToken", {{"price", 5}, {"carryingWeight", 0}});
        // These four names are what the store lists. OldBat and VIP Token have templates but are
        // not in the set, so offer() finds no row for them; tests put them in the player's hands
        // with carry().
        engine.resources().registerTemplate(
            "stores/LoopSet",
            {{"name", "LoopSet"},
             {"components", {{{"type", "StoreUIItemSet"}, {"fields", {{"itemNameList", {"Apple", "Sword", "Bat", "Gem"}}}}}}}});
        hub = &addHub("Player", "alice");
        hub->gameObject().setTag("Player");
        logIn(*hub, true);
        joinRoom(*hub, "BD_HomeBase", true);
        NetworkCore::isLoggedIn = true;  // saves wait for it
        NetworkCore::isConnecting = false;
        player = &hub->gameObject().addComponent<game::PlayerAttackComponent>();
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(player);
        // Deliberately kept apart from the 100 that seed() gives the server: buying for 30 must
        // leave 970 here and 70 there.
        player->setLunchMoney(1000);
        player->setLevel(5);
        auto& loader = engine.createObject("Front").addComponent<game::StoreLoader>();
        loader.itemSetName = "LoopSet";
        loader.type = 5;  // no category: every item listed
        loader.openStore();
        // The screen is looked up only after openStore(), which is what brings StoreUI into the
        // scene for these tests.
        store = engine.find("StoreUI")->getComponent<StoreUI>();
        store->refreshItemList(true);
    }
    void TearDown() override {
        FeatureFixture::TearDown();
        endClientRun();
    }
    // The server's side of the fixture. Serials given here are the ones tests must pass to carry()
    // when the server is to recognise a piece. Sword has a held record but no article, so buying
    // one is refused while selling the held one still works.
    void seed(servers::game::Store& s) override {
        records::setStoreArticle(s, "Apple", "$", 10);
        records::setStoreArticle(s, "Bat", "$", 20);
        records::setStoreArticle(s, "OldBat", "$", 20);
        records::setStoreArticle(s, "Gem", "VIPs", 10);
        records::setMoney(s, "alice", "VIPs", 50);
        records::giveItem(s, "alice", "alice,srv912,Bat", "Bat", 1);
        records::giveItem(s, "alice", "alice,srv913,Bat", "Bat", 1);
        records::giveItem(s, "alice", "alice,srv914,Bat", "Bat", 1);
        records::setMoney(s, "alice", "$", 100);
        records::giveItem(s, "alice", "alice,srv900,Sword", "Sword", 1);
        records::giveItem(s, "alice", "alice,srv901,OldBat", "OldBat", 1);
        records::giveItem(s, "alice", "alice,srv902,OldBat", "OldBat", 1);
        // The two fees are chosen against the wallet of 100: paying 40 leaves 60, which no longer
        // covers the 80.
        records::setQuestFee(s, "Makeover", 40);
        records::setQuestFee(s, "Costly Makeover", 80);
    }
    // Registers a template named after the last part of its path, so "misc/VIP Token" becomes "VIP
    // Token"; a path without a slash is used whole, because npos + 1 wraps to 0. The fields are
    // taken by value, so adding manualSize does not touch the caller's json.
    void item(const std::string& path, const std::string& type, nlohmann::json fields) {
        fields["manualSize"] = {1, 1, 1};
        engine.resources().registerTemplate(path, {{"name", path.substr(path.find('/') + 1)},
                                                   {"components", {{{"type", type}, {"fields", fields}},
                                                                   {{"type", "MeshRenderer"}}}}});
    }
    // Puts an item into the client's list alone and tells the server nothing. For a sale to go
    // through, the serial has to be one from seed(), or the server has no record to sell.
    VorlikItem& carry(const std::string& name, const std::string& sn) {
        engine::GameObject* object = game::ZELUtil::instantiate(name);
        VorlikItem* made = object ? object->getComponent<VorlikItem>() : nullptr;
        EXPECT_NE(made, nullptr);
        made->sn = sn;
        made->owner = engine::Ref<game::AttackComponent>(player);
        player->itemList.emplace_back(made);
        return *made;
    }
    // Finds the store's own row item by exact name, or null when the set does not list it. This is
    // the piece on offer, not the copy a player holds after buying it.
    VorlikItem* offer(const std::string& name) {
        for (const auto& ref : store->itemList)
            if (ref && ref->name() == name) return ref.get();
        return nullptr;
    }
    // A stack answers with its count, while other items answer 1 or 0 however many are carried:
    // two OldBats still give 1. Zero therefore reliably means none left, but counting separate
    // pieces needs getItemsByName. An absent item is null, and casting null yields null, so it
    // ends at 0.
    int owned(const std::string& name) {
        VorlikItem* held = player->getItemByName(name);
        auto* stack = dynamic_cast<game::GroupedItem*>(held);
        return stack ? stack->getCount() : (held ? 1 : 0);
    }
    // The texts the message boxes have shown so far.
    std::vector<std::string> shownMessages() {
        // Message boxes are observed through the log, where each shown text follows this prefix.
        // The log is never cleared here, so the result covers the whole test so far, and comparing
        // it with a full list also proves that no other message appeared.
        static constexpr std::string_view SHOWN = "displayNGuiText: ";
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.text.starts_with(SHOWN)) out.push_back(l.text.substr(SHOWN.size()));
        return out;
    }

    game::PlayerAttackComponent* player = nullptr;
    StoreUI* store = nullptr;
};

TEST_F(StoreLoopback, ABoughtStackIsOwnedOnceTheCompletionHasRun) {
    VorlikItem* apple = offer("Apple");
    ASSERT_NE(apple, nullptr);
    store->selectItem(*apple);
    store->setQuantity(3);
    store->onItemSelect(apple, true);
    // The screen locks within the call itself. Checking that first makes the wait below
    // meaningful: it can end only on a real unlock, not on the state from before the purchase.
    EXPECT_FALSE(store->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return store->isInputable(); }));
    auto sent = received(NetworkCore::ACTION_BUY_FROM_STORE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].getText("itemId"), "Apple");
    EXPECT_EQ(sent[0].getInt("count"), 3);
    EXPECT_EQ(owned("Apple"), 3);
    EXPECT_FALSE(store->isDescriptionShown());
    // Three Apples at 10 take 30 from the wallet of 100.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 70);
    // The client's purse follows the server's by the same amount.
    EXPECT_EQ(player->getLunchMoney(), 970);
}

// The bought item comes with the serial the server keeps it under, so it sells back under that serial.
TEST_F(StoreLoopback, ABoughtItemCarriesTheServersSerialAndSellsBackUnderIt) {
    VorlikItem* bat = offer("Bat");
    ASSERT_NE(bat, nullptr);
    store->selectItem(*bat);
    store->setQuantity(1);
    store->onItemSelect(bat, true);
    // Both conditions are needed, as the test goes on to read the serial from the item that the
    // server's queued change delivers.
    ASSERT_TRUE(pumpUntil([&] { return store->isInputable() && owned("Bat") == 1; }));
    VorlikItem* mine = player->getItemByName("Bat");
    ASSERT_NE(mine, nullptr);
    const std::string sn = mine->sn.value_or("");
    EXPECT_EQ(records::itemCount(server->store(), "alice", sn), 1) << sn;
    // The same onItemSelect call buys or sells depending on this flag. It must be set before the
    // price is read below, because getTotalPrice also follows the mode: 85 % of 20 gives 17, not
    // 20.
    store->sellMode = true;
    const std::int64_t shownPrice = store->getTotalPrice(*bat, 1);  // the store lists the Bat at its template price
    // The sale passes the player's own piece, not the row item used for buying, since that piece
    // carries the serial the server knows.
    store->onItemSelect(mine, true);
    ASSERT_TRUE(pumpUntil([&] {
        return !received(NetworkCore::ACTION_SELL_TO_STORE).empty() && store->isInputable() && owned("Bat") == 0;
    }));
    EXPECT_EQ(*received(NetworkCore::ACTION_SELL_TO_STORE).back().getText("itemId"), sn);
    EXPECT_EQ(records::itemCount(server->store(), "alice", sn), 0);
    // The sale pays what the sell mode showed for it: 85 % of its price.
    EXPECT_EQ(shownPrice, 17);
    // 100 less 20 for the purchase plus 17 from the sale leaves 97.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 100 - 20 + shownPrice);
}

// Money the client gives up on its own (the penalty for leaving a fight) leaves the server's wallet with the
// next save; a purse that claims more than the wallet is saved at the wallet's amount.
TEST_F(StoreLoopback, TheWalletFollowsTheSavedPurseDownButNeverUp) {
    // Brings the purse level with the server's wallet first. From there the loss of 40 is a real
    // drop below the wallet, 100 to 60, and the save carries it over; starting from 1000 the purse
    // would still have claimed more than the wallet.
    player->setLunchMoney(100);
    player->addLunchMoney(-40);
    CallbackLog saved;
    player->save(std::nullopt, saved.callback());
    ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 60);

    // The purse now claims 5000 against a wallet of 60, so the second save must leave the wallet
    // where the first one put it.
    player->setLunchMoney(5000);
    CallbackLog again;
    player->save(std::nullopt, again.callback());
    ASSERT_TRUE(pumpUntil([&] { return !again.calls.empty(); }));
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 60);
    // The wallet is not the only thing to check: the saved state is read back as well, to show
    // that the server stored 60 in it instead of the 5000 the client sent.
    game::ItemSerializer stored;
    const auto state = server->store().get("state", "alice");
    ASSERT_TRUE(state);
    stored.fromJson(std::string(state->begin(), state->end()));
    EXPECT_EQ(stored.getInt("lunchMoney"), 60);
}

// As a player buys: a tap on the first row opens its details with the total, a tap on "Buy" goes through
// the server, and the store comes back on its list with the row counting the one owned.
TEST_F(StoreLoopback, TapsOnARowAndOnBuyBuyOneThroughTheServer) {
    // Taps on the screen count only once the store is ready, so the test waits before sending any.
    ASSERT_TRUE(pumpUntil([&] { return store->ready; }));
    ui::SimInput input(engine);
    // The path leads to the first row, which is Apple because the item set lists it first. No
    // quantity is set, so the total shown below is for one piece.
    ASSERT_TRUE(input.click("StoreUI/List/View UI/StoreItemList/StoreItem"));
    ASSERT_TRUE(store->isDescriptionShown());
    EXPECT_EQ(store->selectedItem->name(), "Apple");
    EXPECT_EQ(store->findUnder("StoreUITotalPriceLabel")->getComponent<ui::UILabel>()->text(), "For $10");
    EXPECT_TRUE(input.click("StoreUI/Camera/DescriptionPanel/StoreUIBuyButton"));
    EXPECT_FALSE(store->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return store->isInputable() && !store->isDescriptionShown(); }));
    EXPECT_EQ(received(NetworkCore::ACTION_BUY_FROM_STORE).size(), 1u);
    EXPECT_EQ(owned("Apple"), 1);
    // The row is looked up again after the purchase, because the screen has been rebuilt in
    // between.
    engine::Transform* count = store->findUnder("StoreItemList")->transform().find("StoreItem/CountLabel");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->gameObject().getComponent<ui::UILabel>()->text(), "you have 1");
}

TEST_F(StoreLoopback, CurrencyStacksFollowTheServersWalletOnBuyingAndSelling) {
    VorlikItem& tokens = carry("VIP Token", "alice,srv920,VIP Token");
    // The client holds 60 tokens while the server's wallet has 50. Two Gems cost 20, leaving 40
    // here and 30 there, which shows that the client applies the change and does not copy the
    // server's total.
    dynamic_cast<game::GroupedItem&>(tokens).setCount(60);
    VorlikItem* gem = offer("Gem");
    ASSERT_NE(gem, nullptr);
    store->selectItem(*gem);
    store->setQuantity(2);
    store->onItemSelect(gem, true);
    ASSERT_TRUE(pumpUntil([&] { return store->isInputable(); }));
    EXPECT_EQ(records::money(server->store(), "alice", "VIPs"), 30);
    EXPECT_EQ(owned("VIP Token"), 40);
    EXPECT_EQ(owned("Gem"), 2);
    EXPECT_EQ(player->getLunchMoney(), 1000);  // paid in tokens only

    // Selling hands back the server's share in the article's currency.
    VorlikItem& bat = carry("Bat", "alice,srv912,Bat");
    store->sellMode = true;
    store->setQuantity(1);
    store->onItemSelect(&bat, true);
    ASSERT_TRUE(pumpUntil([&] { return store->isInputable() && owned("Bat") == 0; }));
    // 100 plus 17 on the server, and likewise 1000 plus 17 in the purse below.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 117);  // 85 % of the Bat's 20
    EXPECT_EQ(player->getLunchMoney(), 1017);

    // Spending a whole stack leaves none held.
    dynamic_cast<game::GroupedItem&>(*player->getItemByName("VIP Token")).setCount(10);
    // Back to buying; with the flag still set, the next select would be taken as a sale. The stack
    // was cut to 10, exactly one Gem's price, so the purchase uses it up, while the server goes
    // from 30 to 20.
    store->sellMode = false;
    store->selectItem(*gem);
    store->setQuantity(1);
    store->onItemSelect(gem, true);
    ASSERT_TRUE(pumpUntil([&] { return store->isInputable(); }));
    EXPECT_EQ(owned("VIP Token"), 0);
    EXPECT_EQ(records::money(server->store(), "alice", "VIPs"), 20);
}

// A refusal must leave both sides as they were: no Sword in the player's list and the full 100 in
// the wallet. The test waits for the message and not for the screen to unlock, since the open
// message keeps it locked.
TEST_F(StoreLoopback, ARefusedPurchaseSaysNotReadyAndChangesNothing) {
    VorlikItem* sword = offer("Sword");  // not in the server's catalog
    ASSERT_NE(sword, nullptr);
    store->onItemSelect(sword, true);
    EXPECT_FALSE(store->isInputable());
    // The refusal's message holds the screen's input until it is closed.
    EXPECT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }));
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"storeItemNotReady"});
    EXPECT_EQ(owned("Sword"), 0);
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 100);
}

TEST_F(StoreLoopback, AnUpgradedSaleAsksFirstThenGoesThroughTheServer) {
    VorlikItem& sword = carry("Sword", "alice,srv900,Sword");
    sword.upgradedItem = true;
    store->sellMode = true;
    store->onItemSelect(&sword, true);
    ASSERT_TRUE(pumpUntil([&] { return !engine.findObjectsOfType<game::ConfirmationUI>().empty(); }));
    // Nothing may reach the server while the question is still open.
    EXPECT_TRUE(received(NetworkCore::ACTION_SELL_TO_STORE).empty());
    auto boxes = engine.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(boxes.size(), 1u);
    // Yes, once each of the two texts has been read.
    engine::Ref<game::ConfirmationUI> question(boxes[0]);
    ASSERT_TRUE(pumpUntil([&] {
        // Clicked on each pump, because one click does not finish a question made of two texts;
        // the loop stops as soon as the sale reaches the server.
        if (game::ConfirmationUI* q = question.get()) q->clickedOK();
        return !received(NetworkCore::ACTION_SELL_TO_STORE).empty();
    }));
    ASSERT_TRUE(pumpUntil([&] { return store->isInputable() && owned("Sword") == 0; }));
    EXPECT_EQ(records::itemCount(server->store(), "alice", "alice,srv900,Sword"), 0);
}

TEST_F(StoreLoopback, TheQuickSellButtonAsksOnceTheStoreIsReady) {
    // Matches on the exact message list, so a confirmation box that asks something else does not
    // count.
    auto asked = [&] {
        for (auto* box : engine.findObjectsOfType<game::ConfirmationUI>())
            if (box->messages == std::vector<std::string>{"sureToQuickSell"}) return true;
        return false;
    };
    ui::SimInput input(engine);
    EXPECT_TRUE(input.click("StoreUI/Camera/Panel/StoreQuickSellButton"));
    // Gives the early tap a chance to open the question, so that its absence below means
    // something.
    flush();
    EXPECT_FALSE(asked()) << "not before the store is ready";
    ASSERT_TRUE(pumpUntil([&] { return store->ready; }));
    // The early tap is dropped, not kept for later: becoming ready does not bring up the question
    // on its own.
    EXPECT_FALSE(asked()) << "nothing asks without a tap";
    EXPECT_TRUE(input.click("StoreUI/Camera/Panel/StoreQuickSellButton"));
    ASSERT_TRUE(pumpUntil(asked));
    // Asking is not selling. The sell-off has not started and no sale was sent while the question
    // waits for its answer.
    EXPECT_FALSE(store->isQuickSelling());
    EXPECT_TRUE(received(NetworkCore::ACTION_SELL_TO_STORE).empty());
}

// The sell-off walks the items in the order they were carried and gives each a verdict. Of the
// six, the two OldBats and the ruined Bat are both worn out and unfixable, which makes three
// sales; the Apple, the whole Bat and the broken but fixable Bat stay.
TEST_F(StoreLoopback, ASellOffSellsOnlyWornOutUnrepairableEquipmentOneAtATime) {
    carry("Apple", "alice,srv910,Apple");
    carry("Bat", "alice,srv911,Bat");
    auto& old1 = dynamic_cast<game::EquipmentItem&>(carry("OldBat", "alice,srv901,OldBat"));
    auto& old2 = dynamic_cast<game::EquipmentItem&>(carry("OldBat", "alice,srv902,OldBat"));
    auto& ruined = dynamic_cast<game::EquipmentItem&>(carry("Bat", "alice,srv913,Bat"));
    auto& broken = dynamic_cast<game::EquipmentItem&>(carry("Bat", "alice,srv914,Bat"));
    old1.setLife(0);
    old2.setLife(0);
    // A piece ruined by wear loses its reparability for good; a merely broken one can still be mended.
    ruined.setFixable(false);
    ruined.setLife(0);
    broken.setLife(0);
    // Starts the sell-off directly, without going through the button's question. Sound is off and
    // sell mode is on while it runs, and both are checked to be restored at the end.
    store->startQuickSell();
    EXPECT_TRUE(game::ZELUtil::soundFXOff);
    EXPECT_TRUE(store->sellMode);
    ASSERT_TRUE(pumpUntil([&] { return !store->isQuickSelling(); }));
    EXPECT_EQ(store->soldCount, 3);
    EXPECT_EQ(received(NetworkCore::ACTION_SELL_TO_STORE).size(), 3u);
    EXPECT_FALSE(store->sellMode);
    EXPECT_FALSE(game::ZELUtil::soundFXOff);
    EXPECT_TRUE(pumpUntil([&] { return shownMessages().size() >= 2; }));
    EXPECT_EQ(shownMessages(), (std::vector<std::string>{"pleaseWait", "soldCount"}));
    // Waits again, since the removal of a sold item arrives as a queued change and may come after
    // the sell-off has finished.
    ASSERT_TRUE(pumpUntil([&] { return owned("OldBat") == 0; }));
    // The pieces with serials srv911 and srv914 remain. owned() would report 1 here, as it does
    // not count separate pieces.
    EXPECT_EQ(player->getItemsByName("Bat").size(), 2u);
    EXPECT_EQ(records::itemCount(server->store(), "alice", "alice,srv913,Bat"), 0);
    EXPECT_EQ(records::itemCount(server->store(), "alice", "alice,srv914,Bat"), 1);
    // Collects the verdicts in log order, which pins both the reason each item was skipped and the
    // order of the sales. Reordering the carry() calls above changes the expected list.
    std::vector<std::string> steps;
    for (const auto& l : log.lines())
        if (l.text.starts_with("not ") || l.text.starts_with("sold: ")) steps.push_back(l.text);
    EXPECT_EQ(steps, (std::vector<std::string>{"not equipment: Apple", "not damaged: Bat", "sold: OldBat", "sold: OldBat",
                                                 "sold: Bat", "not unfixable: Bat"}));
}

} // namespace

namespace {

TEST_F(StoreLoopback, WalletChangesOutsideTheStoresReachTheClient) {
    carry("VIP Token", "alice,srv920,VIP Token");
    // Sets the client's stack to the server's 50, so that the reward of 15 brings both to 65.
    dynamic_cast<game::GroupedItem&>(*player->getItemByName("VIP Token")).setCount(50);
    // The client asks for 500, but the amount granted is the server's own.
    hub->adReward("VIP Token", 500, 1);  // the like reward: the server's 15
    ASSERT_TRUE(pumpUntil([&] { return owned("VIP Token") == 65; }));
    EXPECT_EQ(records::money(server->store(), "alice", "VIPs"), 65);

    // A tournament's entry fee, taken by the server from its own record.
    CallbackLog made;
    hub->createTournament(2, 30, "Lunch Money", false, 1, 10, false, made.callback());
    // Waits for the answer and for the purse, as the two need not arrive in the same pump. The fee
    // of 30 takes the purse from 1000 to 970 and the wallet from 100 to 70.
    ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty() && player->getLunchMoney() == 970; }));
    EXPECT_EQ(made.calls[0].answer->getBool("status"), true);
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 70);
}

// A quest that asks lunch money before it is given: online the server takes its own fee.
TEST_F(StoreLoopback, AQuestsMoneyRequirementIsPaidThroughTheServer) {
    struct Case {
        const char* quest;
        int price;
        bool given;
        int serverAfter, clientAfter;
    };
    // The cases share one wallet and run in order, so the expected amounts are running totals. The
    // first takes 40 from each side, 100 to 60 and 1000 to 960; the other three are refused and
    // must leave those figures unchanged. Adding or moving a paid case shifts every later row.
    const Case cases[] = {
        {"Makeover", 40, true, 60, 960},
        {"Makeover", 30, false, 60, 960},           // the client's price is not the server's
        {"Costly Makeover", 80, false, 60, 960},    // the server's wallet is short though the purse is not
        {"Unknown Makeover", 10, false, 60, 960},  // a quest the server asks nothing for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quest) + " at " + std::to_string(c.price));
        engine::GameObject& qo = engine.createObject(c.quest);
        auto& req = qo.addComponent<game::QuestWithPostAcceptReq>();
        req.needsMoney = true;
        req.requiredCountOfObject = c.price;
        req.disconnectWhenAccept = false;
        req.postAcceptRequirementsErrMsgs = {"come back with money"};
        engine::GameObject& go = engine.createObject("Tailor");
        auto& giver = go.addComponent<game::QuestGiverWithAcceptanceRequirements>();
        giver.disableIfOnline = false;
        giver.quests = {engine::Ref<game::Quest>(&req)};
        giver.player = engine::Ref<game::PlayerAttackComponent>(player);
        giver.currentQuest = engine::Ref<game::Quest>(&req);
        // The log runs on through all cases and Makeover appears in two of them, so acceptances
        // are compared as a before and after difference.
        const auto accepted = [&] {
            return std::count_if(log.lines().begin(), log.lines().end(),
                                 [&](const auto& l) { return l.text == "quest accepted: " + std::string(c.quest); });
        };
        const auto acceptedBefore = accepted();
        const std::size_t asked = received(NetworkCore::ACTION_PAY_QUEST_FEE).size();
        giver.acceptQuest();
        EXPECT_TRUE(giver.isPayingFee());
        // The second call must not send another request; the received count is checked to have
        // grown by exactly one, both on arrival and again at the end.
        giver.acceptQuest();  // a second tap while the server decides
        auto sent = waitReceived(NetworkCore::ACTION_PAY_QUEST_FEE, asked + 1);
        ASSERT_EQ(sent.size(), asked + 1);
        EXPECT_EQ(*sent.back().getText("quest"), c.quest);
        EXPECT_EQ(sent.back().getInt("price"), c.price);
        ASSERT_TRUE(pumpUntil([&] { return !giver.isPayingFee(); }));
        if (!c.given) {
            ASSERT_TRUE(pumpUntil([&] {
                const auto shown = shownMessages();
                return std::find(shown.begin(), shown.end(), "come back with money") != shown.end();
            }));
        }
        // Lets late work run before the checks that something did not happen, such as a refused
        // quest being accepted or a second fee request.
        flush();
        EXPECT_EQ(accepted() - acceptedBefore, c.given ? 1 : 0);
        EXPECT_EQ(records::money(server->store(), "alice", "$"), c.serverAfter);
        EXPECT_EQ(player->getLunchMoney(), c.clientAfter);
        EXPECT_EQ(received(NetworkCore::ACTION_PAY_QUEST_FEE).size(), asked + 1);
        // Clears open message boxes and this case's objects so that the next case starts without
        // them; quest objects with the same name are created again.
        for (auto* box : engine.findObjectsOfType<game::MessageBoxBase>()) engine.destroy(&box->gameObject());
        engine.destroy(&go);
        engine.destroy(&qo);
        flush();
    }
}

// The shipped locker keeper asks the rent the server charges for it without any seed.
TEST_F(StoreLoopback, TheShippedLockerRentIsTheFeeTheServerTakes) {
    engine::GameObject* keeper = game::ZELUtil::instantiate("LockerKeeper");
    ASSERT_NE(keeper, nullptr);
    auto* giver = keeper->getComponent<game::QuestGiverWithAcceptanceRequirements>();
    // The size is read only when the giver exists, and the check must pass before quests[0] is
    // used.
    ASSERT_TRUE(giver && giver->quests.size() == 1u);
    auto* rent = dynamic_cast<game::QuestWithPostAcceptReq*>(giver->quests[0].get());
    ASSERT_TRUE(rent && rent->needsMoney);
    giver->player = engine::Ref<game::PlayerAttackComponent>(player);
    giver->currentQuest = engine::Ref<game::Quest>(rent);
    const std::int64_t before = records::money(server->store(), "alice", "$");
    giver->acceptQuest();
    ASSERT_TRUE(pumpUntil([&] { return !giver->isPayingFee(); }));
    flush();
    // The rent is taken from the shipped quest, not written out here. Since the server refuses a
    // price that differs from its own fee, this fails if either side is changed alone. The rent
    // also has to fit within the seeded wallet of 100.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), before - rent->requiredCountOfObject);
    EXPECT_TRUE(log.contains("quest accepted: Locker Rent"));
}

// A player whose records are full: the server keeps nothing more and takes no money.
class FullRecords : public StoreLoopback {
protected:
    // The base seed runs first, so articles and money are as in the other tests. The 2000 extra
    // Bats each get their own serial and so fill separate records.
    void seed(servers::game::Store& s) override {
        StoreLoopback::seed(s);
        for (int i = 0; i < 2000; ++i) records::giveItem(s, "alice", "alice,srvfull" + std::to_string(i) + ",Bat", "Bat", 1);
    }
};

// Apple is in the catalog and costs 10 of the 100 available, so the full records are what stands
// in the way. The player sees the same message as for an article the server does not sell.
TEST_F(FullRecords, APurchaseBeyondTheBoundIsRefused) {
    VorlikItem* apple = offer("Apple");
    ASSERT_NE(apple, nullptr);
    store->onItemSelect(apple, true);
    EXPECT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }));
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"storeItemNotReady"});
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 100);
    EXPECT_EQ(owned("Apple"), 0);
}

} // namespace
