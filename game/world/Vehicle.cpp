#include "world/Vehicle.h"

#include "combat/AttackComponent.h"
#include "engine/Engine.h"

namespace game {

void Vehicle::mount(AttackComponent& newRider) {
    rider = engine::Ref<AttackComponent>(&newRider);
    newRider.vehicle = engine::Ref<Vehicle>(this);
    transform().setParent(&newRider.transform(), false);
}

void Vehicle::dismount() {
    if (AttackComponent* r = rider.get(); r && r->vehicle == this) r->vehicle.reset();
    rider.reset();
    engine().destroy(&gameObject());
}

std::vector<std::pair<std::string, RiderRecord>>& MMOItemVehicle::vehicleRequest() {
    static std::vector<std::pair<std::string, RiderRecord>> waiting;
    return waiting;
}

} // namespace game
