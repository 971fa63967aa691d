// Cars: who may take which seat, one driving step on a scripted body; the scooter item and the car key.

#include "InteractionFixture.h"

#include "ui/MessageUI.h"
#include "world/vehicles/Vehicle.h"
#include "world/vehicles/VehicleController.h"
#include "actors/TemplateKinds.h"
#include "items/ItemClasses.h"

#include <engine/Log.h>
#include <engine/world/Physics.h>

#include <map>

namespace worldtest {
namespace {

// Builds small cars out of engine objects and drives the game's vehicle code against them,
// asserting on seats, wheel torques, sounds and the queue of waiting riders. Most tests call car()
// for a fresh vehicle, giveKey() when the driver's seat must open, and then either enterVehicle()
// with the fixture's interactor or move() directly on the controller. Stepping the engine matters:
// car() runs one frame before returning, and tests of per-frame behaviour step further themselves.
// The rider queue is reached through a static accessor, so the tests that use it clear it before
// and after. The last test uses the instantiated Car and Car Key kinds instead of car().
class VehiclesTest : public InteractionTest {
protected:
    struct Car {
        game::MMOItemVehicle* item;
        game::VehicleController* controller;
        engine::Rigidbody* body;
        std::array<engine::WheelCollider*, 4> wheels;
    };
    // The default position suits tests with a single car. Tests that keep several cars alive pass
    // their own position so that the cars do not overlap, and the table test that reuses the
    // default destroys its car after each case.
    Car car(const std::string& sn, glm::vec3 at = {30, 2.5f, 0}) {
        engine::GameObject& o = eng.createObject("Car");
        o.transform().setPosition(at);
        Car c{};
        c.body = &o.addComponent<engine::Rigidbody>();
        // Without gravity the car keeps its height although there is no floor under it, so the
        // seat and torque tests need no ground.
        c.body->setUseGravity(false);
        c.item = &o.addComponent<game::MMOItemVehicle>();
        // Every car built here has id 9. That is the number the tests expect in the player's
        // vehicleID, and the one queued riders must name to be seated in this car.
        c.item->id = 9;
        c.item->isSyncPosRot = true;  // as the car template has it
        c.item->sn = sn;
        auto& object = o.addComponent<game::InteractiveObject>();
        object.menuOptions = {"Enter as Driver", "Passenger 1", "Passenger 2", "Passenger 3"};
        // The two lists run in parallel, one interaction name for each menu option, so the count
        // of 4 has to follow the number of options above.
        object.menuOptionsInteractions.assign(4, "VehicleInteraction");
        o.addComponent<game::VehicleInteraction>();
        c.controller = &o.addComponent<game::VehicleController>();
        // The tests find the seats by these names: EnterSpot is the driver's place, and Seat1 to
        // Seat3 under PassengerSeats are the passengers'. Renaming a child here breaks those
        // lookups.
        eng.createObject("EnterSpot", &o.transform()).transform().setLocalPosition({-1, 0.5f, 0});
        engine::GameObject& seats = eng.createObject("PassengerSeats", &o.transform());
        for (int i = 1; i <= 3; ++i) eng.createObject("Seat" + std::to_string(i), &seats.transform());
        for (int i = 0; i < 4; ++i) {
            c.wheels[i] = &eng.createObject("Wheel" + std::to_string(i), &o.transform()).addComponent<engine::WheelCollider>();
            // Order matters: wheels 0 and 1 are the steered front pair and 2 and 3 the rear pair,
            // as the rear-wheel-drive test relies on.
            c.controller->wheelColliders[i] = engine::Ref<engine::WheelCollider>(c.wheels[i]);
        }
        eng.step();
        return c;
    }
    // The key counts because it is in itemList, not because it hangs under the player. Key objects
    // from earlier cases stay in the scene after the list is cleared, and the case without a key
    // still expects a locked car.
    game::VehicleKey& giveKey(const std::string& sn) {
        auto& key = eng.createObject("CarKey", &player->transform()).addComponent<game::VehicleKey>();
        key.vehicleSN = sn;
        player->itemList.push_back(engine::Ref<game::VorlikItem>(&key));
        return key;
    }
    engine::LogCapture log;
};

TEST_F(VehiclesTest, SeatsNeedAFreeSeatAndForTheDriverTheExactKey) {
    struct Case {
        std::string name, carSn, keySn, action;
        bool subclassKey, driverSeatTaken, seatTaken;
        std::string message, seat;  // message shown, or the seat taken
    };
    // Adds nothing to VehicleKey but a different type. With the same serial A1 as the car it must
    // still be refused, since the driver's key is matched by its exact class.
    struct SpareKey : game::VehicleKey {};
    const std::vector<Case> cases = {
        {"matching key", "A1", "A1", "Enter as Driver", false, false, false, "", "driver"},
        {"no key", "A1", "", "Enter as Driver", false, false, false, "Vehicle is locked.", ""},
        {"other serial", "A1", "B2", "Enter as Driver", false, false, false, "Vehicle is locked.", ""},
        {"empty serial on both", "", "", "Enter as Driver", false, false, false, "Vehicle is locked.", ""},
        {"key of a subclass", "A1", "A1", "Enter as Driver", true, false, false, "Vehicle is locked.", ""},
        {"driver seat taken", "A1", "A1", "Enter as Driver", false, true, false, "Vehicle is already in use.", ""},
        {"passenger by digit", "A1", "", "Passenger 2", false, false, false, "", "Seat2"},
        {"passenger without digit", "A1", "", "Passenger", false, false, false, "", "Seat1"},
        {"passenger seat taken", "A1", "", "Passenger 3", false, false, true, "Seat is occupied.", ""},
    };
    float x = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases in a row expect the same text, such as "Vehicle is locked.", so a line
        // left from the case before would let a missing message pass.
        log.clear();
        player->itemList.clear();
        // Cars of earlier cases are not destroyed, so each new one stands 20 units further on: the
        // first at x = 50, the second at 70, and so on.
        Car k = car(c.carSn, {x += 20, 2.5f, 0});
        if (!c.keySn.empty() || c.subclassKey) {
            if (c.subclassKey) {
                auto& key = eng.createObject("OddKey", &player->transform()).addComponent<SpareKey>();
                key.vehicleSN = c.keySn;
                player->itemList.push_back(engine::Ref<game::VorlikItem>(&key));
            } else {
                giveKey(c.keySn);
            }
        }
        engine::Transform& root = k.item->transform();
        // A seat counts as taken when it has a child, so a bare object parented to the spot is
        // enough to stand for another rider.
        if (c.driverSeatTaken) eng.createObject("bob", root.find("EnterSpot"));
        if (c.seatTaken) eng.createObject("bob", root.find("PassengerSeats")->find("Seat3"));
        for (auto* shown : eng.findObjectsOfType<game::MessageUI>()) eng.destroy(&shown->gameObject());
        eng.step();
        // Position and parent are read just before the attempt: a refusal must leave the position
        // exactly as it was, and leaving the car must restore the parent.
        const glm::vec3 before = playerPos();
        engine::Transform* home = player->getMyTransformForMoving().parent();
        k.controller->enterVehicle(c.action, *me);
        // A refused attempt has to change nothing: no interaction mode, no vehicle id, no movement
        // and no running engine. The rest of the loop body applies to successful entries only.
        if (!c.message.empty()) {
            EXPECT_TRUE(log.contains(c.message));
            EXPECT_FALSE(me->isInteracting());
            EXPECT_EQ(player->vehicleID, 0);
            EXPECT_EQ(playerPos(), before);
            EXPECT_FALSE(k.item->isEngineRunning());
            continue;
        }
        EXPECT_TRUE(me->isInteracting());
        EXPECT_EQ(player->vehicleID, 9);
        EXPECT_EQ(player->vehicleSeatID, c.seat);
        // Driver and passenger share the same entry path. Only the driver starts the engine, gains
        // control, makes the car his own and switches on vehicle movement, hence the comparisons
        // with this flag below.
        const bool driver = c.seat == "driver";
        engine::Transform* spot = driver ? root.find("EnterSpot") : root.find("PassengerSeats")->find(c.seat);
        EXPECT_EQ(player->getMyTransformForMoving().parent(), spot);
        EXPECT_EQ(k.item->isEngineRunning(), driver);
        EXPECT_EQ(k.controller->canControl, driver);
        EXPECT_EQ(k.item->isMine, driver);
        EXPECT_EQ(control->vehicleMovementEnabled, driver);
        // This holds for passengers too: getDriver() gives the local player whichever seat was
        // taken, so it cannot be used to tell who steers. canControl does that.
        EXPECT_EQ(k.controller->getDriver(), player);

        // Leaving puts the player back where it stood and gives the car up.
        me->exitInteractionMode();
        EXPECT_EQ(player->vehicleID, 0);
        EXPECT_EQ(player->getMyTransformForMoving().parent(), home);
        EXPECT_LT(glm::distance(playerPos(), me->originalPosition), 0.01f);
        EXPECT_FALSE(k.item->isEngineRunning());
        EXPECT_FALSE(k.controller->canControl);
        EXPECT_EQ(k.controller->getDriver(), nullptr);
        EXPECT_FALSE(control->vehicleMovementEnabled);
    }
}

TEST_F(VehiclesTest, DrivingStepBrakesReversesAndCapsTheSpeed) {
    struct Case {
        std::string name;
        game::SpeedType unit;
        glm::vec3 velocity;  // the car faces +z
        float accel, handbrake;
        float brake, motor;  // of every wheel after the step
        float speedAfter;    // metres per second
    };
    // Miles per hour in one metre per second. The table divides by it to write speeds in mph as
    // velocities: 6 / MPH is about 2.68 m/s, just above the 5 mph limit between braking and
    // reversing.
    constexpr float MPH = 2.2369363f;
    // Full throttle shares 100 over four wheels, giving 25 each, while the reverse torque of 50
    // goes to each wheel undivided. At 10 m/s sideways the car is well above 5 mph but still
    // reverses, because its motion is not along its heading. The caps of 200 come to about 89.4
    // m/s in mph and 55.6 m/s in kph.
    const std::vector<Case> cases = {
        {"full throttle, four-wheel drive", game::SpeedType::MPH, {0, 0, 1}, 1, 0, 0, 25, 1},
        {"stick back above 5 mph brakes", game::SpeedType::MPH, {0, 0, 6 / MPH}, -1, 0, 300, 0, 6 / MPH},
        {"stick back below 5 mph reverses", game::SpeedType::MPH, {0, 0, 4 / MPH}, -1, 0, 0, -50, 4 / MPH},
        {"stick back moving sideways reverses", game::SpeedType::MPH, {10, 0, 0}, -1, 0, 0, -50, 10},
        {"mph cap", game::SpeedType::MPH, {0, 0, 100}, 0, 0, 0, 0, 200 / MPH},
        {"kph cap; brake still by mph", game::SpeedType::KPH, {0, 0, 100}, -1, 0, 300, 0, 200 / 3.6f},
        {"hand brake", game::SpeedType::MPH, {0, 0, 1}, 1, 1, std::numeric_limits<float>::max(), 25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car k = car("A1");
        game::VehicleController& v = *k.controller;
        v.fullTorqueOverAllWheels = 100;
        v.reverseTorque = 50;
        v.brakeTorque = 300;
        v.maxSpeed = 200;
        v.downForce = 0;
        v.speedType = c.unit;
        k.body->setVelocity(c.velocity);
        // Called directly with no engine step afterwards, so the torques and the velocity read
        // below are what move() itself left behind.
        v.move(0, c.accel, c.handbrake);
        for (engine::WheelCollider* w : k.wheels) {
            EXPECT_FLOAT_EQ(w->brakeTorque, c.brake);
            EXPECT_FLOAT_EQ(w->motorTorque, c.motor);
        }
        EXPECT_NEAR(glm::length(k.body->velocity()), c.speedAfter, 1e-3f);
        eng.destroy(&k.item->gameObject());
        eng.step();
    }
}

TEST_F(VehiclesTest, DrivenWheelsSteerAndEngineSoundFollowSpeed) {
    Car k = car("A1");
    game::VehicleController& v = *k.controller;
    v.maximumSteerAngle = 30;
    v.fullTorqueOverAllWheels = 100;
    v.carDriveType = game::CarDriveType::RearWheelDrive;
    // Steering of -2 is limited to -1, so the front wheels turn by the full 30 degrees and not 60.
    // With rear-wheel drive the torque of 100 is split over two wheels, 50 each, and the front
    // ones get none.
    v.move(-2, 1, 0);  // clamped
    EXPECT_FLOAT_EQ(k.wheels[0]->steerAngle, -30);
    EXPECT_FLOAT_EQ(k.wheels[1]->steerAngle, -30);
    EXPECT_FLOAT_EQ(k.wheels[2]->steerAngle, 0);
    EXPECT_FLOAT_EQ(k.wheels[0]->motorTorque, 0);
    EXPECT_FLOAT_EQ(k.wheels[2]->motorTorque, 50);

    auto& music = k.item->gameObject().addComponent<engine::AudioSource>();
    v.musicSource = engine::Ref<engine::AudioSource>(&music);
    v.idleEngineSound = engine::AudioClip::named("idle", 1);
    v.runningEngineSound = engine::AudioClip::named("run", 1);
    // At 5 the idle clip plays at its normal pitch; at 30 the running clip has taken over at 1.5,
    // and at 100 the pitch has reached 3.
    v.engineSound(5);
    EXPECT_EQ(music.clip, v.idleEngineSound);
    EXPECT_FLOAT_EQ(music.pitch, 1);
    v.engineSound(30);
    EXPECT_EQ(music.clip, v.runningEngineSound);
    EXPECT_FLOAT_EQ(music.pitch, 1.5f);
    v.engineSound(100);
    EXPECT_FLOAT_EQ(music.pitch, 3);
}

TEST_F(VehiclesTest, UpsideDownCarIsRightedOnceTwoSecondsLater) {
    Car k = car("A1");
    // A kinematic body is not turned by physics, so the car stays on its roof until the controller
    // rights it.
    k.body->setKinematic(true);
    k.item->transform().setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1)));
    for (int i = 0; i < 50; ++i) eng.step(0.02);  // one second over
    EXPECT_LT(glm::dot(k.item->transform().up(), glm::vec3(0, 1, 0)), 0.0f);
    // Together with the first 50 steps this makes 105 steps of 0.02, or 2.1 seconds. That is just
    // past the two-second wait, while the check above at one second must still find the car upside
    // down.
    for (int i = 0; i < 55; ++i) eng.step(0.02);
    EXPECT_GT(glm::dot(k.item->transform().up(), glm::vec3(0, 1, 0)), 0.99f);
}

TEST_F(VehiclesTest, ScooterSwapsOnlyTheLocalSpeedAndTogglesItsCopy) {
    auto& item = eng.createObject("Scooter").addComponent<game::Vehicle>();
    item.resourceName = "Scooter";
    control->setSpeed(7);
    // Swimming refuses with a message.
    player->isSwimming = true;
    EXPECT_FALSE(item.onInventoryUse(*player));
    EXPECT_TRUE(log.contains(game::Vehicle::SWIMMING_MESSAGE));
    player->isSwimming = false;

    // The item's own use rules hold too: a level above the owner's refuses.
    item.owner = engine::Ref<game::AttackComponent>(player);
    // The level rule needs an owner to compare with, so the owner is set first. One level above
    // the player is enough to refuse, and the refusal must leave no vehicle mounted.
    item.setLevel(player->getLevel() + 1);
    EXPECT_FALSE(item.onInventoryUse(*player));
    EXPECT_FALSE(player->vehicle);
    EXPECT_EQ(item.getStatusText(), "Empty");
    item.setLevel(1);

    ASSERT_TRUE(item.onInventoryUse(*player));
    EXPECT_EQ(item.getStatusText(), "Occupied");
    ASSERT_TRUE(player->vehicle);
    EXPECT_NE(player->vehicle.get(), &item);  // a copy from the template is ridden, at the template's speed
    // The walking speed of 7 is kept in the ridden copy as its original speed while the control
    // runs at 30. The second use dismounts, also returning true, and puts the 7 back.
    EXPECT_FLOAT_EQ(control->getSpeed(), 30);
    EXPECT_FLOAT_EQ(player->vehicle->getOrigSpeed(), 7);
    EXPECT_TRUE(item.onInventoryUse(*player));
    EXPECT_EQ(item.getStatusText(), "Empty");
    EXPECT_FALSE(player->vehicle);
    EXPECT_FLOAT_EQ(control->getSpeed(), 7);

    // Another player's character keeps its speed.
    game::Interactor& bob = remote("bob");
    auto& ridden = eng.createObject("Scooter2").addComponent<game::Vehicle>();
    // mount() is called on the item directly for a remote fighter. The control belongs to the
    // local player, so its speed must stay at 7.
    ridden.mount(fighterOf(bob));
    EXPECT_FLOAT_EQ(control->getSpeed(), 7);
    ridden.dismount();
}

TEST_F(VehiclesTest, ARunningPlayerTakesNoSeatAndTheCarStaysUntouched) {
    // The right key is in hand, so a locked car cannot be the reason for the refusal; only running
    // can.
    giveKey("A1");
    float x = 30;
    for (const std::string action : {"Enter as Driver", "Passenger 2"}) {
        SCOPED_TRACE(action);
        Car k = car("A1", {x += 20, 2.5f, 0});
        // Set after car() has stepped its frame and cleared at the end of each round, so the
        // player is running only during the attempt itself.
        player->isRun = true;
        const glm::vec3 before = playerPos();
        k.controller->enterVehicle(action, *me);
        EXPECT_FALSE(me->isInteracting());
        EXPECT_EQ(player->vehicleID, 0);
        EXPECT_TRUE(player->vehicleSeatID.empty());
        EXPECT_EQ(playerPos(), before);
        EXPECT_FALSE(k.item->isEngineRunning());
        EXPECT_FALSE(k.controller->canControl);
        EXPECT_EQ(k.controller->getDriver(), nullptr);
        EXPECT_FALSE(control->vehicleMovementEnabled);
        player->isRun = false;
    }
}

TEST_F(VehiclesTest, RiderQueueKeepsTheNewestAnnouncementAndAtMost64Riders) {
    auto& queue = game::MMOItemVehicle::vehicleRequest();
    queue.clear();
    game::MMOItemVehicle::queueRider("bob", {9, "Seat2", false, true});
    // A second announcement for the same name replaces the first instead of adding to it. Bob ends
    // up waiting as driver of vehicle 12, and his earlier seat in vehicle 9 is forgotten.
    game::MMOItemVehicle::queueRider("bob", {12, "", true, false});
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].second, (game::RiderRecord{12, "", true, false}));

    const std::size_t cap = game::MMOItemVehicle::MAX_WAITING_RIDERS;
    ASSERT_EQ(cap, 64u);
    // Queues 69 names, r0 to r68, against a cap of 64. The five oldest, r0 to r4, fall out, which
    // leaves r5 at the front and r68 at the back.
    for (std::size_t i = 0; i < cap + 5; ++i)
        game::MMOItemVehicle::queueRider("r" + std::to_string(i), {20, "Seat1", false, true});
    ASSERT_EQ(queue.size(), cap);
    // The oldest waiters are the ones dropped.
    EXPECT_EQ(queue.front().first, "r5");
    EXPECT_EQ(queue.back().first, "r" + std::to_string(cap + 4));
    queue.clear();
}

TEST_F(VehiclesTest, SerialSeatsQueuedRidersOfThatCarOnly) {
    auto& queue = game::MMOItemVehicle::vehicleRequest();
    queue.clear();
    game::Interactor& bob = remote("bob");
    game::Interactor& cid = remote("cid");
    game::MMOItemVehicle::queueRider("bob", {9, "Seat2", false, true});
    game::MMOItemVehicle::queueRider("bob", {9, "Seat2", false, true});
    game::MMOItemVehicle::queueRider("cid", {9, "", true, false});
    game::MMOItemVehicle::queueRider("dan", {12, "Seat1", false, true});
    // Four calls leave three entries, since bob's repeated announcement counts once. Dan waits for
    // vehicle 12 and serves as the rider who must not be seated in car 9.
    ASSERT_EQ(queue.size(), 3u);
    // A rider who leaves the room waits no longer.
    game::MMOItemVehicle::queueRider("eve", {9, "Seat1", false, true});
    remote("eve").getComponent<game::NetworkAttackComponent>()->removePlayer();
    ASSERT_EQ(queue.size(), 3u);
    // Nor one whose character went with its scene.
    game::MMOItemVehicle::queueRider("fay", {9, "Seat1", false, true});
    eng.destroy(&remote("fay").gameObject());
    eng.step();
    ASSERT_EQ(queue.size(), 3u);

    // Built with an empty serial on purpose: the serial arrives afterwards as an item variable,
    // and applying it is what seats the riders waiting for this id.
    Car k = car("");
    k.item->applyItemVariable("sn", gs::Value(std::string("A1")));
    EXPECT_EQ(k.item->sn, "A1");
    EXPECT_TRUE(log.contains("Test SN=A1"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "Test SN="));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].first, "dan");
    engine::Transform& root = k.item->transform();
    // The record decides the place: bob's names Seat2, while cid's has an empty seat name and the
    // driver flag, which puts him at EnterSpot and marks him as driving.
    EXPECT_EQ(bob.transform().parent(), root.find("PassengerSeats")->find("Seat2"));
    EXPECT_EQ(cid.transform().parent(), root.find("EnterSpot"));
    EXPECT_TRUE(fighterOf(cid).isDriving);
    EXPECT_GE(fighterOf(bob).getAnimInt("Sit"), 1);
    queue.clear();
}

TEST_F(VehiclesTest, EngineStartsOnceAndRemoteCarsSoundFromTheirMovement) {
    Car k = car("A1");
    game::VehicleController& v = *k.controller;
    auto& single = eng.createObject("Horn", &k.item->transform()).addComponent<engine::AudioSource>();
    auto& music = eng.createObject("Engine", &k.item->transform()).addComponent<engine::AudioSource>();
    v.soundSource = engine::Ref<engine::AudioSource>(&single);
    v.musicSource = engine::Ref<engine::AudioSource>(&music);
    v.startEngineSound = engine::AudioClip::named("start", 1);
    v.idleEngineSound = engine::AudioClip::named("idle", 1);
    v.runningEngineSound = engine::AudioClip::named("run", 1);
    k.item->setEngineRunning(false);
    EXPECT_EQ(single.clip, nullptr);
    k.item->setEngineRunning(true);
    EXPECT_EQ(single.clip, v.startEngineSound);
    // Emptying the clip shows whether the start sound is set again. Switching on an engine that
    // already runs must leave it empty, as the sound belongs to the change from off to on.
    single.clip.reset();
    k.item->setEngineRunning(true);
    EXPECT_EQ(single.clip, nullptr);

    // Another client drives it: the movement of each frame gives the engine sound. The copy stands where
    // that client reported it, so it has nowhere to glide.
    auto moveBy = [&](glm::vec3 d) {
        k.item->transform().setPosition(k.item->transform().position() + d);
        k.item->networkTargetPosition = k.item->transform().position();
    };
    k.body->setKinematic(true);
    eng.step();
    EXPECT_EQ(music.clip, v.idleEngineSound);
    moveBy({0, 0, 0.07f});
    eng.step();
    EXPECT_EQ(music.clip, v.runningEngineSound);
    // The pitch is the distance moved in the frame divided by 0.14, so 0.07 gives 0.5. The
    // distance is limited to 0.4, so the jump of 2 units below gives about 2.86 and not 14.3.
    EXPECT_NEAR(music.pitch, 0.07f / 0.14f, 1e-3f);
    moveBy({0, 0, 2});
    eng.step();
    EXPECT_NEAR(music.pitch, 0.4f / 0.14f, 1e-3f);
    eng.step();  // standing still again
    EXPECT_EQ(music.clip, v.idleEngineSound);
}

TEST_F(VehiclesTest, TheStickDrivesTheCarOnlyWhileItsDriverCannotWalk) {
    Car k = car("A1");
    giveKey("A1");
    game::VehicleInteraction* seat = k.item->getComponent<game::VehicleInteraction>();
    // These flags must be set before entering, as entering the seat is what applies them. Here
    // walking is switched off while the other controls stay on.
    seat->disableControls = false;
    seat->disableMovementOnly = true;
    k.controller->enterVehicle("Enter as Driver", *me);
    ASSERT_TRUE(k.controller->canControl);
    EXPECT_FALSE(control->walkControlEnabled);
    control->moveJoystick.reset();  // the stick's output stands as set here
    control->moveJoystickX = 0.5f;
    control->moveJoystickY = -1;
    eng.step();
    EXPECT_FLOAT_EQ(k.controller->HInput, 0.5f);
    EXPECT_FLOAT_EQ(k.controller->VInput, -1);
    control->walkControlEnabled = true;  // walking again: the stick is the character's
    control->moveJoystickX = 1;
    eng.step();
    // The stick now reads 1, but the controller keeps the 0.5 from the frame before: while walking
    // is enabled the stick is not read for the car.
    EXPECT_FLOAT_EQ(k.controller->HInput, 0.5f);
}

TEST_F(VehiclesTest, SteerHelpTurnsTheVelocityOnlyOnTheGroundAndForSmallTurns) {
    struct Case {
        std::string name;
        bool ground;
        float turn;     // degrees of heading change since the last step
        float velYaw;   // expected turn of the velocity, degrees
    };
    // With a steer helper of 0.5, a heading change of 8 degrees turns the velocity by half of it,
    // 4 degrees. The limit excludes 10 itself, so a turn of exactly 10 leaves the velocity alone.
    const std::vector<Case> cases = {
        {"all wheels down, small turn", true, 8, 4},
        {"all wheels down, turn of 10 degrees", true, 10, 0},
        {"a car in the air", false, 8, 0},
    };
    float x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spacing also keeps the last case in the air: floors 20 wide stand at x = 150 and
        // 200, and the third car at 250 is over neither.
        x += 50;
        if (c.ground) {
            auto& floor = eng.createObject("Floor").addComponent<engine::BoxCollider>();
            floor.transform().setPosition({x, 0, 0});
            floor.size = {20, 1, 20};
        }
        Car k = car("A1", {x, 1.0f, 0});
        k.body->setKinematic(true);
        k.controller->steerHelper = 0.5f;
        k.item->transform().setRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
        const float yaw = glm::degrees(glm::eulerAngles(k.item->transform().rotation())).y;
        // The yaw is read back from the rotation, about 20 degrees, and the old value set below it
        // by the wanted turn. For a turn of 8 the controller therefore sees a change from 12 to
        // 20.
        k.controller->oldYaw = yaw - c.turn;
        k.body->setVelocity({0, 0, 1});
        k.controller->move(0, 0, 0);
        const glm::vec3 v = k.body->velocity();
        EXPECT_NEAR(glm::degrees(std::atan2(v.x, v.z)), c.velYaw, 1e-3f);
        // On the ground the stored yaw moves on even when the turn was too large to help. In the
        // air it stays as it was.
        EXPECT_FLOAT_EQ(k.controller->oldYaw, c.ground ? yaw : yaw - c.turn);
    }
}

} // namespace
} // namespace worldtest

namespace worldtest {
namespace {

// The shipped car: its key opens it, its seat takes the player's walking body out of the way, and its wheels
// drive it over the ground under the stick, slowing when the stick is let go.
TEST_F(VehiclesTest, TheShippedCarDrivesOnItsWheelsWithTheDriverOutOfItsWay) {
    auto* car = game::instantiateOfKind<game::MMOItemVehicle>("Car", "test");
    ASSERT_NE(car, nullptr);
    car->id = 9;
    // The serial is set on the car here, while the key brings its own from its kind. The two must
    // agree or the door stays locked, which the comparison below checks before entering.
    car->sn = "TOWN-1";
    const glm::vec3 start{6, START_FLOOR_TOP, 0};
    car->transform().setPosition(start);
    eng.step();
    auto* key = game::instantiateOfKind<game::VehicleKey>("Car Key", "test");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->vehicleSN, car->sn);
    player->itemList.push_back(engine::Ref<game::VorlikItem>(key));
    auto* walker = player->getComponentInParent<engine::CharacterController>();
    ASSERT_NE(walker, nullptr);
    auto* v = car->getComponent<game::VehicleController>();
    ASSERT_NE(v, nullptr);
    for (const auto& w : v->wheelColliders) EXPECT_TRUE(w);

    v->enterVehicle("Enter as Driver", *me);
    ASSERT_TRUE(v->canControl);
    // The player's own collider has to be off while seated in the car. Otherwise it could push
    // against the body and lift it, which the height check after the drive would show.
    EXPECT_FALSE(walker->enabled());
    control->moveJoystick.reset();
    control->moveJoystickY = 1;
    // Two seconds of full throttle. The car must gain more than 3 units along z with hardly any
    // drift sideways or upwards, so the motion comes from its wheels on the ground.
    for (int i = 0; i < 100; ++i) eng.step(0.02);
    const glm::vec3 driven = car->transform().position();
    EXPECT_GT(driven.z - start.z, 3.0f);                // along its heading
    EXPECT_NEAR(driven.x, start.x, 0.1f);
    EXPECT_NEAR(driven.y, start.y, 0.1f);                // on its wheels, not lifted by its driver
    const float speed = glm::length(v->bodyRigidbody->velocity());
    control->moveJoystickY = 0;
    for (int i = 0; i < 50; ++i) eng.step(0.02);
    EXPECT_LT(glm::length(v->bodyRigidbody->velocity()), speed - 0.5f);

    // Leaving gives the walking body back and makes the car kinematic, so forces no longer move
    // the parked car.
    me->exitInteractionMode();
    EXPECT_TRUE(walker->enabled());
    EXPECT_TRUE(v->bodyRigidbody->isKinematic());
}

} // namespace
} // namespace worldtest
