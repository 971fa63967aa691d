// After a room join the player is put back into the vehicle seat it held, through the interaction menu's
// seat actions; and the local player's death names the other player who beat it.

#include "FeatureFixture.h"

#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "net/UserVarKeys.h"
#include "world/interaction/InteractionUI.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "world/vehicles/Vehicle.h"
#include "world/vehicles/VehicleController.h"

namespace features_test {
namespace {

// Puts the local player on the network object itself, records a vehicle and seat in it, runs the
// availability check for a few frames and reads the outcome from the player's parent transform,
// the collected game messages and the variables the server holds. Cars reach the check through the
// static item map, keyed by id, so a car must be added before the check starts. The death tests
// further down use the same connected object but no vehicles, and compare the notices that the
// server has received.
class VehicleSeatTest : public FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        freshUtilityService();
        game::registerActorTypes();
        // The map is static and outlives a test, so a car left by an earlier one could answer to
        // the same id. TearDown clears it again.
        game::ZELMMOItem::mmoItemMap().clear();
        // The world scene's set-up lets input in.
        game::ZELUtil::inputable = true;
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        engine.step(0.02);
    }
    void TearDown() override {
        FeatureFixture::TearDown();
        game::ZELMMOItem::mmoItemMap().clear();
        game::ZELUtil::resetRun();
    }

    // The local player with its interactor on the hub's object, recorded in a vehicle seat.
    game::PlayerAttackComponent& bindPlayer(NetworkCore& h, std::int32_t vehicleId, std::string seat) {
        // The component sits on the NetworkCore's own game object, so p.transform() is that
        // object's transform and seating the player reparents it.
        auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
        p.nickName = h.playerName;
        p.interactor = engine::Ref<game::PlayerInteractor>(&h.gameObject().addComponent<game::PlayerInteractor>());
        p.vehicleID = vehicleId;
        p.vehicleSeatID = std::move(seat);
        h.player = engine::Ref<game::PlayerAttackComponent>(&p);
        return p;
    }
    // The id is both the car's own field and its map key. Adding a second car under a used id
    // would replace the first in the map.
    game::MMOItemVehicle& addCar(std::int32_t id) {
        auto* car = game::ZELUtil::instantiate<game::MMOItemVehicle>("Car");
        EXPECT_NE(car, nullptr);
        car->id = id;
        game::ZELMMOItem::mmoItemMap()[id] = engine::Ref<game::ZELMMOItem>(car);
        return *car;
    }
    // Looks only at the direct children of "PassengerSeats" and gives null when no seat has the
    // name.
    static engine::Transform* seat(game::MMOItemVehicle& car, const std::string& name) {
        for (engine::Transform* seats : car.transform().children())
            if (seats->gameObject().name() == "PassengerSeats")
                for (engine::Transform* s : seats->children())
                    if (s->gameObject().name() == name) return s;
        return nullptr;
    }
    static engine::Transform* enterSpot(game::MMOItemVehicle& car) {
        for (engine::Transform* c : car.transform().children())
            if (c->gameObject().name() == "EnterSpot") return c;
        return nullptr;
    }
    // Two frames of 0.02 are enough for a car that is in the map, and far too short for the wait
    // granted to an unknown one.
    void runCheck(NetworkCore& h) {
        h.startVehicleAvailabilityCheck();
        engine.step(0.02);
        engine.step(0.02);
    }
};

TEST_F(VehicleSeatTest, RecordedSeatIsTakenAgainThroughTheMenuOrTheVehicleIsLost) {
    struct Case {
        std::string name, seat;
        bool engineRunning, seatTaken;
        // Where the player ends up; empty: it stays out (and, with `lost`, loses the vehicle).
        std::string expectedSpot;
        // Defaults to true, so only the row that expects neither a seat nor a message spells it
        // out.
        bool lost = true;
    };
    const std::vector<Case> cases = {
        {"free passenger seat Seat2", "Seat2", false, false, "Seat2"},
        // "Passenger 0" is no option of the car's menu: the choice seats nobody.
        {"passenger seat without a digit takes Passenger 0", "SeatB", false, false, "", false},
        {"driver of a stopped vehicle", "driver", false, false, "EnterSpot"},
        {"driver of a vehicle whose engine runs", "driver", true, false, ""},
        {"taken passenger seat", "Seat1", false, true, ""},
        {"seat of another form", "roof", false, false, ""},
    };
    NetworkCore& h = connect();
    game::PlayerAttackComponent& p = bindPlayer(h, 0, "");
    // Raised before each use, so the six cases get cars 101 to 106 and never meet a car left in
    // the map by an earlier case.
    std::int32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameMessages.clear();
        // One player serves all the cases, so the seat, vehicle and interaction of the previous
        // case are undone first. A parent left over would break the check that an unseated player
        // has none.
        p.transform().setParent(nullptr);
        p.passengerVehicle.reset();
        p.vehicleController.reset();
        p.interactor->exitInteractionMode();
        game::MMOItemVehicle& car = addCar(++id);
        car.setEngineRunning(c.engineRunning);
        car.sn = "SN" + std::to_string(id);
        // Each case carries the key matching its car's serial, so the outcomes differ by seat,
        // occupant and engine state alone.
        auto& key = engine.createObject("CarKey", &p.transform()).addComponent<game::VehicleKey>();
        key.vehicleSN = car.sn;
        p.itemList = {engine::Ref<game::VorlikItem>(&key)};
        // Adds SeatB beside Seat1, so the seat does exist and the case turns on its name having no
        // digit.
        if (c.seat == "SeatB") engine.createObject("SeatB", seat(car, "Seat1")->parent());
        // A seat counts as taken here because another object is its child.
        if (c.seatTaken) engine.createObject("bob", seat(car, c.seat));
        p.vehicleID = id;
        p.vehicleSeatID = c.seat;

        runCheck(h);
        if (c.expectedSpot.empty()) {
            // Compares the whole list, so a repeated message fails as well as a missing one.
            EXPECT_EQ(gameMessages, c.lost ? std::vector<std::string>{"You lost the vehicle."} : std::vector<std::string>{});
            EXPECT_EQ(p.transform().parent(), nullptr);
            EXPECT_FALSE(p.interactor->isInteracting());
            continue;
        }
        EXPECT_TRUE(gameMessages.empty());
        engine::Transform* spot = c.expectedSpot == "EnterSpot" ? enterSpot(car) : seat(car, c.expectedSpot);
        // A failed ASSERT leaves the whole test, so the later cases would not run.
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(p.transform().parent(), spot);
        EXPECT_TRUE(p.interactor->isInteracting());
        // The same controller is recorded in vehicleController for a driver and in
        // passengerVehicle for a passenger.
        EXPECT_EQ(c.seat == "driver" ? p.vehicleController.get() : p.passengerVehicle.get(),
                  car.getComponent<game::VehicleController>());
        // The menu went off: its handler ran once, cleared itself and took the vehicle's menu hider out.
        game::InteractionUI* menu = p.interactor->interactiveObjectUI.get();
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->isMenuShown());
        EXPECT_FALSE(menu->onMenuOffEvent);
        EXPECT_FALSE(car.getComponent<game::InteractiveObject>()->hasMenuHider());
        // Shows the menu again because the next case uses the same interactor.
        menu->setMenuVisible(true, true);
    }
}

TEST_F(VehicleSeatTest, NoVehicleMeansNoCheckAndAnUnknownVehicleIsLost) {
    NetworkCore& h = connect();
    // Vehicle id 0 means no vehicle, even with a seat recorded.
    bindPlayer(h, 0, "driver");
    runCheck(h);
    EXPECT_TRUE(gameMessages.empty());

    h.player->vehicleID = 55;  // not among the server items this client knows
    runCheck(h);
    EXPECT_TRUE(gameMessages.empty());  // it may still come with the room's items
    engine.runFor(3.5, 0.1);
    EXPECT_EQ(gameMessages, std::vector<std::string>{"You lost the vehicle."});
}

TEST_F(VehicleSeatTest, RetakenSeatTellsTheRoomAndTheVehicleNoLongerHidesTheMenu) {
    NetworkCore& h = connect();
    game::PlayerAttackComponent& p = bindPlayer(h, 7, "Seat3");
    game::MMOItemVehicle& car = addCar(7);
    runCheck(h);
    // The variables reach the server some time after the seat is taken, hence the pumping.
    // Asserting here also guards the dereferences below.
    ASSERT_TRUE(pumpUntil([&] {
        auto vars = server->userVariables("alice");
        return vars && vars->getObject(game::UserVarKeys::DRIVE);
    }));
    const std::optional<gs::Object> vars = server->userVariables("alice");
    // Points into vars, which must stay alive while dr is read.
    const gs::Object* dr = vars->getObject(game::UserVarKeys::DRIVE);
    EXPECT_EQ(dr->getBool(game::UserVarKeys::RIDING), true);
    EXPECT_EQ(dr->getInt(game::UserVarKeys::VEHICLE_ID), 7);
    EXPECT_EQ(*dr->getText(game::UserVarKeys::SEAT), "Seat3");

    // The menu open on the car later, and the car then destroyed: only an open menu is hidden.
    game::InteractionUI* menu = p.interactor->interactiveObjectUI.get();
    ASSERT_NE(menu, nullptr);
    menu->setMenuVisible(true, true);
    // The player still hangs under the car's seat and is detached first, to keep it out of the
    // destroyed hierarchy.
    p.transform().setParent(nullptr);
    engine.destroy(&car.gameObject());
    engine.step(0.02);
    EXPECT_TRUE(menu->isMenuShown());
}

class DeathNoticeTest : public FeatureFixture {};

TEST_F(DeathNoticeTest, OwnDeathNamesTheOtherPlayerWhoBeatItAndNoOtherKiller) {
    NetworkCore& h = connect();
    auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
    h.player = engine::Ref<game::PlayerAttackComponent>(&p);
    auto& bob = engine.createObject("bob").addComponent<game::NetworkAttackComponent>();
    // Differs from the object's name "bob", so the expected "Bobby" shows that the nickname is
    // what gets sent.
    bob.nickName = "Bobby";
    auto& zombie = engine.createObject("Zombie").addComponent<game::EnemyAttackComponent>();

    struct Case {
        std::string name, died;
        game::AttackComponent* target;
        // Empty means that the notice has no "by" entry at all, not an empty text.
        std::optional<std::string> by;
    };
    const std::vector<Case> cases = {
        {"no opponent", "alice", nullptr, std::nullopt},
        {"beaten by a non-player character", "alice", &zombie, std::nullopt},
        {"beaten by another player", "alice", &bob, "Bobby"},
        {"the pet, while the player fights another player", "alice_pet", &bob, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        p.setTarget(c.target);
        if (c.died == "alice") h.announceOwnDeath();
        else h.announceDeath(c.died);
        // Notices pile up over the cases: the third, with i = 2, waits for three and reads got[2],
        // whose "by" is "Bobby".
        auto got = waitReceived(NetworkCore::ACTION_PLAYER_DIED, i + 1);
        ASSERT_EQ(got.size(), i + 1);
        EXPECT_EQ(*got[i].getText("playerName"), c.died);
        const std::string* by = got[i].getText("by");
        EXPECT_EQ(by ? std::optional<std::string>(*by) : std::nullopt, c.by);
    }
}

} // namespace
} // namespace features_test
