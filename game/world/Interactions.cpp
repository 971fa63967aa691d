// The interaction menu, the actions of interactive objects, and the seats of shared vehicles.

#include "world/InteractionUI.h"
#include "world/InteractiveObject.h"
#include "world/Interactor.h"
#include "world/Vehicle.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

namespace game {

// ---- interactive objects

Interaction* InteractiveObject::findInteraction(std::string_view label) const {
    // With duplicate labels the first match in the returned order wins.
    for (Interaction* action : getComponentsInChildren<Interaction>(true))
        if (action->label == label) return action;
    return nullptr;
}

InteractiveObject::ActionId InteractiveObject::addOnDestroy(std::function<void()> action) {
    // Ids count up from 1 and are not reused, so removing an id twice cannot take out a later
    // entry.
    const ActionId id = nextActionId++;
    onDestroyActions.emplace_back(id, std::move(action));
    return id;
}

void InteractiveObject::removeOnDestroy(ActionId id) {
    std::erase_if(onDestroyActions, [id](const auto& entry) { return entry.first == id; });
    // Forgetting the id as well lets registerMenuHider add a new hider afterwards.
    if (menuHider == id) menuHider.reset();
}

void InteractiveObject::registerMenuHider(InteractionUI& menu) {
    // One hider at most: offering the same object again does not stack handlers.
    if (menuHider) return;
    // Held as a Ref because the menu may be gone before this object is destroyed.
    menuHider = addOnDestroy([ref = engine::Ref<InteractionUI>(&menu)] {
        if (InteractionUI* m = ref.get()) m->turnOff();
    });
}

void InteractiveObject::removeMenuHider() {
    if (menuHider) removeOnDestroy(*menuHider);
}

void InteractiveObject::onDestroy() {
    // The list is moved out first, so an action that adds or removes entries while running changes
    // the member and not the list being walked.
    auto actions = std::move(onDestroyActions);
    onDestroyActions.clear();
    menuHider.reset();
    for (auto& [id, action] : actions)
        if (action) action();
}

// ---- the interaction menu

void InteractionUI::setInteractiveObject(InteractiveObject* object) {
    interactiveObject = engine::Ref<InteractiveObject>(object);
    if (object) object->registerMenuHider(*this);
}

bool InteractionUI::onSelectionChange(std::string_view label) {
    if (!isInputable() || !gameObject().activeInHierarchy() || !NetworkCore::isLoggedIn) return false;
    Interactor* who = interactor.get();
    if (!who) return false;
    // Read before turnOff, whose handler may point the menu at another object. The menu closes
    // even when the label matches no action.
    InteractiveObject* object = interactiveObject.get();
    turnOff();
    Interaction* action = object ? object->findInteraction(label) : nullptr;
    if (!action) {
        engine::Log::warning("no action " + std::string(label) + " on the interaction menu's object");
        return false;
    }
    action->beInteractedBy(*who);
    return true;
}

void InteractionUI::showParts(bool on) {
    // Switches the direct children and leaves the menu's own object as it is, since
    // onSelectionChange requires that object to be active.
    for (engine::Transform* child : transform().children()) child->gameObject().setActive(on);
    menuOn = on;
}

void InteractionUI::turnOn() { showParts(true); }

void InteractionUI::turnOff() {
    // The parts are hidden before the handler runs, so a handler that turns the menu on again has
    // the last word.
    showParts(false);
    // The handler may clear or replace itself while it runs.
    if (auto handler = onMenuOffEvent) handler();
}

InteractionUI* PlayerInteractor::getInteractiveObjectUI() {
    // The lookup is skipped while a menu is cached. Storing this interactor in the menu is what
    // lets onSelectionChange act.
    if (!interactiveObjectUI) {
        if (auto* menu = ZELUtil::findOrCreate<InteractionUI>()) {
            menu->interactor = engine::Ref<Interactor>(this);
            interactiveObjectUI = engine::Ref<InteractionUI>(menu);
        }
    }
    return interactiveObjectUI.get();
}

// ---- vehicle seats

namespace {
engine::Transform* childNamed(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children())
        if (child->gameObject().name() == name) return child;
    return nullptr;
}
} // namespace

// Seats the interactor's fighter by parenting it to a spot of the vehicle, then records the seat
// on the fighter. Only a local player's fighter goes on to have it published to the room.
void VehicleSeatInteraction::beInteractedBy(Interactor& interactor) {
    auto* vehicle = getComponentInParent<MMOItemVehicle>(true);
    auto* fighter = interactor.getComponentInParent<AttackComponent>(true);
    if (!vehicle || !fighter) {
        engine::Log::warning("vehicle seat without vehicle or fighter");
        return;
    }
    const bool driver = seatName == DRIVER_SEAT;
    engine::Transform* spot = nullptr;
    if (driver) {
        spot = childNamed(vehicle->transform(), "EnterSpot");
    } else if (engine::Transform* seats = childNamed(vehicle->transform(), "PassengerSeats")) {
        spot = childNamed(*seats, seatName);
        // Occupancy is read from the hierarchy: a seated character becomes a child of its seat
        // further down. A seat spot must therefore have no children of its own, or it would count
        // as taken.
        if (spot && !spot->children().empty()) {
            engine::Log::warning("seat " + seatName + " is taken");
            return;
        }
    }
    // A vehicle without the named spot still takes the character, at its own origin.
    if (!spot) spot = &vehicle->transform();

    // Null for other fighters, which are moved by their own transform and are done once the
    // interaction has begun.
    auto* player = dynamic_cast<PlayerAttackComponent*>(fighter);
    engine::Transform& moving = player ? player->movingTransform() : fighter->transform();
    moving.setParent(spot, false);
    // Set after the change of parent because it is relative to the new one: zero puts the
    // character exactly on the spot.
    moving.setLocalPosition(glm::vec3(0.0f));
    fighter->vehicleID = vehicle->id;
    fighter->vehicleSeatID = seatName;
    fighter->isDriving = driver;
    if (driver) vehicle->Driver = engine::Ref<AttackComponent>(fighter);
    interactor.beginInteraction();
    if (!player) return;
    (driver ? player->vehicleController : player->passengerVehicle) = engine::Ref<engine::Component>(vehicle);
    // Without a hub the seat is still taken locally, but nothing is sent.
    if (NetworkCore* hub = player->getNetworkCore()) {
        if (driver) hub->publishVehicleDrive(true, vehicle->id, player->nickName);
        else hub->publishVehicleRide(true, vehicle->id, seatName);
    }
}

} // namespace game
