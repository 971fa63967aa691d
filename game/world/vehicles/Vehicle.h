#pragma once
// Vehicles of the world: a rideable item (a scooter) and the key of a car, and the cars shared as MMO items
// that characters drive or ride.

#include "actors/ZELMMOItem.h"
#include "core/PaddedValue.h"
#include "engine/Ref.h"
#include "items/ItemClasses.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game {

class AttackComponent;
class VehicleController;

// A rideable item. Used from the inventory, a copy made from its template is mounted on the user, who moves
// at the item's speed until dismounting. Other players see the copy through the equipment variable.
class Vehicle : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(Vehicle)
    using Parent = UnGroupedItem;
    static constexpr const char* SWIMMING_MESSAGE = "Cannot use scooter while swimming.";
    static constexpr const char* RIDE_SPOT = "rideSpot";

    engine::Ref<AttackComponent> rider;
    // On the inventory item: the copy being ridden.
    engine::Ref<Vehicle> riddenCopy;

    float getSpeed() const { return _speed.get(); }
    float getOrigSpeed() const { return _origSpeed.get(); }
    void setOrigSpeed(float value) { _origSpeed.set(value); }
    void setSpeed(float value) { _speed.set(value); }
    std::string getStatusText() const override { return riddenCopy ? "Occupied" : "Empty"; }

    // Mounts a fresh copy, or dismounts the one ridden; false when the user may not use it now.
    bool onInventoryUse(AttackComponent& user) override;
    // Links rider and vehicle, turns the rider along "rideSpot" and parents the vehicle to the rider.
    void mount(AttackComponent& newRider);
    // Unlinks and destroys the vehicle object.
    void dismount();

    static void describe(engine::Schema<Vehicle>& s) {
        s.inherit<UnGroupedItem>().field("_speed", &Vehicle::_speed).field("_origSpeed", &Vehicle::_origSpeed);
    }

private:
    PaddedFloat _speed{"24"};
    PaddedFloat _origSpeed{"24"};
};

struct RiderRecord {
    std::int32_t vehicleId = 0;
    std::string seatName;
    bool isDriver = false;
    bool isPassenger = false;
    bool operator==(const RiderRecord&) const = default;
};

// A car shared as an MMO item; seats are children of "PassengerSeats", the driver sits at "EnterSpot".
class MMOItemVehicle : public ZELMMOItem {
public:
    static constexpr const char* SERIAL_VARIABLE = "sn";
    // Riders queued at most; the oldest are dropped beyond it.
    static constexpr std::size_t MAX_WAITING_RIDERS = 64;
    static constexpr float RIDER_POLL_SECONDS = 0.2f;
    static constexpr float RIDER_POLL_LIMIT = 30.0f;

    std::string sn;
    engine::Ref<AttackComponent> Driver;
    engine::Ref<VehicleController> vehicleController;
    // Riders waiting for a vehicle that is not on this client yet, by player name.
    static std::vector<std::pair<std::string, RiderRecord>>& vehicleRequest();
    // Adds the pair unless an equal one waits already; bounded.
    static void queueRider(const std::string& name, const RiderRecord& record);
    static void dropRider(const std::string& name) {
        std::erase_if(vehicleRequest(), [&](const auto& e) { return e.first == name; });
    }

    bool isEngineRunning() const { return engineRunning; }
    // Switching the engine on plays the start sound once.
    void setEngineRunning(bool on);

    void applyItemVariable(std::string_view name, const gs::Value& value) override;
    // Seats the named player's character once it is in the scene.
    void ProcessRiders(const std::string& playerName, const std::string& seatID, bool isDriver, bool isPassenger);
    // Wheels and engine sound from this frame's movement, for a car another client drives.
    void animateRemote();

    void onRemoteUpdate() override { animateRemote(); }
    void start() override;

    static void describe(engine::Schema<MMOItemVehicle>& s) { s.inherit<ZELMMOItem>(); }

private:
    void seatQueuedRiders();
    bool engineRunning = false;
    glm::vec3 lastPosition{0.0f};
};

} // namespace game
