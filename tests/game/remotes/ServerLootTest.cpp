// Loot the server leaves in the room shows on alice's client as the server's room items, and her touch
// claims it: the crate of a fight in which bob was beaten, and the money of an NPC bob's client drove.

#include "RemotesFixture.h"

#include "actors/NetworkedAI.h"
#include "actors/ZELMMOItem.h"
#include "core/ZELUtil.h"
#include "gameserver_server/LootHandlers.h"
#include "items/ItemClasses.h"
#include "items/SpecialItems.h"
#include "player/PlayerAttackComponent.h"

namespace remotestest {
namespace {

class ServerLootTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        bobInRoom();
        playerComponent->nickName = "alice";
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(playerComponent);
        aliceMovesTo(0, 0, 0);
        bobMovesTo(2, 0, 3);
        flushToServer();
        ASSERT_TRUE(wait([&] { return server->userPosition("alice") && server->userPosition("bob"); }));
    }
    template <class T>
    T* shownItem(std::int32_t* id = nullptr) {
        for (const auto& [key, item] : game::ZELMMOItem::mmoItemMap()) {
            game::ZELMMOItem* mmo = item.get();
            T* found = mmo ? mmo->template getComponent<T>() : nullptr;
            if (!found) continue;
            if (id) *id = key;
            return found;
        }
        return nullptr;
    }
    void bobSendsToRoom(gs::Object message) { bobSends(message.putBool("g", true).putShort("t", 1)); }
};

TEST_F(ServerLootTest, ACrateLiesWhereBobWasBeatenAndAlicesTouchAsksForItsLootOnce) {
    hub->sendHit("bob");
    flushToServer();
    ASSERT_TRUE(wait([&] { return !server->received(NetworkCore::ACTION_HIT_PLAYER).empty(); }));
    bobSendsToRoom(gs::Object().putShort("a", NetworkCore::ACTION_PLAYER_DIED).putText("playerName", "bob"));
    std::int32_t id = -1;
    ASSERT_TRUE(wait([&] { return shownItem<game::PvpLootCrate>(&id) != nullptr; }));
    game::PvpLootCrate* crate = shownItem<game::PvpLootCrate>();
    EXPECT_NEAR(crate->transform().position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(crate->transform().position().z, 3.0f, 1e-4f);

    EXPECT_TRUE(crate->pickUp(*playerComponent));
    flushToServer();
    ASSERT_TRUE(wait([&] { return !server->received(NetworkCore::ACTION_GET_PVP_LOOT).empty(); }));
    EXPECT_EQ(server->received(NetworkCore::ACTION_GET_PVP_LOOT)[0].getInt("id"), id);
    ASSERT_TRUE(wait([&] { return !server->store().keys("actionMessage.alice").empty(); }));
    EXPECT_FALSE(server->takeRoomItem("School", id, servers::game::PVP_CRATE_TEMPLATE));  // paid and gone
    // Bob won a name tag claim of his own death? No: only those who fought him.
    EXPECT_EQ(server->lootLedger()->unclaimed("bob"), 0u);
    EXPECT_GE(server->lootLedger()->unclaimed("alice"), 1u);
}

TEST_F(ServerLootTest, AnNpcsMoneyShowsWhereItFellAndAlicesTouchPaysHer) {
    playerComponent->setLunchMoney(100);
    // Bob's client spawns the NPC from the area's spawn data, announces it, reports alice's hit and its death.
    bobSends(gs::Object().putShort("a", NetworkCore::ACTION_FETCH_SPAWN_DATA).putText("id", "School"));
    ASSERT_TRUE(wait([&] { return !server->received(NetworkCore::ACTION_FETCH_SPAWN_DATA).empty(); }));
    bobSendsToRoom(gs::Object().putShort("a", NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC).putInt("id", 5)
                       .putText("objN", "Thug").putInt("lvl", 2).putFloatArray("aoi", {0, 0, 0}));
    bobSendsToRoom(gs::Object().putShort("a", NetworkCore::ACTION_ANNOUNCE_AI_HEALTH).putInt("id", 5)
                       .putText("atk1", "alice").putFloat("health", 0).putFloatArray("aoi", {0, 0, 0}));
    bobSendsToRoom(gs::Object().putShort("a", NetworkCore::ACTION_ANNOUNCE_AI_DIE).putInt("id", 5)
                       .putText("killer", "alice").putFloatArray("aoi", {0, 0, 0}));
    bobSends(gs::Object().putShort("a", NetworkCore::ACTION_SET_NPC_LOOT).putText("npc", "Thug").putText("killer", "alice")
                 .putInt("npcLvl", 2).putBool("isQuestDrop", false).putFloatArray("pos", {1, 7, 1}).putText("sector", "School"));
    ASSERT_TRUE(wait([&] { return shownItem<game::MoneyItem>() != nullptr; }));
    game::MoneyItem* money = shownItem<game::MoneyItem>();
    EXPECT_NEAR(money->transform().position().y, 7.0f, 1e-4f);
    engine::Ref<game::MoneyItem> ref(money);

    EXPECT_FALSE(money->pickUp(*playerComponent));  // a claim: the server's answer pays
    flushToServer();
    ASSERT_TRUE(wait([&] { return playerComponent->getLunchMoney() > 100; }));
    EXPECT_FALSE(ref);
    EXPECT_LE(playerComponent->getLunchMoney(), 135);
    EXPECT_EQ(*server->received(NetworkCore::ACTION_PICKUP_LOOT).back().getText("l"), "MoneyItem");
    EXPECT_EQ(server->lootLedger()->unclaimed("alice"), 0u);
}

// The cap bob wore when alice beat him is hers to claim, ruined; a second claim finds nothing.
TEST_F(ServerLootTest, TheEquipmentBobShedIsClaimedRuined) {
    game::ItemSerializer record;
    record.reset();
    auto* worn = dynamic_cast<game::EquipmentItem*>(game::instantiateItem("Cap"));
    ASSERT_NE(worn, nullptr);
    worn->setLife(30);
    worn->setPrice(400);
    worn->sn = "bob,9,Cap";
    worn->saveToItemList(0, record);
    engine.destroy(&worn->gameObject());
    bobSetsVariable("eq", gs::Object().putTextArray("eq", {"Cap,", record.toJson()}));
    hub->sendHit("bob");
    flushToServer();
    ASSERT_TRUE(wait([&] { return !server->received(NetworkCore::ACTION_HIT_PLAYER).empty() &&
                                  server->userVariables("bob")->contains("eq"); }));
    bobSendsToRoom(gs::Object().putShort("a", NetworkCore::ACTION_PLAYER_DIED).putText("playerName", "bob"));
    ASSERT_TRUE(wait([&] { return shownItem<game::PvpLootCrate>() != nullptr; }));

    // The piece as it lies in the world here: no serial, so touching it claims it.
    for (int i = 0; i < 2; ++i) {
        auto* shed = dynamic_cast<game::EquipmentItem*>(game::instantiateItem("Cap"));
        ASSERT_NE(shed, nullptr);
        EXPECT_TRUE(shed->pickUp(*playerComponent));
        flushToServer();
        ASSERT_TRUE(wait([&] { return server->received(NetworkCore::ACTION_PICKUP_LOOT).size() == std::size_t(i + 1); }));
    }
    game::VorlikItem* cap = nullptr;
    ASSERT_TRUE(wait([&] { return (cap = playerComponent->getItemByName("Cap")) != nullptr; }));
    auto* ruined = dynamic_cast<game::EquipmentItem*>(cap);
    ASSERT_NE(ruined, nullptr);
    EXPECT_DOUBLE_EQ(ruined->getLife(), 0);
    EXPECT_EQ(ruined->getPrice(), 40);
    pumpFor(100ms);
    EXPECT_EQ(std::count_if(playerComponent->itemList.begin(), playerComponent->itemList.end(),
                            [](const auto& item) { return item && item->gameObject().name() == "Cap"; }), 1);
}

// The server tells both clients who drives an AI enemy bob's client named first, and a new target request
// of alice's is answered with her as the target.
TEST_F(ServerLootTest, AnAiEnemyBobNamedIsDrivenByBobOnAlicesClientToo) {
    engine.createObject("Crux");
    bobSends(gs::Object().putShort("a", NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM).putText("id", "ai-9").putText("aiName", "Zombie"));
    game::NetworkedAI* ai = nullptr;
    ASSERT_TRUE(wait([&] {
        ai = game::NetworkedAI::findOrCreate("ai-9", "Zombie");
        return ai && ai->controllerName == "bob";
    }));
    hub->requestNewAiTarget("ai-9", "Zombie");
    flushToServer();
    ASSERT_TRUE(wait([&] {
        return std::any_of(bobEvents.begin(), bobEvents.end(), [](const gs::Event& e) {
            const std::string* target = e.params ? e.params->getText("target") : nullptr;
            return e.params && e.params->getShort("a") == NetworkCore::ACTION_REQ_NEW_AI_TARGET && target && *target == "alice";
        });
    }));
    EXPECT_EQ(ai->controllerName, "bob");  // the driver stays
}

} // namespace
} // namespace remotestest
