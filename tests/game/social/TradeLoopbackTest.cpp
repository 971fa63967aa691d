// A trade between alice's client and bob's hub on the stand-in server: opening, rows as the server reports
// them, a covered screen, sealing on both sides and the swap, and leaving the peace area.

#include "ExchangeFixture.h"

#include "economy/TradeItemUI.h"
#include "economy/TradeUI.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "ui/MessageUI.h"
#include "world/interaction/InteractionUI.h"

#include <gmock/gmock.h>

namespace {

using game::TradeUI;
using testing::HasSubstr;

// Plays a whole trade over real messages: alice's client holds the screen under test, while bob is
// a bare hub whose half is sent by hand. open() brings both into the trade and returns the live
// screen; the tests then pump frames until a row, a seal or a closing shows. Outcomes are read
// from the screen, from the server's store and from the requests that reached the server. A
// finished trade destroys its screen, so tests that go that far hold an engine::Ref beside the
// plain reference. The last test needs no server and checks only which items may go in.
class Trade : public exchangetest::Exchange {
protected:
    // alice asks, bob accepts from his inbox; alice's client opens the screen and both join the trade.
    TradeUI& open() {
        // bob's screens are not in this engine: his hub only sends.
        bob->setMessageHandler(game::NetworkCore::ACTION_TRADE_ACCEPT, [](const gs::Object&) {});
        alice->sendTradeRequest("bob");
        // bob's answer travels on another connection, so alice's request is pushed out first;
        // otherwise the accept could overtake the request it answers.
        flushToServer(*alice);
        bobSends(req(game::NetworkCore::ACTION_TRADE_ACCEPT).putText("from", "alice"));
        EXPECT_TRUE(pumpUntil([&] { return live<TradeUI>() != nullptr; }));
        TradeUI* screen = live<TradeUI>();
        // No screen polls for bob, so this one refresh, with the counter of someone who has seen
        // nothing yet, stands for his joining.
        bobSends(req(game::NetworkCore::ACTION_TRADE_REFRESH).putInt("modCount", 0));
        return *screen;
    }
    // "Accept Trade" from the options the action button opens.
    void chooseAccept(TradeUI& screen) {
        screen.onActionClicked();
        game::GenericListUI* options = nullptr;
        // A TradeUI is itself found as a GenericListUI, and a destroyed list can still turn up, so
        // both are passed over.
        for (auto* l : engine.findObjectsOfType<game::GenericListUI>())
            if (l != &screen && !l->destroyed) options = l;
        // A failed ASSERT leaves only this helper, not the test that called it; the callers check
        // for "sealTrade" straight afterwards and stop there.
        ASSERT_NE(options, nullptr);
        pumpFor(std::chrono::milliseconds(50));
        // Guards the index below: row 1 is "Accept Trade" only while the list is "Add Item",
        // "Accept Trade".
        ASSERT_EQ(labels(*options).size(), 2u);
        dynamic_cast<game::ButtonListItem*>(options->rows()[1])->onClick();
        pumpFor(std::chrono::milliseconds(50));
    }
    // The row count must match exactly and row i must contain words[i]. Part of a label is enough
    // because labels carry colour markup: {"Receive:"} fits one row of
    // "<color=#EDF04E>Receive:</color> ..." but not two rows. It returns false instead of failing,
    // so it can be polled.
    bool rowsSay(TradeUI& screen, const std::vector<std::string>& words) {
        const auto texts = labels(screen);
        if (texts.size() != words.size()) return false;
        for (std::size_t i = 0; i < words.size(); ++i)
            if (texts[i].find(words[i]) == std::string::npos) return false;
        return true;
    }
};

TEST_F(Trade, BothSidesAddAndSealThenTheServerSwapsAndBothScreensClose) {
    game::VorlikItem& cakes = carry("Cake", "alice,srv1,Cake", 5);
    // bob's goods exist only in the server's store, as he has no inventory on this client.
    servers::game::records::giveItem(server->store(), "bob", "bob,srv2,Apple", "Apple", 3);
    TradeUI& screen = open();
    // Taken while the screen is alive: once the trade ends, only the Ref can tell whether the
    // object is still there.
    const engine::Ref<TradeUI> ref(&screen);
    EXPECT_EQ(screen.titleLabel->getText(), "Trade");

    // The waiting panel goes once both are in.
    ASSERT_TRUE(pumpUntil([&] { return ref && !screen.waitingBox->activeSelf(); }));
    bobSends(req(game::NetworkCore::ACTION_TRADE_ADD).putText("itemId", "bob,srv2,Apple").putInt("count", 3));
    ASSERT_TRUE(pumpUntil([&] { return rowsSay(screen, {"Receive:"}); }));
    EXPECT_THAT(labels(screen)[0], HasSubstr("<color=#EDF04E>Receive:</color>  <color=#BDD2FC>3 Apple</color>"));

    // alice puts two of her five cakes in.
    auto* sell = game::ZELUtil::findOrCreate<game::TradeSellUI>();
    ASSERT_NE(sell, nullptr);
    sell->setItem(cakes);
    pumpFor(std::chrono::milliseconds(50));
    // One more than the five she carries: the amount is refused with a message, and the same sell
    // screen then takes a valid 2.
    setInput(*sell, "6");
    sell->onSellClicked();
    EXPECT_EQ(shown(), std::vector<std::string>{"youDontHaveThatManyToStore"});
    dismiss();
    setInput(*sell, "2");
    sell->onSellClicked();
    ASSERT_TRUE(pumpUntil([&] { return labels(screen).size() == 2; }));
    // Contains rather than an index, so the test does not depend on where the new row lands beside
    // bob's.
    EXPECT_THAT(labels(screen), testing::Contains(HasSubstr("<color=#FF3300>Give:</color>  <color=#BDD2FC>2 Cake</color>")));

    // Sealing through the options.
    screen.onActionClicked();
    auto* options = [&] {
        for (auto* l : engine.findObjectsOfType<game::GenericListUI>())
            if (l != &screen && !l->destroyed) return l;
        return static_cast<game::GenericListUI*>(nullptr);
    }();
    ASSERT_NE(options, nullptr);
    pumpFor(std::chrono::milliseconds(50));
    ASSERT_EQ(labels(*options), (std::vector<std::string>{"Add Item", "Accept Trade"}));
    dynamic_cast<game::ButtonListItem*>(options->rows()[1])->onClick();
    ASSERT_TRUE(pumpUntil([&] { return shown() == std::vector<std::string>{"sealTrade"}; }));
    answerYes();
    // Her own flag is up as soon as she says yes. isCommitted has to be waited for, and with it
    // the waiting panel is back until bob seals too.
    EXPECT_TRUE(screen.committedByMe);
    ASSERT_TRUE(pumpUntil([&] { return screen.isCommitted; }));
    EXPECT_TRUE(screen.waitingBox->activeSelf());

    bobSends(req(game::NetworkCore::ACTION_TRADE_COMMIT));
    ASSERT_TRUE(pumpUntil([&] { return !ref || ref->destroyed; }));
    // The exit request is expected after a completed trade as well, not only when a player walks
    // out.
    ASSERT_TRUE(pumpUntil([&] { return !received(game::NetworkCore::ACTION_TRADE_EXIT).empty(); }));
    auto& store = server->store();
    // A stack keeps its item id when it changes hands, so bob is asked for "alice,srv1,Cake". Of 5
    // cakes 2 go over and 3 stay; all 3 apples leave bob.
    EXPECT_EQ(servers::game::records::itemCount(store, "alice", "alice,srv1,Cake"), 3);
    EXPECT_EQ(servers::game::records::itemCount(store, "bob", "alice,srv1,Cake"), 2);
    EXPECT_EQ(servers::game::records::itemCount(store, "alice", "bob,srv2,Apple"), 3);
    EXPECT_EQ(servers::game::records::itemCount(store, "bob", "bob,srv2,Apple"), 0);
}

TEST_F(Trade, ASealUndoneByThePartnersTakeBackIsAskedForAgainAndTheTradeCompletes) {
    servers::game::records::giveItem(server->store(), "bob", "bob,srv2,Apple", "Apple", 3);
    // Same name but another id, so this stack makes its own row and can be taken back alone.
    servers::game::records::giveItem(server->store(), "bob", "bob,srv3,Apple", "Apple", 1);
    TradeUI& screen = open();
    const engine::Ref<TradeUI> ref(&screen);
    bobSends(req(game::NetworkCore::ACTION_TRADE_ADD).putText("itemId", "bob,srv2,Apple").putInt("count", 3));
    bobSends(req(game::NetworkCore::ACTION_TRADE_ADD).putText("itemId", "bob,srv3,Apple").putInt("count", 1));
    ASSERT_TRUE(pumpUntil([&] { return labels(screen).size() == 2; }));
    chooseAccept(screen);
    ASSERT_EQ(shown(), std::vector<std::string>{"sealTrade"});
    answerYes();
    ASSERT_TRUE(pumpUntil([&] { return screen.isCommitted; }));

    // bob takes the single apple back and seals: alice's seal went with the change.
    bobSends(req(game::NetworkCore::ACTION_TRADE_REMOVE).putText("itemId", "bob,srv3,Apple"));
    bobSends(req(game::NetworkCore::ACTION_TRADE_COMMIT));
    // isCommitted was already true from alice's seal, so the row count is what shows that the
    // change arrived.
    ASSERT_TRUE(pumpUntil([&] { return labels(screen).size() == 1 && screen.isCommitted; }));
    // The seal that stands now is bob's, which is why alice may be asked again.
    EXPECT_FALSE(screen.committedByMe);
    EXPECT_EQ(screen.waitingLabel->getText(), game::MessageUI::translate("finishTradeNow"));
    chooseAccept(screen);
    ASSERT_EQ(shown(), std::vector<std::string>{"sealTrade"});
    answerYes();
    ASSERT_TRUE(pumpUntil([&] { return !ref || ref->destroyed; }));
    EXPECT_EQ(servers::game::records::itemCount(server->store(), "alice", "bob,srv2,Apple"), 3);
    EXPECT_EQ(servers::game::records::itemCount(server->store(), "bob", "bob,srv3,Apple"), 1);
}

TEST_F(Trade, AnswersWhileCoveredChangeNothingNotEvenTheCounter) {
    servers::game::records::giveItem(server->store(), "bob", "bob,srv2,Apple", "Apple", 3);
    TradeUI& screen = open();
    // The counter must have left zero first, or "unchanged" could just mean that no answer had
    // come yet.
    ASSERT_TRUE(pumpUntil([&] { return screen.modCount > 0; }));
    const int counter = screen.modCount;
    game::ZELUtil::getInstance()->showMessage(std::string("somethingWrong"), true);
    pumpFor(std::chrono::milliseconds(100));
    ASSERT_FALSE(screen.isInputable());
    bobSends(req(game::NetworkCore::ACTION_TRADE_ADD).putText("itemId", "bob,srv2,Apple").putInt("count", 1));
    const std::size_t asked = received(game::NetworkCore::ACTION_TRADE_REFRESH).size();
    // Two more refreshes rather than one, so that an answer holding bob's apple has time to arrive
    // and be ignored.
    ASSERT_TRUE(pumpUntil([&] { return received(game::NetworkCore::ACTION_TRADE_REFRESH).size() >= asked + 2; }));
    EXPECT_EQ(screen.modCount, counter);
    EXPECT_TRUE(labels(screen).empty());
    // Each refresh sent while covered carried the old counter.
    EXPECT_EQ(received(game::NetworkCore::ACTION_TRADE_REFRESH).back().getInt("modCount"), counter);
    dismiss();
    // bob sends nothing again: because the old counter was kept, the apple is still reported once
    // the screen is uncovered.
    ASSERT_TRUE(pumpUntil([&] { return labels(screen).size() == 1; }));
    EXPECT_GT(screen.modCount, counter);
}

TEST_F(Trade, ATimedOutRefreshChangesNothingAndTheLoopGoesOn) {
    TradeUI& screen = open();
    ASSERT_TRUE(pumpUntil([&] { return screen.modCount > 0; }));
    const int counter = screen.modCount;
    const std::size_t asked = received(game::NetworkCore::ACTION_TRADE_REFRESH).size();
    // Called by hand with the timeout flag and no answer, so no real timeout has to be waited out.
    screen.onRefreshAnswer(true, nullptr);
    EXPECT_EQ(screen.modCount, counter);
    EXPECT_FALSE(screen.isClosing);
    ASSERT_TRUE(pumpUntil([&] { return received(game::NetworkCore::ACTION_TRADE_REFRESH).size() > asked; }));
}

TEST_F(Trade, LeavingThePeaceAreaExitsTheTradeAndClosesWithoutAsking) {
    TradeUI& screen = open();
    const engine::Ref<TradeUI> ref(&screen);
    ASSERT_TRUE(pumpUntil([&] { return !received(game::NetworkCore::ACTION_TRADE_REFRESH).empty(); }));
    player->isInPeaceArea = false;
    ASSERT_TRUE(pumpUntil([&] { return !ref || ref->destroyed; }));
    // Unlike the back button, which asks "quitTradeConf" first.
    EXPECT_TRUE(shown().empty());
    ASSERT_TRUE(pumpUntil([&] { return !received(game::NetworkCore::ACTION_TRADE_EXIT).empty(); }));
}

TEST_F(Trade, TheBackButtonAsksAndTheTakeBackIsOnlyForOnesOwnItem) {
    game::VorlikItem& cakes = carry("Cake", "alice,srv1,Cake", 5);
    TradeUI& screen = open();
    const engine::Ref<TradeUI> ref(&screen);
    pumpFor(std::chrono::milliseconds(50));
    screen.closeAndReOpenPreviousUI();
    EXPECT_EQ(shown(), std::vector<std::string>{"quitTradeConf"});
    dismiss();
    EXPECT_TRUE(ref && !ref->destroyed);

    auto* view = game::ZELUtil::findOrCreate<game::TradeViewUI>();
    ASSERT_NE(view, nullptr);
    // The second argument names the owner. The item stays the same in both tries, so the refusal
    // rests on that name and not on the id, which starts with "alice" each time.
    view->setItem(cakes, "bob");
    pumpFor(std::chrono::milliseconds(50));
    view->onBuyClicked();
    EXPECT_EQ(shown(), std::vector<std::string>{"youDontOwnThis"});
    dismiss();
    view->setItem(cakes, "alice");
    view->onBuyClicked();
    ASSERT_TRUE(pumpUntil([&] { return !received(game::NetworkCore::ACTION_TRADE_REMOVE).empty(); }));
    // The cakes were never put into the trade; only the request that leaves the client is checked
    // here.
    EXPECT_EQ(*received(game::NetworkCore::ACTION_TRADE_REMOVE)[0].getText("itemId"), "alice,srv1,Cake");
}

// The accepting player's client is told twice, by its request's answer and by the server's message: the
// second word of the same trade leaves the open screen alone rather than close it under the player's hands.
TEST_F(Trade, ASecondWordOfTheSameTradeLeavesTheOpenScreenAlone) {
    ASSERT_NE(game::ZELUtil::findOrCreate<game::InteractionUI>(), nullptr);
    pumpFor(std::chrono::milliseconds(50));
    TradeUI& screen = open();
    const engine::Ref<TradeUI> ref(&screen);
    pumpFor(std::chrono::milliseconds(50));
    server->sendTo("alice", req(game::NetworkCore::ACTION_TRADE_ACCEPT).putText("with", "bob"));
    // Nothing is expected to happen, so there is no condition to wait for and a fixed span is
    // pumped instead.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(ref && !ref->destroyed);
    EXPECT_EQ(live<TradeUI>(), &screen);
}

// The item's name matters beside its flags: sellable but not auctionable lets "Name Tag" in and
// keeps "Cake" out, while "VIP Token" goes in with neither flag. "Cake" needs both.
TEST(TradePick, CurrencyStacksAndSellableRepairableItemsGoIn) {
    engine::Engine eng;
    struct Case {
        const char* name;
        bool auctionable, sellable, tradable;
    } cases[] = {{"VIP Token", false, false, true}, {"Name Tag", false, true, true}, {"Cake", true, true, true},
                 {"Cake", false, true, false}, {"Cake", true, false, false}};
    for (const Case& c : cases) {
        auto& o = eng.createObject(c.name);
        auto& item = o.addComponent<game::GroupedItem>();
        item.isAuctionable = c.auctionable;
        item.canBeSold = c.sellable;
        EXPECT_EQ(TradeUI::isTradable(item), c.tradable) << c.name << c.auctionable << c.sellable;
    }
}

} // namespace
