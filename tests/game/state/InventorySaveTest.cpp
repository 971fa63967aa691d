// Closing the inventory online reports the player's state and saves it with the order document, against
// the stand-in game server on loopback.

#include "StateFixture.h"

#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"

#include <ui/Screen.h>
#include <ui/SimInput.h>

namespace state_test {
namespace {

using game::InventoryUI_New;
using game::PlayerAttackComponent;

class InventorySaveTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        game::registerItemTypes();
        ui::setScreenSize({1280, 720});
        game::ZELUtil::inputable = true;
        engine.resources().registerTemplate("misc/Brick", {{"name", "Brick"}, {"components", {{{"type", "UnGroupedItem"}}}}});
    }
    // These flags are static and outlive the test object, so they are put back here before the
    // base fixture shuts down.
    void TearDown() override {
        NetworkCore::isNetworkMode = false;
        game::VorlikItem::ignoreCapacity = false;
        StateFixture::TearDown();
    }
};

TEST_F(InventorySaveTest, CloseOnlineWritesTheDocumentPublishesAndSaves) {
    NetworkCore& hub = addHub("Player", "paul");
    logIn(hub);
    joinRoom(hub, "Lobby", false);
    auto& player = hub.gameObject().addComponent<PlayerAttackComponent>();
    player.nickName = "paul";
    game::VorlikItem::ignoreCapacity = true;
    // The pickup order matters: s1 then s2 is the sequence the saved document is searched for
    // below.
    for (const char* sn : {"s1", "s2"}) {
        game::VorlikItem* brick = game::instantiateItem("Brick");
        ASSERT_NE(brick, nullptr);
        brick->sn = sn;
        ASSERT_TRUE(brick->pickUp(player));
    }
    // Turned on after the pickups but before the window opens, so the close runs in network mode.
    NetworkCore::isNetworkMode = true;

    player.inventory();
    // The instance can exist while its order list is still empty, so both are awaited before
    // closing.
    ASSERT_TRUE(pumpUntil([] { return InventoryUI_New::instance && !InventoryUI_New::instance->orderList.empty(); }));
    ui::SimInput input(engine);
    ASSERT_TRUE(pumpUntil([&] { return input.click("InventoryCloseButton"); }));
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_SAVE_STATE).empty(); }));
    // Receiving the request does not prove the record is written, so the store is polled
    // separately before it is read.
    ASSERT_TRUE(pumpUntil([&] { return server->store().get("state", "paul").has_value(); }));
    const std::string saved = storedRecord("paul").getString("inventoryOrderJson");
    EXPECT_EQ(saved, player.inventoryOrderJson);
    // The match is on exact text, spacing included, so a change in the serializer's formatting
    // fails here too.
    EXPECT_NE(saved.find("{ \"sn\": \"s1\" },{ \"sn\": \"s2\" }"), std::string::npos) << saved;
    ASSERT_TRUE(pumpUntil([&] {
        auto vars = server->userVariables("paul");
        return vars && vars->getObject("st");
    }));   // the state the room sees was published
    EXPECT_FALSE(InventoryUI_New::instance);
}

} // namespace
} // namespace state_test
