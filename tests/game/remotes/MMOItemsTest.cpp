// MMO items: made by one client, seen by the other, moved, removed; names from outside taken only when
// they are MMO item templates.

#include "RemotesFixture.h"

#include <gmock/gmock.h>

namespace remotestest {
namespace {

// The game's client places no items; these tests run on a server that lets clients place a few.
class ClientItems : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        server->stop();
        servers::game::ServerConfig config = serverConfig(builtInToken());
        config.clientItemsPerSession = 8;
        HubOnLoopback::startServer(config);
    }
};

TEST_F(RemotesTest, RequestsCarryRotationOnlyWhenTurned) {
    const gs::Object create =
        NetworkCore::buildMmoItemRequest(true, -1, "Crate", {1, 2, 3}, glm::quat(1, 0, 0, 0), nullptr);
    EXPECT_THAT(create.keys(), ::testing::ElementsAre("a", "prefabName", "pos"));
    EXPECT_EQ(create.getShort("a"), NetworkCore::ACTION_CREATE_MMOITEM);
    gs::Object extra;
    extra.putInt("hp", 3);
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const gs::Object update = NetworkCore::buildMmoItemRequest(false, 5, "", {1, 2, 3}, turned, &extra);
    EXPECT_THAT(update.keys(), ::testing::ElementsAre("a", "id", "pos", "rot", "extraVars"));
    EXPECT_EQ(update.getShort("a"), NetworkCore::ACTION_UPDATE_MMOITEM);
    EXPECT_FLOAT_EQ((*update.getFloatArray("rot"))[3], turned.w);
}

TEST_F(ClientItems, ItemMadeByOneClientIsSeenMovedAndRemovedByTheOther) {
    aliceInRoom();
    bobInRoom();
    aliceMovesTo(0, 0, 0);
    bobMovesTo(2, 0, 0);
    flushToServer();

    // Bob makes a crate; alice's client builds it from its template and registers it by id.
    bobSends(gs::Object()
                 .putShort("a", NetworkCore::ACTION_CREATE_MMOITEM)
                 .putText("prefabName", "Crate")
                 .putFloatArray("pos", {3, 0, 4}));
    ASSERT_TRUE(wait([&] { return !game::ZELMMOItem::mmoItemMap().empty(); }));
    const auto [id, ref] = *game::ZELMMOItem::mmoItemMap().begin();
    game::ZELMMOItem* crate = ref.get();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->id, id);
    EXPECT_EQ(crate->gameObject().name(), "Crate");
    EXPECT_EQ(crate->transform().position(), glm::vec3(3, 0, 4));

    // Bob moves it: the changed "pr" turns it at once and it glides to the new place on alice's client.
    const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    bobSends(NetworkCore::buildMmoItemRequest(false, id, "", {5, 0, 5}, turned, nullptr));
    ASSERT_TRUE(wait([&] { return crate->networkTargetPosition == glm::vec3(5, 0, 5); }));
    EXPECT_NEAR(std::abs(glm::dot(crate->transform().rotation(), turned)), 1.0f, 1e-5f);
    advance(2.0, 1.0 / 60.0);
    EXPECT_LT(glm::distance(crate->transform().position(), glm::vec3(5, 0, 5)), 0.1f);

    // Deleted: the proximity update removes it, and the map with it.
    bobSends(gs::Object().putShort("a", NetworkCore::ACTION_DELETE_MMOITEM).putInt("id", id));
    ASSERT_TRUE(wait([&] { return game::ZELMMOItem::find(id) == nullptr; }));
    EXPECT_EQ(engine.find("Crate"), nullptr);
}

TEST_F(ClientItems, ItemMadeByTheHubReachesTheOtherClientAndItsAnswerTheCallback) {
    aliceInRoom();
    bobInRoom();
    aliceMovesTo(0, 0, 0);
    bobMovesTo(2, 0, 0);
    flushToServer();

    std::optional<std::int32_t> madeId;
    hub->createMMOItem("Crate", {1, 0, 1}, glm::quat(1, 0, 0, 0), std::nullopt,
                       [&](bool timedOut, const gs::Object* answer) {
                           EXPECT_FALSE(timedOut);
                           if (answer) madeId = answer->getInt("id");
                       });
    ASSERT_TRUE(wait([&] {
        return madeId && std::any_of(bobEvents.begin(), bobEvents.end(), [](const gs::Event& e) {
                   return e.kind == gs::EventKind::ProximityListUpdate && !e.addedItems.empty();
               });
    }));
    gs::MMOItemPtr seen = bob->mmoItemById(*madeId);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(*seen->getVariable("prefabName")->as<std::string>(), "Crate");

    // The hub moves its own item; bob hears of it.
    ASSERT_TRUE(wait([&] { return game::ZELMMOItem::find(*madeId) != nullptr; }));
    game::ZELMMOItem* mine = game::ZELMMOItem::find(*madeId);
    mine->isMine = true;
    engine.step(0);  // its first frame as the owner reports where it stands
    mine->transform().setPosition({1.5f, 0, 1});  // below the threshold: nothing sent
    engine.step(0);
    mine->transform().setPosition({4, 0, 1});
    engine.step(0);
    ASSERT_TRUE(wait([&] { return server->received(NetworkCore::ACTION_UPDATE_MMOITEM).size() >= 2; }));
    ASSERT_TRUE(wait([&] { return has(gs::EventKind::MMOItemVariablesUpdate); }));
    const auto updates = server->received(NetworkCore::ACTION_UPDATE_MMOITEM);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_THAT(*updates[0].getFloatArray("pos"), ::testing::ElementsAre(1.f, 0.f, 1.f));
    EXPECT_FALSE(updates[1].contains("rot"));
    EXPECT_THAT(*updates[1].getFloatArray("pos"), ::testing::ElementsAre(4.f, 0.f, 1.f));

    bool deleted = false;
    hub->deleteMMOItem(*madeId, [&](bool timedOut, const gs::Object*) { deleted = !timedOut; });
    ASSERT_TRUE(wait([&] { return deleted && game::ZELMMOItem::find(*madeId) == nullptr; }));
}

TEST_F(ClientItems, TemplateNamesFromOutsideMustBeMMOItems) {
    aliceInRoom();
    bobInRoom();
    aliceMovesTo(0, 0, 0);
    bobMovesTo(2, 0, 0);
    flushToServer();
    for (const char* name : {"ZELUtil", "../misc/Crate", "networkPlayer", "NoSuchThing"}) {
        bobSends(gs::Object()
                     .putShort("a", NetworkCore::ACTION_CREATE_MMOITEM)
                     .putText("prefabName", name)
                     .putFloatArray("pos", {1, 0, 1}));
    }
    ASSERT_TRUE(wait([&] { return log.contains("no MMO item template NoSuchThing; dropped"); }));
    EXPECT_TRUE(log.contains("template ZELUtil is no MMO item; dropped"));
    EXPECT_TRUE(log.contains("template networkPlayer is no MMO item; dropped"));
    EXPECT_TRUE(log.contains("refused MMO item template name from outside"));
    EXPECT_TRUE(game::ZELMMOItem::mmoItemMap().empty());

    // Variables of an item that is not here change nothing.
    gs::Event unknown(gs::EventKind::MMOItemVariablesUpdate);
    unknown.mmoItem = std::make_shared<gs::MMOItem>(999);
    unknown.changedVars = {"pr"};
    hub->onMMOItemVariablesUpdate(unknown);
    EXPECT_TRUE(game::ZELMMOItem::mmoItemMap().empty());
}

} // namespace
} // namespace remotestest

namespace remotestest {
namespace {

TEST_F(ClientItems, RiderAnnouncedBeforeItsCarWaitsOnceAndSitsWhenTheSerialComes) {
    engine::LogCapture log;
    aliceInRoom();
    bobInRoom();
    aliceMovesTo(0, 0, 0);
    bobMovesTo(2, 0, 0);
    flushToServer();
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));

    // Bob rides in car 1, which alice's client does not have yet: queued once.
    const gs::Object ride = gs::Object().putBool("VRD", true).putInt("VID", 1).putText("VST", "Seat2");
    bobSetsVariable("DR", ride);
    ASSERT_TRUE(wait([&] { return log.contains(engine::LogLevel::Error, "VEHICLE NOT EXIST: 1"); }));
    ASSERT_EQ(game::MMOItemVehicle::vehicleRequest().size(), 1u);

    const gs::Object extra = gs::Object().putText("sn", "S-1");
    bobSends(NetworkCore::buildMmoItemRequest(true, 0, "Car", {3, 0, 4}, glm::quat(1, 0, 0, 0), &extra));
    ASSERT_TRUE(wait([&] { return game::ZELMMOItem::find(1) != nullptr; }));
    auto* car = dynamic_cast<game::MMOItemVehicle*>(game::ZELMMOItem::find(1));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->sn, "S-1");
    EXPECT_TRUE(game::MMOItemVehicle::vehicleRequest().empty());
    game::NetworkAttackComponent* rider = character("bob");
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(rider->transform().parent(), nullptr);
    EXPECT_EQ(rider->transform().parent()->gameObject().name(), "Seat2");

    // Bob gets out (ride form): his character stands again.
    bobSetsVariable("DR", gs::Object().putBool("VRD", false).putInt("VID", 1).putText("VST", ""));
    ASSERT_TRUE(wait([&] { return rider->transform().parent() == nullptr; }));
    EXPECT_EQ(rider->getAnimInt("Sit"), 0);
}

TEST_F(ClientItems, OnlyTheSenderOfADriveBecomesTheDriverAndIsSeenSeated) {
    engine::LogCapture log;
    aliceInRoom();
    bobInRoom();
    aliceMovesTo(0, 0, 0);
    bobMovesTo(2, 0, 0);
    flushToServer();
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    const gs::Object extra = gs::Object().putText("sn", "S-1");
    bobSends(NetworkCore::buildMmoItemRequest(true, 0, "Car", {3, 0, 4}, glm::quat(1, 0, 0, 0), &extra));
    ASSERT_TRUE(wait([&] { return game::ZELMMOItem::find(1) != nullptr; }));
    auto* car = dynamic_cast<game::MMOItemVehicle*>(game::ZELMMOItem::find(1));
    ASSERT_NE(car, nullptr);
    game::NetworkAttackComponent* driver = character("bob");
    ASSERT_NE(driver, nullptr);

    // Bob claims alice drives: the engine follows, nobody is taken for the driver.
    bobSetsVariable("DR", gs::Object().putBool("VRD", false).putBool("DRO", true).putInt("VID", 1).putText("DRID", "alice"));
    ASSERT_TRUE(wait([&] { return car->isEngineRunning(); }));
    EXPECT_EQ(car->Driver.get(), nullptr);

    // Bob names himself: he is the driver, seen sitting at the driver's spot.
    bobSetsVariable("DR", gs::Object().putBool("VRD", false).putBool("DRO", true).putInt("VID", 1).putText("DRID", "bob"));
    ASSERT_TRUE(wait([&] { return car->Driver.get() != nullptr; }));
    EXPECT_EQ(car->Driver.get(), driver);
    ASSERT_NE(driver->transform().parent(), nullptr);
    EXPECT_EQ(driver->transform().parent()->gameObject().name(), "EnterSpot");
    EXPECT_TRUE(driver->isDriving);
    EXPECT_GE(driver->getAnimInt("Sit"), 1);

    // Driving ends: the driver is given up and stands again.
    bobSetsVariable("DR", gs::Object().putBool("VRD", false).putBool("DRO", false).putInt("VID", 1).putText("DRID", "bob"));
    ASSERT_TRUE(wait([&] { return driver->transform().parent() == nullptr; }));
    EXPECT_EQ(car->Driver.get(), nullptr);
    EXPECT_FALSE(car->isEngineRunning());
}

} // namespace
} // namespace remotestest
