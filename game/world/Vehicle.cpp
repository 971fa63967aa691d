/*
 * Links a carried vehicle to its rider, and seats fighters in shared vehicles through menu
 * actions. A seat action is turned into a spot below the vehicle, the fighter is parented to that
 * spot and its vehicle fields are filled in, and for a player the room is told through
 * NetworkCore. Bad or refused actions return before the fighter is touched.
 */
#include "world/Vehicle.h"

#include "world/interaction/Interactor.h"

#include "combat/AttackComponent.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

namespace game {

void Vehicle::mount(AttackComponent& newRider) {
    rider = engine::Ref<AttackComponent>(&newRider);
    newRider.vehicle = engine::Ref<Vehicle>(this);
    transform().setParent(&newRider.transform(), false);
}

void Vehicle::dismount() {
    // The rider's link is cleared only if it still points here, so a rider who has since mounted
    // another vehicle keeps that one.
    if (AttackComponent* r = rider.get(); r && r->vehicle == this) r->vehicle.reset();
    rider.reset();
    engine().destroy(&gameObject());
}

// The list is created at the first call and shared by all callers, who get it by reference and so
// change the one copy.
std::vector<std::pair<std::string, RiderRecord>>& MMOItemVehicle::vehicleRequest() {
    static std::vector<std::pair<std::string, RiderRecord>> waiting;
    return waiting;
}

namespace {
// Looks at direct children only and returns the first match, or null.
engine::Transform* childNamed(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children())
        if (child->gameObject().name() == name) return child;
    return nullptr;
}
} // namespace

void VehicleSeatInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    auto* vehicle = getComponentInParent<MMOItemVehicle>(true);
    auto* fighter = interactor.getComponentInParent<AttackComponent>(true);
    auto* object = getComponent<InteractiveObject>();
    if (!vehicle || !fighter || !object) {
        engine::Log::warning("vehicle seat without vehicle or fighter");
        return;
    }
    const bool driver = action == DRIVER_ACTION;
    std::string seatName = DRIVER_SEAT;
    engine::Transform* spot = nullptr;
    if (driver) {
        spot = childNamed(vehicle->transform(), "EnterSpot");
    } else if (action.starts_with(PASSENGER_ACTION)) {
        // "Passenger 2" loses its ten-character prefix and gives "Seat2".
        seatName = "Seat" + action.substr(std::string_view(PASSENGER_ACTION).size());
        engine::Transform* seats = childNamed(vehicle->transform(), "PassengerSeats");
        spot = seats ? childNamed(*seats, seatName) : nullptr;
        if (!spot) {
            engine::Log::warning("vehicle has no seat " + seatName);
            return;
        }
        // A seated fighter is parented to its seat, so a child under the seat means it is
        // occupied.
        if (!spot->children().empty()) {
            engine::Log::warning("seat " + seatName + " is taken");
            return;
        }
    } else {
        return;
    }
    // Only the driver can get here without a spot, as a missing passenger seat has already
    // returned; the vehicle's own transform then serves.
    if (!spot) spot = &vehicle->transform();

    interactor.enterInteractionMode(action, *this, *object);
    auto* player = dynamic_cast<PlayerAttackComponent*>(fighter);
    engine::Transform& moving = fighter->getMyTransformForMoving();
    moving.setParent(spot, false);
    moving.setLocalPosition(glm::vec3(0.0f));
    fighter->vehicleID = vehicle->id;
    fighter->vehicleSeatID = seatName;
    fighter->isDriving = driver;
    if (driver) vehicle->Driver = engine::Ref<AttackComponent>(fighter);
    // Other fighters are seated as well, but the controller links and the room message belong to
    // players.
    if (!player) return;
    (driver ? player->vehicleController : player->passengerVehicle) = engine::Ref<engine::Component>(vehicle);
    if (NetworkCore* hub = player->getNetworkCore()) {
        if (driver) hub->publishVehicleDrive(true, vehicle->id, player->nickName);
        else hub->publishVehicleRide(true, vehicle->id, seatName);
    }
}

} // namespace game
