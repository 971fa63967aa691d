#pragma once
// Vehicles as far as the other players' characters use them: a vehicle a character carries (its "vih"),
// and the shared vehicle items that characters drive or ride.

#include "actors/ZELMMOItem.h"
#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "world/interaction/InteractiveObject.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

class AttackComponent;

// A vehicle object a fighter has with it.
class Vehicle : public ZELObject {
public:
    engine::Ref<AttackComponent> rider;
    // Links rider and vehicle and parents the vehicle to the rider.
    void mount(AttackComponent& newRider);
    // Unlinks and destroys the vehicle object.
    void dismount();
};

struct RiderRecord {
    std::int32_t vehicleId = 0;
    std::string seatName;
    bool isDriver = false;
    bool isPassenger = false;
    bool operator==(const RiderRecord&) const = default;
};

// A vehicle shared as an MMO item; seats are children of "PassengerSeats", the driver sits at "EnterSpot".
class MMOItemVehicle : public ZELMMOItem {
public:
    engine::Ref<AttackComponent> Driver;
    // Riders waiting for a vehicle that is not on this client yet, by player name.
    static std::vector<std::pair<std::string, RiderRecord>>& vehicleRequest();

    bool isEngineRunning() const { return engineRunning; }
    void setEngineRunning(bool on) { engineRunning = on; }

    static void describe(engine::Schema<MMOItemVehicle>& s) { s.inherit<ZELMMOItem>(); }

private:
    bool engineRunning = false;
};

// The seats of a shared vehicle as actions of its menu: "Enter as Driver" (at "EnterSpot") and
// "Passenger " with a seat number (the seat "Seat" and that number under "PassengerSeats"). Seats the
// fighter of the interactor there and tells the room.
class VehicleSeatInteraction : public Interaction {
public:
    static constexpr const char* DRIVER_SEAT = "driver";
    static constexpr const char* DRIVER_ACTION = "Enter as Driver";
    static constexpr const char* PASSENGER_ACTION = "Passenger ";

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    static void describe(engine::Schema<VehicleSeatInteraction>& s) { describeInteraction(s); }
};

} // namespace game
