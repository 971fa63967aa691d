// Presents against the stand-in server: alice wraps part of a stack in a box, bob opens the gift once.

#include "ExchangeFixture.h"

#include "economy/PresentItems.h"
#include "inventory/InventoryUI_New.h"

#include <gmock/gmock.h>

namespace {

using game::PresentBox;
using game::PresentGift;

class Present : public exchangetest::Exchange {};

// Follows a gift from use to opening: using the box asks the server, OK opens the inventory with a
// picking callback, the picked stack opens the count panel, and the click there sends the wrap.
// Refusals on the way are checked right after the call, while server results are awaited with
// pumpUntil.
TEST_F(Present, AliceWrapsAndBobOpensOnce) {
    game::VorlikItem& cakes = carry("Cake", "alice,srv1,Cake", 5);
    auto& box = dynamic_cast<PresentBox&>(carry("PresentBox", "alice,srv3,PresentBox"));
    box.serialHash = "4242";
    EXPECT_TRUE(box.onInventoryUse(*player));
    ASSERT_TRUE(pumpUntil([&] { return shown() == std::vector<std::string>{"choosePresent"}; }));
    EXPECT_EQ(*received(game::NetworkCore::ACTION_USE_PRESENT)[0].getText("p2"), "4242");
    pressOk();
    auto* inventory = live<game::InventoryUI_New>();
    ASSERT_NE(inventory, nullptr);
    ASSERT_TRUE(inventory->onOverridedSelectItem);
    // A box of the same kind cannot go into the box.
    inventory->onOverridedSelectItem(box);
    EXPECT_EQ(shown(), std::vector<std::string>{"cannotChooseItem"});
    dismiss();
    // The refusal left the picking callback in place, so the same inventory takes the cakes once
    // the message is dismissed.
    inventory->onOverridedSelectItem(cakes);
    pumpFor(std::chrono::milliseconds(50));
    auto* wrap = live<game::PresentUI>();
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->presentSerial, "alice,srv3,PresentBox");
    // A count of 0 is refused and leaves the panel open, so the same wrap pointer serves the
    // second try.
    setInput(*wrap, "0");
    wrap->onSellClicked();
    EXPECT_EQ(shown(), std::vector<std::string>{"pleaseEnterCount"});
    dismiss();
    setInput(*wrap, "2");
    wrap->onSellClicked();
    auto& store = server->store();
    // The wrapped cakes leave alice's record: 5 carried minus 2 wrapped is 3.
    ASSERT_TRUE(pumpUntil([&] { return servers::game::records::itemCount(store, "alice", "alice,srv1,Cake") == 3; }));
    EXPECT_EQ(live<game::PresentUI>(), nullptr);

    // The gift changes hands; bob opens it and gets the two cakes, once.
    servers::game::records::giveItem(store, "alice", "alice,srv3,PresentBox", "PresentGift", 0);
    // The serial stays the same when the item becomes a gift, because the open request names the
    // gift by it.
    servers::game::records::giveItem(store, "bob", "alice,srv3,PresentBox", "PresentGift", 1);
    bobSends(req(game::NetworkCore::ACTION_OPEN_PRESENT).putText("p", "alice,srv3,PresentBox"));
    EXPECT_EQ(servers::game::records::itemCount(store, "bob", "alice,srv1,Cake"), 2);
    EXPECT_EQ(servers::game::records::itemCount(store, "bob", "alice,srv3,PresentBox"), 0);
    // The first open used the gift up, so the repeat must leave bob's count at 2, not 4.
    bobSends(req(game::NetworkCore::ACTION_OPEN_PRESENT).putText("p", "alice,srv3,PresentBox"));
    EXPECT_EQ(servers::game::records::itemCount(store, "bob", "alice,srv1,Cake"), 2);
}

TEST_F(Present, UsingAGiftSendsTheOpenRequestAtOnceAndAFullBoxOpensNoPick) {
    auto& gift = dynamic_cast<PresentGift&>(carry("PresentGift", "alice,srv4,PresentGift"));
    EXPECT_TRUE(gift.onInventoryUse(*player));
    flushToServer(*alice);
    ASSERT_EQ(received(game::NetworkCore::ACTION_OPEN_PRESENT).size(), 1u);
    EXPECT_EQ(*received(game::NetworkCore::ACTION_OPEN_PRESENT)[0].getText("p"), "alice,srv4,PresentGift");
    EXPECT_TRUE(shown().empty());

    // A box the server says is not empty: the screens close and nothing more.
    game::VorlikItem& cakes = carry("Cake", "alice,srv1,Cake", 5);
    auto& box = dynamic_cast<PresentBox&>(carry("PresentBox", "alice,srv3,PresentBox"));
    // Fills the box through the hub without any screen; the flush then makes sure the server has
    // the wrap before the box is used.
    alice->wrapPresent("alice,srv3,PresentBox", "", cakes.sn.value(), 1);
    flushToServer(*alice);
    box.onInventoryUse(*player);
    ASSERT_TRUE(pumpUntil([&] { return !received(game::NetworkCore::ACTION_USE_PRESENT).empty(); }));
    // There is no condition to wait for when nothing should appear, so a fixed time lets the
    // server's answer arrive before the check.
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(live<game::InventoryUI_New>(), nullptr);
}

// A box and apples the server granted without serials (a seed, a reward): the client names them when it uses
// the box and wraps, and the server binds its serial-less ones to those names.
TEST_F(Present, AGrantedBoxWithoutSerialWrapsAGrantedStack) {
    auto& store = server->store();
    game::VorlikItem& apples = carry("Apple", "", 2);
    auto& box = dynamic_cast<PresentBox&>(carry("PresentBox", ""));
    // With both serials cleared, the has_value() checks below can hold only because using the box
    // and wrapping assigned them.
    apples.sn.reset();
    box.sn.reset();
    EXPECT_TRUE(box.onInventoryUse(*player));
    ASSERT_TRUE(pumpUntil([&] { return shown() == std::vector<std::string>{"choosePresent"}; }));
    ASSERT_TRUE(box.sn.has_value());
    EXPECT_EQ(servers::game::records::itemCount(store, "alice", *box.sn), 1);
    pressOk();
    auto* inventory = live<game::InventoryUI_New>();
    ASSERT_TRUE(inventory && inventory->onOverridedSelectItem);
    inventory->onOverridedSelectItem(apples);
    pumpFor(std::chrono::milliseconds(50));
    auto* wrap = live<game::PresentUI>();
    ASSERT_NE(wrap, nullptr);
    setInput(*wrap, "1");
    wrap->onSellClicked();
    ASSERT_TRUE(apples.sn.has_value());
    ASSERT_TRUE(pumpUntil([&] { return servers::game::records::itemCount(store, "alice", *box.sn) == 0; }));
    // One of the two apples is left. The server may hold it under the serial-less key or under the
    // new serial, so the two counts are added.
    EXPECT_EQ(servers::game::records::itemCount(store, "alice", "?Apple") +
                  servers::game::records::itemCount(store, "alice", *apples.sn), 1);
}

TEST(PresentPick, CurrencyStacksAndSellableItemsOtherThanTheBoxKind) {
    engine::Engine eng;
    auto& box = eng.createObject("PresentBox").addComponent<PresentBox>();
    struct Case {
        const char* name;
        bool auctionable, wrappable;
    } cases[] = {{"VIP Token", false, true}, {"Name Tag", false, true}, {"Cake", true, true}, {"Cake", false, false},
                 {"PresentBox", true, false}};
    // The candidates are all plain GroupedItem components, so just the name and the flag tell them
    // apart: Cake follows the flag, the two currency names pass without it, and PresentBox fails
    // despite it.
    for (const Case& c : cases) {
        auto& item = eng.createObject(c.name).addComponent<game::GroupedItem>();
        item.isAuctionable = c.auctionable;
        EXPECT_EQ(box.canWrap(item), c.wrappable) << c.name;
    }
}

} // namespace
