// A home's layout between its owner and a visitor through the stand-in server: the owner's changes reach
// the visitor, nobody else's do, and an owner whose home item leaves is sent to the home base.

#include "RemotesFixture.h"

#include "actors/TemplateKinds.h"
#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "gameserver_server/FeatureHandlers.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "economy/ComputerUI.h"
#include "economy/StorageInteraction.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"
#include "world/interaction/Interactor.h"

namespace {

using game::FurnitureItem;
using game::NetworkCore;
using game::OwnedHomeQuestInitializer;

class HomeRoom : public remotestest::RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        game::ZELUtil::registerTypes();
        game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
        game::GameStart::onlineMap = "Suite01";
        ASSERT_TRUE(engine.scenes().loadScene("Suite01"));
        engine.step(0);
    }
    void TearDown() override {
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        RemotesTest::TearDown();
    }

    // Alice's hub in the room of that name, with the home's set-up; optionally owning the home.
    void aliceIn(const std::string& room, bool owner) {
        makeHub([room](game::PlayerAttackComponent& p) {
            p.nickName = "alice";
            p.expliciteRoomNameToGoTo = room;
        });
        if (owner) {
            auto& o = engine.createObject("Suite");
            auto& item = o.addComponent<game::RealEstateItem>();
            item.scene = "Suite01";
            item.isIdless = true;
            homeItem = &item;
            playerComponent->itemList.emplace_back(&item);
        }
        ASSERT_TRUE(wait([&] { return inRoom(); }));
        ASSERT_EQ(hub->currentRoom->name(), room);
        auto& setupObject = engine.createObject("QuestInitializer");
        setupObject.setActive(false);
        home = &setupObject.addComponent<OwnedHomeQuestInitializer>();
        setupObject.setActive(true);
        game::QuestInitializer::instance = home;
        engine.step(0);
    }

    int ownedPieces() const {
        int n = 0;
        for (auto* f : engine.findObjectsOfType<FurnitureItem>()) n += f->owned;
        return n;
    }
    void bobSendsLayoutToServer(const std::string& text) {
        bob->sendExtensionRequest("z", gs::Object()
                                           .putShort("a", NetworkCore::ACTION_UPDATE_FURNITURE)
                                           .putBytes("furnituresString", NetworkCore::stringToBytes(text)));
    }
    // The newest layout bob was sent, and how many.
    const gs::Object* layoutAtBob(int* count = nullptr) const {
        const gs::Object* last = nullptr;
        int n = 0;
        for (const gs::Event& e : bobEvents)
            if (e.kind == gs::EventKind::ExtensionResponse && e.params &&
                e.params->getShort("a") == NetworkCore::ACTION_UPDATE_FURNITURE) {
                last = &*e.params;
                ++n;
            }
        if (count) *count = n;
        return last;
    }
    game::ConfirmationUI* confirmation() const {
        engine::GameObject* o = engine.find("ConfirmationUI");
        auto* ask = o ? o->getComponent<game::ConfirmationUI>() : nullptr;
        return ask && !ask->messages.empty() ? ask : nullptr;
    }

    OwnedHomeQuestInitializer* home = nullptr;
    engine::Ref<game::RealEstateItem> homeItem;
};

TEST_F(HomeRoom, VisitorFollowsTheOwnersLayout) {
    aliceIn("Suite01_bob", false);
    bobInRoom("Suite01_bob");
    aliceMovesTo(0, 0, 0);
    bobMovesTo(1, 0, 1);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    EXPECT_FALSE(home->canChangeHome());
    bobSendsLayoutToServer("Chair,1.5,0,-2.25,0,0.7071068,0,0.7071068|Lamp,0,1,0,0,0,0,1");
    ASSERT_TRUE(wait([&] { return ownedPieces() == 2; }));
    EXPECT_EQ(home->layoutText, "Chair,1.5,0,-2.25,0,0.7071068,0,0.7071068|Lamp,0,1,0,0,0,0,1");
    // A text the visitor cannot take whole changes nothing.
    bobSendsLayoutToServer("Chair,1,1,1,0,0,0,1|Rocket,0,0,0,0,0,0,1");
    ASSERT_TRUE(wait([&] { return log.contains(engine::LogLevel::Warning, std::string("home layout refused")); }));
    engine.step(0);
    EXPECT_EQ(ownedPieces(), 2);
}

TEST_F(HomeRoom, AnotherVisitorsLayoutIsIgnored) {
    aliceIn("Suite01_carol", false);
    bobInRoom("Suite01_carol");
    aliceMovesTo(0, 0, 0);
    bobMovesTo(1, 0, 1);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    // Not bob's home: the server neither keeps nor relays it.
    bobSendsLayoutToServer("Chair,1,0,1,0,0,0,1");
    bob->sendExtensionRequest("z", gs::Object().putShort("a", NetworkCore::ACTION_GET_FURNITURE));
    ASSERT_TRUE(wait([&] {
        return std::any_of(bobEvents.begin(), bobEvents.end(), [](const gs::Event& e) {
            return e.kind == gs::EventKind::ExtensionResponse && e.params &&
                   e.params->getShort("a") == NetworkCore::ACTION_GET_FURNITURE;
        });
    }));
    // Alice's own answer comes after anything the server sent her before it.
    bool answered = false;
    hub->getFurniture([&](bool, const gs::Object*) { answered = true; });
    ASSERT_TRUE(wait([&] { return answered; }));
    engine.step(0);
    EXPECT_EQ(ownedPieces(), 0);
    // Should such a message come through all the same, a sender who is no owner is not followed.
    gs::Object forged;
    forged.putShort("a", NetworkCore::ACTION_UPDATE_FURNITURE).putText("playerName", "bob");
    forged.putBytes("furnituresString", NetworkCore::stringToBytes("Chair,1,0,1,0,0,0,1"));
    home->onServerData(forged);
    engine.step(0);
    EXPECT_EQ(ownedPieces(), 0);
    EXPECT_EQ(home->layoutText, "");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, std::string("not the owner; ignored")));
}

TEST_F(HomeRoom, OwnersChangeReachesTheVisitorAndATradedHomeSendsTheOwnerAway) {
    aliceIn("Suite01_alice", true);
    bobInRoom("Suite01_alice");
    ASSERT_TRUE(home->canChangeHome());
    advanceGameTime(1.5);   // the owner's home-item watch is running
    // At login the owner's home is laid out from the item and shown to those already in the room.
    homeItem->furnitures = "Lamp,0,0,-1,0,0,0,1";
    home->onHomeLogin();
    ASSERT_TRUE(wait([&] { return layoutAtBob() != nullptr; }));
    EXPECT_EQ(NetworkCore::bytesToString(*layoutAtBob()->getBytes("furnituresString")), "Lamp,0,0,-1,0,0,0,1");
    EXPECT_EQ(ownedPieces(), 1);
    FurnitureItem* chair = game::instantiateOfKind<FurnitureItem>("Chair", "furniture");
    ASSERT_NE(chair, nullptr);
    playerComponent->movingTransform().setPosition({2, 0, 1});
    ASSERT_TRUE(chair->pickUp(*playerComponent));
    int sent = 0;
    ASSERT_TRUE(wait([&] { return layoutAtBob(&sent) && sent == 2; }));
    const gs::Object* message = layoutAtBob();
    EXPECT_EQ(*message->getText("playerName"), "alice");
    const std::string both = "Lamp,0,0,-1,0,0,0,1|Chair,2,0,1,0,0,0,1";
    EXPECT_EQ(NetworkCore::bytesToString(*message->getBytes("furnituresString")), both);
    EXPECT_EQ(homeItem->furnitures, both);
    // A visitor who asks later gets the same layout from the server.
    bob->sendExtensionRequest("z", gs::Object().putShort("a", NetworkCore::ACTION_GET_FURNITURE));
    const gs::Object* asked = nullptr;
    ASSERT_TRUE(wait([&] {
        for (const gs::Event& e : bobEvents)
            if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == NetworkCore::ACTION_GET_FURNITURE)
                asked = &*e.params;
        return asked != nullptr;
    }));
    EXPECT_EQ(NetworkCore::bytesToString(*asked->getBytes("furnituresString")), both);
    EXPECT_TRUE(homeItem->requiresUpdate);
    // The owner's furnishing menu opens the furniture store, two frames after the menu and the inventory close.
    ASSERT_TRUE(homeItem->doOnInventoryUse(*playerComponent));
    engine.step(0);
    auto rows = homeItem->furnishingMenu->rows();
    ASSERT_EQ(rows.size(), 5u);
    game::ComputerUI::storeId.clear();
    game::ComputerUI::isStaticStore = false;
    dynamic_cast<game::ButtonListItem*>(rows[0])->onClick();
    engine.step(0);
    EXPECT_EQ(game::ComputerUI::storeId, "");
    engine.step(0);
    engine.step(0);
    EXPECT_EQ(game::ComputerUI::storeId, "STC-Furn1");
    EXPECT_TRUE(game::ComputerUI::isStaticStore);
    // The home item leaves alice (traded away): within about a second she is on her way to the home base.
    std::erase_if(playerComponent->itemList, [&](const auto& r) { return r.get() == homeItem.get(); });
    advanceGameTime(1.5);
    EXPECT_TRUE(home->isLeaving);
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");
}

// A suite the server has no record of: the set-up registers it at login and offers it for sale; the
// purchase needs 500 VIP tokens.
TEST_F(HomeRoom, UnknownSuiteIsRegisteredAndOffered) {
    using P = game::PlayerAttackComponent;
    engine.scenes().registerScene("ST_13a", [](engine::Scene&) {});
    ASSERT_TRUE(engine.scenes().loadScene("ST_13a"));
    engine.step(0);
    game::GameStart::onlineMap = "ST_13a";
    P::currentSuiteId = "s-1";
    P::currentBuildingId = "b-7";
    P::currentSuiteScene = "ST_13a";
    makeHub([](P& p) { p.nickName = "alice"; });
    auto& setupObject = engine.createObject("QuestInitializer");
    setupObject.setActive(false);
    auto* suite = &setupObject.addComponent<game::SuiteInitializer>();
    setupObject.setActive(true);
    engine.step(0);
    ASSERT_TRUE(wait([&] { return inRoom(); }));
    EXPECT_EQ(hub->currentRoom->name(), "ST_13a_s-1");
    auto& store = server->store();
    ASSERT_TRUE(wait([&] { return store.get("suite", "s-1").has_value(); }));
    const gs::Bytes row = *store.get("suite", "s-1");
    EXPECT_EQ(std::string(row.begin(), row.end()), "ST_13a|b-7|");
    game::ConfirmationUI* ask = nullptr;
    ASSERT_TRUE(wait([&] {
        engine::GameObject* o = engine.find("ConfirmationUI");
        ask = o ? o->getComponent<game::ConfirmationUI>() : nullptr;
        return ask && !ask->messages.empty();
    }));
    EXPECT_EQ(ask->messages.front(), "buyHousePrompt");
    // Too few tokens: the offer of more, and no purchase.
    auto& tokens = engine.createObject("VIP Token").addComponent<game::VipToken>();
    tokens.setCount(499);
    playerComponent->itemList.emplace_back(&tokens);
    suite->buyHouse();
    flushToServer();
    EXPECT_TRUE(received(NetworkCore::ACTION_BUY_HOUSE).empty());
    EXPECT_FALSE(store.get("realEstate", "s-1").has_value());
    tokens.setCount(500);
    servers::game::records::setMoney(store, "alice", "VIPs", 500);
    suite->buyHouse();
    ASSERT_TRUE(wait([&] { return store.get("realEstate", "s-1").has_value(); }));
    // The server takes the tokens; the client's stack changes only by the server's queued change.
    EXPECT_EQ(servers::game::records::money(store, "alice", "VIPs"), 0);
}

// Using a home's item from the inventory asks the server whether the player owns it; only then does it
// offer the way home.
TEST_F(HomeRoom, HomeItemUseAsksTheServerFirst) {
    aliceIn("Suite01_alice", false);
    auto& store = server->store();
    servers::game::records::setRealEstate(store, "mine", "alice", "alice,home,mine");
    servers::game::records::giveItem(store, "alice", "alice,home,mine", "House", 1);
    struct Case {
        const char* id;
        const char* sn;
        bool offered;
    };
    for (const Case& c : {Case{"bobs", "alice,home,bobs", false}, Case{"mine", "alice,home,mine", true}}) {
        SCOPED_TRACE(c.id);
        auto& o = engine.createObject("House");
        auto& item = o.addComponent<game::RealEstateItem>();
        item.scene = "ST_13a";
        item.id = c.id;
        item.sn = c.sn;
        const std::size_t asked = received(NetworkCore::ACTION_VALIDATE_REALESTATE_OWNER).size();
        EXPECT_TRUE(item.onInventoryUse(*playerComponent));
        ASSERT_TRUE(wait([&] { return received(NetworkCore::ACTION_VALIDATE_REALESTATE_OWNER).size() > asked; }));
        if (c.offered) {
            ASSERT_TRUE(wait([&] { return confirmation() != nullptr; }));
            EXPECT_EQ(confirmation()->messages.front(), "Go Home");
        } else {
            bool answered = false;   // the hub's answers come in order: after this one, the first is in
            hub->getFurniture([&](bool, const gs::Object*) { answered = true; });
            ASSERT_TRUE(wait([&] { return answered; }));
            engine.step(0);
            EXPECT_EQ(confirmation(), nullptr);
        }
    }
}

// The room must be the own home's exactly: a room whose name only begins with it is someone else's.
TEST_F(HomeRoom, OnlyTheOwnHomesRoomLetsTheHomeBeChanged) {
    aliceIn("Suite01_alice_2", true);
    EXPECT_EQ(home->getHomeItem(), homeItem.get());
    EXPECT_FALSE(home->canChangeHome());
}

// The owner sells a placed piece from its menu: the store is told the template's name, and the scene's
// numbered object keeps its name.
TEST_F(HomeRoom, OwnerSellsAPieceByItsTemplateName) {
    aliceIn("Suite01_alice", true);
    ASSERT_TRUE(home->loadLayout("Lamp,0,0,0,0,0,0,1|Chair,1,0,1,0,0,0,1"));
    engine.step(0);
    game::OwnedInteractiveObject* chair = nullptr;
    for (auto* o : engine.findObjectsOfType<game::OwnedInteractiveObject>())
        if (o->name().starts_with("Chair_")) chair = o;
    ASSERT_NE(chair, nullptr);
    const std::string numbered = chair->name();
    ASSERT_TRUE(chair->canChangeHome);
    chair->getComponent<FurnitureItem>()->sn = "alice,1,Chair";   // a piece the server knows
    auto& someone = engine.createObject("Someone").addComponent<game::Interactor>();
    chair->beInteractedBy("Sell", someone);
    ASSERT_TRUE(wait([&] { return !received(NetworkCore::ACTION_SELL_TO_STORE).empty(); }));
    const gs::Object sale = received(NetworkCore::ACTION_SELL_TO_STORE).front();
    EXPECT_EQ(*sale.getText("itemName"), "Chair");
    EXPECT_EQ(sale.getInt("count"), 1);
    EXPECT_EQ(chair->name(), numbered);
}

// The home's locker opens its menu for the owner only.
class HomeLocker : public HomeRoom {
protected:
    game::GenericListUI* touchLocker() {
        auto& interactor = engine.createObject("Hand").addComponent<game::Interactor>();
        engine.createObject("Locker").addComponent<game::StorageInteraction>().beInteractedBy("Open", interactor);
        for (int i = 0; i < 3; ++i) engine.step(0.05);
        for (auto* l : engine.findObjectsOfType<game::GenericListUI>())
            if (!l->destroyed) return l;
        return nullptr;
    }
};

TEST_F(HomeLocker, AVisitorGetsNoMenu) {
    aliceIn("Suite01_bob", false);
    EXPECT_EQ(touchLocker(), nullptr);
}

TEST_F(HomeLocker, TheOwnerGetsTakeAndStore) {
    aliceIn("Suite01_alice", true);
    game::GenericListUI* menu = touchLocker();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->titleLabel->getText(), "Your Storage");
    std::vector<std::string> labels;
    for (auto* row : menu->rows())
        if (auto* b = dynamic_cast<game::ButtonListItem*>(row)) labels.push_back(b->mainLabel->getText());
    EXPECT_EQ(labels, (std::vector<std::string>{"Take Items", "Store Items"}));
}

} // namespace
