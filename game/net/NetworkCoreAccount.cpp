// Account checks, the password change, the e-mail sign-in, rewards, the fun wheel and the tournament ping.

#include "net/NetworkCore.h"
#include "services/PlatformServices.h"
#include "net/RequestObject.h"

#include "actors/ZELMMOItem.h"
#include "core/ZELUtil.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "player/PlayerAttackComponent.h"
#include "world/interaction/InteractionUI.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "world/vehicles/Vehicle.h"
#include "world/vehicles/VehicleController.h"
#include "engine/Engine.h"

namespace game {

namespace {
engine::Transform* childNamed(const engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children())
        if (child->gameObject().name() == name) return child;
    return nullptr;
}

constexpr const char* VEHICLE_LOST = "You lost the vehicle.";
constexpr float VEHICLE_WAIT_SECONDS = 3.0f;
} // namespace

void NetworkFeatures::checkUserNameCaseSensitive(std::string name, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHECK_USER_NAME_CASE_SENSITIVE, std::make_pair(std::string("name"), std::move(name)),
                  std::move(callback), false);
}

void NetworkFeatures::checkUserNameCaseInsensitive(std::string name, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHECK_USER_NAME_CASE_INSENSITIVE,
                  std::make_pair(std::string("name"), std::move(name)), std::move(callback), false);
}

void NetworkFeatures::changePassword(std::string password, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHANGE_PASSWORD, std::make_pair(std::string("password"), std::move(password)),
                  std::move(callback), true);
}

void NetworkFeatures::signInWithEmail(std::string email, ResponseCallback callback) {
    gs::Object o = withCode(NetworkCore::ACTION_EMAIL_SIGNIN);
    o.putText("email", email)
        .putText("uVer", PlatformServices::getAppVersion())
        .putBool("isVrK", PlatformServices::isVrkEdition());
    requestWithoutResend(o, std::move(callback));
}

void NetworkFeatures::adReward(std::string lootName, std::int32_t count, std::int32_t random) {
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_PICKUP_REWARD,
                                            [lootName, count, random](gs::Object& o) {
                                                o.putText("l", lootName).putInt("l2", count).putInt("l3", random);
                                            }),
                                   {}, Applies::Once);
    // The answer's fields are not read: the server decided what the claim grants.
    call.onAnswer = [](const gs::Object&) {
        if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) player->playRewardEffect();
    };
    requestWithResend(std::move(call));
}

void NetworkFeatures::startFunWheel(ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_START_FUN_WHEEL, {}, std::move(callback), true);
}

void NetworkFeatures::claimFunWheel() { notify(withCode(NetworkCore::ACTION_CLAIM_FUN_WHEEL), Transport::Tcp, false); }

void NetworkFeatures::pingTournamentWaitingScreen(ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_PING_WAITING_SCREEN, {}, std::move(callback), false);
}

// ---- back into the vehicle after a room join

void NetworkCore::startVehicleAvailabilityCheck() {
    PlayerAttackComponent* p = playerOrNull();
    if (!p || p->vehicleID == 0) return;
    startRoutine(CheckVehicleAvailability());
}

engine::Routine NetworkCore::CheckVehicleAvailability() {
    // One frame late, so that the room's objects exist.
    co_await engine::endOfFrame();
    PlayerAttackComponent* p = playerOrNull();
    if (!p) co_return;
    // The room's server items come with the first proximity update after the join, which may take a few
    // frames: the car is waited for a short while before it counts as lost.
    const float waitUntil = engine().time() + VEHICLE_WAIT_SECONDS;
    while (!ZELMMOItem::find(p->vehicleID) && engine().time() < waitUntil) {
        co_await engine::nextFrame();
        p = playerOrNull();
        if (!p || p->vehicleID == 0) co_return;
    }
    // A vehicle this client does not know, or a server item that is no vehicle, is lost like a taken seat.
    auto* vehicle = dynamic_cast<MMOItemVehicle*>(ZELMMOItem::find(p->vehicleID));
    if (!vehicle) {
        showGameMessage(VEHICLE_LOST);
        co_return;
    }
    const std::string& seat = p->vehicleSeatID;
    std::optional<std::string> action;
    if (seat == VehicleController::DRIVER_SEAT && !vehicle->isEngineRunning()) {
        action = "Enter as Driver";
    } else if (seat.starts_with("Seat")) {
        const engine::Transform* seats = childNamed(vehicle->transform(), "PassengerSeats");
        const engine::Transform* seatObject = seats ? childNamed(*seats, seat) : nullptr;
        // A seated character is a child of its seat object; a seat the vehicle lacks cannot be taken back.
        if (seatObject && seatObject->children().empty()) {
            const int number = seat.find('1') != std::string::npos   ? 1
                               : seat.find('2') != std::string::npos ? 2
                               : seat.find('3') != std::string::npos ? 3
                                                                     : 0;
            action = "Passenger " + std::to_string(number);
        }
    }
    auto* object = vehicle->getComponent<InteractiveObject>();
    PlayerInteractor* interactor = p->interactor.get();
    InteractionUI* menu = interactor ? interactor->getInteractiveObjectUI() : nullptr;
    if (!action || !object || !menu) {
        if (action) engine::Log::warning("no interaction menu to seat the player again");
        showGameMessage(VEHICLE_LOST);
        co_return;
    }
    // Once the menu goes off, the vehicle's destruction no longer hides it.
    menu->onMenuOffEvent = [vehicleObject = engine::Ref<InteractiveObject>(object), m = engine::Ref<InteractionUI>(menu)] {
        if (InteractiveObject* o = vehicleObject.get()) o->removeMenuHider();
        if (InteractionUI* ui = m.get()) ui->onMenuOffEvent = nullptr;
    };
    // The vehicle hides the menu should it go while the menu points at it.
    object->registerMenuHider(*menu);
    menu->setTarget(interactor, object);
    menu->onSelectionChange(*action);
}

} // namespace game
