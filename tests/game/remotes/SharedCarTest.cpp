// A car the server placed in the room, driven and ridden by alice's client while bob watches, and bob seen
// riding in it by alice; a dropped connection puts alice back into her seat.

#include "RemotesFixture.h"

#include <gmock/gmock.h>

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/UserVarKeys.h"
#include "player/PlayerAttackComponent.h"
#include "world/interaction/InteractionUI.h"
#include "world/interaction/Interactor.h"
#include "world/vehicles/VehicleController.h"
#include "world/vehicles/VehicleNetworkingTest.h"

namespace remotestest {
namespace {

class SharedCarTest : public RemotesTest {
protected:
    void TearDown() override {
        RemotesTest::TearDown();
        game::ZELUtil::inputable = false;
    }
    // Both players in the room near a server car of serial "S-1"; alice holds its key and her interactor.
    void carInRoom() {
        game::ZELUtil::inputable = true;  // as the world scene's set-up leaves it
        aliceInRoom();
        bobInRoom();
        playerComponent->nickName = "alice";
        interactor = &playerComponent->gameObject().addComponent<game::PlayerInteractor>();
        playerComponent->interactor = engine::Ref<game::PlayerInteractor>(interactor);
        auto& key = engine.createObject("CarKey", &playerComponent->transform()).addComponent<game::VehicleKey>();
        key.vehicleSN = "S-1";
        playerComponent->itemList.push_back(engine::Ref<game::VorlikItem>(&key));
        aliceMovesTo(0, 0, 0);
        bobMovesTo(2, 0, 0);
        flushToServer();
        carId = server->placeRoomItem("School", "Car", 3, 0, 4, gs::Object().putText("sn", "S-1"));
        ASSERT_TRUE(wait([&] { return game::ZELMMOItem::find(carId) != nullptr && character("bob") != nullptr; }));
        car = dynamic_cast<game::MMOItemVehicle*>(game::ZELMMOItem::find(carId));
        ASSERT_NE(car, nullptr);
        ASSERT_EQ(car->sn, "S-1");
        controller = car->getComponent<game::VehicleController>();
        ASSERT_NE(controller, nullptr);
    }
    engine::Transform* spot(const std::string& seat) {
        engine::Transform& root = car->transform();
        return seat == "driver" ? root.find("EnterSpot") : root.find("PassengerSeats")->find(seat);
    }
    // Alice's "DR" as bob's client sees it satisfies the test.
    bool bobSeesAlice(const std::function<bool(const gs::Object&)>& test) {
        return wait([&] {
            const gs::Object* dr = aliceVariableAtBob(game::UserVarKeys::DRIVE);
            return dr && test(*dr);
        });
    }

    game::PlayerInteractor* interactor = nullptr;
    std::int32_t carId = 0;
    game::MMOItemVehicle* car = nullptr;
    game::VehicleController* controller = nullptr;
};

TEST_F(SharedCarTest, DriverAndPassengerAreSeenOnTheOtherClient) {
    carInRoom();
    // Alice drives: bob's client reads the drive form, and the car she moves moves there too.
    controller->enterVehicle("Enter as Driver", *interactor);
    ASSERT_TRUE(interactor->isInteracting());
    EXPECT_TRUE(car->isMine);
    ASSERT_TRUE(bobSeesAlice([](const gs::Object& dr) {
        return dr.getBool("DRO") == true && dr.getBool("VRD") == false && dr.getInt("VID").has_value() &&
               dr.getText("DRID") && *dr.getText("DRID") == "alice";
    }));
    EXPECT_EQ(aliceVariableAtBob(game::UserVarKeys::DRIVE)->getInt("VID"), carId);
    car->transform().setPosition({13, 0, 4});
    ASSERT_TRUE(wait([&] {
        gs::MMOItemPtr item = bob->currentRoom() ? bob->mmoItemById(carId) : nullptr;
        const gs::Value* pr = item ? item->getVariable("pr") : nullptr;
        const gs::Object* o = pr ? pr->as<gs::Object>() : nullptr;
        const std::vector<float>* pos = o ? o->getFloatArray("pos") : nullptr;
        return pos && pos->size() == 3 && (*pos)[0] == 13.0f;
    }));

    // Bob takes the second seat: alice's client seats his character there, so the seat is taken for her.
    bobSetsVariable("DR", gs::Object().putBool("VRD", true).putInt("VID", carId).putText("VST", "Seat2"));
    game::NetworkAttackComponent* rider = character("bob");
    ASSERT_TRUE(wait([&] { return rider->transform().parent() == spot("Seat2"); }));
    EXPECT_GE(rider->getAnimInt("Sit"), 1);
    bobSetsVariable("DR", gs::Object().putBool("VRD", false).putInt("VID", carId).putText("VST", ""));
    ASSERT_TRUE(wait([&] { return rider->transform().parent() == nullptr; }));
    EXPECT_EQ(rider->getAnimInt("Sit"), 0);
    EXPECT_TRUE(car->isEngineRunning());

    // Alice gets out and rides as a passenger, then leaves: the ride form tells bob both.
    interactor->exitInteractionMode();
    ASSERT_TRUE(bobSeesAlice([](const gs::Object& dr) { return dr.getBool("DRO") == false; }));
    EXPECT_FALSE(car->isEngineRunning());
    EXPECT_FALSE(car->isMine);
    controller->enterVehicle("Passenger 1", *interactor);
    ASSERT_TRUE(bobSeesAlice([](const gs::Object& dr) {
        return dr.getBool("VRD") == true && dr.getText("VST") && *dr.getText("VST") == "Seat1";
    }));
    EXPECT_FALSE(car->isMine);
    interactor->exitInteractionMode();
    ASSERT_TRUE(bobSeesAlice([](const gs::Object& dr) {
        return dr.getBool("VRD") == false && !dr.contains("DRO") && dr.getText("VST") && dr.getText("VST")->empty();
    }));
}

TEST_F(SharedCarTest, MoversOfACarAreItsDriverOnly) {
    carInRoom();
    // Every place bob's client is told for the car.
    std::vector<float> seenX;
    bob->addEventListener(gs::EventKind::MMOItemVariablesUpdate, [&](const gs::Event& e) {
        const gs::Value* pr = e.mmoItem && e.mmoItem->id() == carId ? e.mmoItem->getVariable("pr") : nullptr;
        const std::vector<float>* pos = pr && pr->as<gs::Object>() ? pr->as<gs::Object>()->getFloatArray("pos") : nullptr;
        if (pos && !pos->empty()) seenX.push_back((*pos)[0]);
    });
    auto bobSynced = [&] {
        // An answered request of bob's: the server has handled everything bob sent before it.
        const std::size_t before = bobEvents.size();
        bobSends(gs::Object().putShort("a", 433));
        return wait([&] { return bobEvents.size() > before && bobEvents.back().kind == gs::EventKind::ExtensionResponse; });
    };

    // Alice drives the server's car and moves it; a serial she sends with it is not taken.
    controller->enterVehicle("Enter as Driver", *interactor);
    ASSERT_TRUE(bobSeesAlice([](const gs::Object& dr) { return dr.getBool("DRO") == true; }));
    const gs::Object extra = gs::Object().putText("sn", "MINE");
    hub->updateMmoItem(carId, {20, 0, 4}, glm::quat(1, 0, 0, 0), &extra, false);
    ASSERT_TRUE(wait([&] { return !seenX.empty() && seenX.back() == 20.0f; }));
    EXPECT_EQ(*bob->mmoItemById(carId)->getVariable("sn")->as<std::string>(), "S-1");

    // Bob, who does not drive it, cannot move it.
    bobSends(NetworkCore::buildMmoItemRequest(false, carId, "", {40, 0, 4}, glm::quat(1, 0, 0, 0), nullptr));
    ASSERT_TRUE(bobSynced());
    // Once alice has left the seat she cannot either.
    interactor->exitInteractionMode();
    ASSERT_TRUE(bobSeesAlice([](const gs::Object& dr) { return dr.getBool("DRO") == false; }));
    hub->updateMmoItem(carId, {30, 0, 4}, glm::quat(1, 0, 0, 0), nullptr, false);
    flushToServer();
    ASSERT_TRUE(bobSynced());
    // Only the driver's places came: where the car stood when she took it, and where she took it.
    for (float x : seenX) EXPECT_TRUE(x == 3.0f || x == 20.0f) << x;
}

TEST_F(SharedCarTest, ADroppedDriverIsPutBackIntoTheSeat) {
    carInRoom();
    playerComponent->isInPeaceArea = true;  // no fight is left by dropping out
    controller->enterVehicle("Enter as Driver", *interactor);
    ASSERT_TRUE(bobSeesAlice([](const gs::Object& dr) { return dr.getBool("DRO") == true; }));

    // The connection goes: alice leaves the seat without a word and keeps it on record.
    server->dropConnection("alice");
    ASSERT_TRUE(wait([&] { return !NetworkCore::isLoggedIn; }));
    EXPECT_FALSE(interactor->isInteracting());
    EXPECT_EQ(playerComponent->vehicleID, carId);
    EXPECT_EQ(playerComponent->vehicleSeatID, "driver");
    EXPECT_FALSE(playerComponent->exitOnDisconnect);

    advance(1.0);
    ASSERT_TRUE(wait([&] { return inRoom(); }));
    // The room's items come once the server knows where alice is again (her heartbeat says it).
    advance(1.1);
    ASSERT_TRUE(wait([&] { return interactor->isInteracting(); })) << ::testing::PrintToString(gameMessages);
    game::MMOItemVehicle* again = dynamic_cast<game::MMOItemVehicle*>(game::ZELMMOItem::find(carId));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(playerComponent->getMyTransformForMoving().parent(), again->transform().find("EnterSpot"));
    EXPECT_TRUE(again->isEngineRunning());
    EXPECT_THAT(gameMessages, ::testing::Not(::testing::Contains(::testing::HasSubstr("You lost the vehicle."))));
    ASSERT_TRUE(bobSeesAlice([&](const gs::Object& dr) { return dr.getBool("DRO") == true && dr.getInt("VID") == carId; }));
}

} // namespace
} // namespace remotestest

namespace remotestest {
namespace {

TEST_F(SharedCarTest, TestCarButtonAsksOnlyFromATestServerBuild) {
    aliceInRoom();
    playerComponent->getMyTransformForMoving().setPosition({7, 2.5f, 1});
    auto& tool = engine.createObject("VehicleTest").addComponent<game::VehicleNetworking_Test>();
    auto config = game::ZELUtil::getDevConfig();
    ASSERT_NE(config, nullptr);
    const bool wasTestServer = config->isTestServer;
    config->isTestServer = false;
    EXPECT_FALSE(tool.createVehicle());
    EXPECT_FALSE(log.contains("A1: Creating an vehicle"));
    config->isTestServer = true;
    EXPECT_TRUE(tool.onMessage("createVehicle", {}));
    config->isTestServer = wasTestServer;
    EXPECT_TRUE(log.contains("A1: Creating an vehicle"));
    ASSERT_TRUE(wait([&] { return !server->received(NetworkCore::ACTION_CREATE_MMOITEMVEHICLE_TEST).empty(); }));
    flushToServer();
    const std::vector<gs::Object> asked = server->received(NetworkCore::ACTION_CREATE_MMOITEMVEHICLE_TEST);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*asked[0].getFloatArray("pos"), (std::vector<float>{7, 2.5f, 1}));
}

} // namespace
} // namespace remotestest
