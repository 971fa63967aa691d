// The storage locker against the stand-in server: putting in within the limits, a refusal the server makes,
// taking out back to page 0, and the weight of what comes out.

#include "ExchangeFixture.h"

#include "economy/StorageInteraction.h"
#include "inventory/InventoryUI_New.h"
#include "world/interaction/Interactor.h"
#include "ui/LabelListItem.h"

#include <gmock/gmock.h>

namespace {

using game::StorageInteraction;
using game::StoragePutUI;

class Storage : public exchangetest::Exchange {
protected:
    StorageInteraction& locker() {
        return engine.createObject("Locker").addComponent<StorageInteraction>();
    }
    // The list of stored items once it shows `rows` of them.
    game::GenericListUI* storedList(std::size_t rows) {
        game::GenericListUI* list = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            for (auto* g : engine.findObjectsOfType<game::GenericListUI>())
                if (!g->destroyed && labels(*g).size() == rows) list = g;
            return list != nullptr;
        }));
        return list;
    }
    StoragePutUI& pick(StorageInteraction& l, game::VorlikItem& item) {
        l.onPutClicked();
        pumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(shown(), std::vector<std::string>{"storagePutTut"});
        dismiss();
        auto* inventory = live<game::InventoryUI_New>();
        EXPECT_NE(inventory, nullptr);
        inventory->onOverridedSelectItem(item);
        pumpFor(std::chrono::milliseconds(50));
        return *live<StoragePutUI>();
    }
};

TEST_F(Storage, OnlyWhoMayChangeTheHomeOpensTheLocker) {
    auto& interactor = engine.createObject("Hand").addComponent<game::Interactor>();
    locker().beInteractedBy("Open", interactor);
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(live<game::GenericListUI>(), nullptr);
}

TEST_F(Storage, PutWithinTheLimitsARefusalAndTakeBackToPageZero) {
    game::VorlikItem& cakes = carry("Cake", "alice,srv1,Cake", 150);
    StorageInteraction& l = locker();

    // Not sellable: refused, still picking.
    game::VorlikItem& bound = carry("Apple", "alice,srv2,Apple", 2);
    bound.canBeSold = false;
    l.onPutClicked();
    pumpFor(std::chrono::milliseconds(50));
    dismiss();
    live<game::InventoryUI_New>()->onOverridedSelectItem(bound);
    EXPECT_EQ(shown(), std::vector<std::string>{"cannotStoreItem"});
    dismiss();
    ASSERT_TRUE(live<game::InventoryUI_New>()->onOverridedSelectItem);
    live<game::InventoryUI_New>()->onOverridedSelectItem(cakes);
    pumpFor(std::chrono::milliseconds(50));
    StoragePutUI* put = live<StoragePutUI>();
    ASSERT_NE(put, nullptr);

    const std::pair<const char*, const char*> refused[] = {{"0", "pleaseEnterCountStorage"}, {"101", "maxItemsPerStorage"}};
    for (const auto& [count, key] : refused) {
        setInput(*put, count);
        put->onSellClicked();
        EXPECT_EQ(shown(), std::vector<std::string>{key}) << count;
        dismiss();
    }
    setInput(*put, "100");
    put->onSellClicked();
    EXPECT_EQ(shown(), std::vector<std::string>{"confirmPutStorage"});
    answerYes();
    ASSERT_TRUE(pumpUntil([&] { return shown() == std::vector<std::string>{"itemStored"}; }));
    dismiss();
    auto& store = server->store();
    EXPECT_EQ(servers::game::records::itemCount(store, "alice", "alice,srv1,Cake"), 50);

    // The server holds fewer than the client shows and refuses: the screen stays and takes input.
    servers::game::records::giveItem(store, "alice", "alice,srv1,Cake", "Cake", 10);
    put = &pick(l, cakes);
    setInput(*put, "40");
    const engine::Ref<StoragePutUI> stays(put);
    put->onSellClicked();
    answerYes();
    ASSERT_TRUE(pumpUntil([&] { return shown() == std::vector<std::string>{"somethingWrong"}; }));
    dismiss();
    EXPECT_TRUE(stays && !stays->destroyed && stays->isInputable());
    EXPECT_EQ(servers::game::records::itemCount(store, "alice", "alice,srv1,Cake"), 10);
    put->closeAndReOpenPreviousUI();
    pumpFor(std::chrono::milliseconds(50));

    // Taking out: the list, newest first, then the take screen, then page 0 again: empty.
    l.onTakeClicked();
    game::GenericListUI* list = storedList(1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(labels(*list)[0], "<color=#BDD2FC>100 Cake</color>");
    EXPECT_EQ(list->titleLabel->getText(), "Recently Stored");
    EXPECT_EQ(*received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).back().getText("sortBy"), "date");
    dynamic_cast<game::ButtonListItem*>(list->rows()[0])->onClick();
    pumpFor(std::chrono::milliseconds(50));
    // A handle: the take screen closes itself once the server gives the item back.
    const engine::Ref<game::StorageGetUI> taken = live<game::StorageGetUI>();
    ASSERT_TRUE(taken);
    const std::size_t asked = received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).size();
    taken->onBuyClicked();
    EXPECT_EQ(shown(), std::vector<std::string>{"confirmTakeStorageItem"});
    answerYes();
    ASSERT_TRUE(pumpUntil([&] { return !taken; }));
    EXPECT_EQ(servers::game::records::itemCount(store, "alice", "alice,srv1,Cake"), 110);
    // The list asks for page 0 again.
    ASSERT_TRUE(pumpUntil([&] { return received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).size() > asked; }));
    EXPECT_EQ(received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).back().getInt("pageNumber"), 0);

    // The sort button flips to the storage index, which sends an empty sort; the locker is empty now.
    ASSERT_TRUE(pumpUntil([&] { return list->isInputable(); }));
    list->onActionClicked();
    ASSERT_TRUE(pumpUntil([&] { return list->titleLabel->getText() == "Storage Index"; }));
    EXPECT_EQ(*received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).back().getText("sortBy"), "");
    ASSERT_TRUE(pumpUntil([&] { return list->rows().size() == 1 && dynamic_cast<game::LabelListItem*>(list->rows()[0]); }));
    EXPECT_EQ(dynamic_cast<game::LabelListItem*>(list->rows()[0])->label->getText(), "You have nothing in here");
}

// The server knows a stored item by serial and count only: the listed copy still weighs what the item weighs,
// and a bag without room for it leaves it in the locker.
TEST_F(Storage, AStoredItemKeepsItsWeightAndAFullBagLeavesItIn) {
    game::VorlikItem& apple = carry("Apple", "alice,srv3,Apple", 1);
    const float weight = apple.getCarryingWeight();
    ASSERT_GT(weight, 0.0f);
    StorageInteraction& l = locker();
    StoragePutUI& put = pick(l, apple);
    setInput(put, "1");
    put.onSellClicked();
    answerYes();
    ASSERT_TRUE(pumpUntil([&] { return shown() == std::vector<std::string>{"itemStored"}; }));
    dismiss();

    carry("Apple", "alice,srv4,Apple", 5);  // the bag's 5 are taken
    l.onTakeClicked();
    game::GenericListUI* list = storedList(1);
    ASSERT_NE(list, nullptr);
    dynamic_cast<game::ButtonListItem*>(list->rows()[0])->onClick();
    pumpFor(std::chrono::milliseconds(50));
    game::StorageGetUI* take = live<game::StorageGetUI>();
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(take->item);
    EXPECT_FLOAT_EQ(take->item->getCarryingWeight(), weight);
    take->onBuyClicked();
    EXPECT_EQ(shown(), std::vector<std::string>{"needBackPack"});
    EXPECT_TRUE(received(game::NetworkCore::ACTION_GET_FROM_STORAGE).empty());
}

} // namespace
