/*
 * Mounts and dismounts rideable items, and seats and animates characters and cars that other
 * clients control. Using an item either ends the ride on its copy or mounts a new one, with the
 * rider's former speed kept on the copy for the dismount. Riders announced before their car is
 * known wait in one queue shared by all cars; a car takes its own out when its serial arrives, and
 * ProcessRiders then polls until the character is in the scene. Remote cars send no wheel or sound
 * state here: both are derived from how far the car moved between two updates.
 */
#include "world/vehicles/Vehicle.h"

#include "world/interaction/Interactor.h"
#include "world/vehicles/VehicleController.h"

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "engine/world/Animator.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Physics.h"
#include "net/NetworkCore.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace game {

namespace {
// Looks at direct children only and returns the first match, or null.
engine::Transform* childNamed(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children())
        if (child->gameObject().name() == name) return child;
    return nullptr;
}

MyCameraRelativeControl* touchControlOf(AttackComponent& fighter) {
    return fighter.getComponent<MyCameraRelativeControl>();
}

// Remote characters take animation values through their own setter; others are written straight to
// the animator, if they have one.
void setAnimBoolOf(AttackComponent& f, int hash, bool v) {
    if (auto* remote = dynamic_cast<NetworkAttackComponent*>(&f)) remote->setAnimBool(hash, v);
    else if (engine::Animator* a = f.getAnimator()) a->setBool(hash, v);
}
void setAnimIntOf(AttackComponent& f, std::string_view name, int v) {
    if (auto* remote = dynamic_cast<NetworkAttackComponent*>(&f)) remote->setAnimInt(name, v);
    else if (engine::Animator* a = f.getAnimator()) a->setInteger(name, v);
}

// Through the player, so the mute while the player is being built holds here too.
void announceEquipment(AttackComponent& fighter) {
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(&fighter)) player->publishEquipment();
}
} // namespace

bool Vehicle::onInventoryUse(AttackComponent& user) {
    auto* player = dynamic_cast<PlayerAttackComponent*>(&user);
    // The base class decides after the player's own checks and before anything is mounted or
    // dismounted, so a refusal leaves a current ride untouched.
    if (player) {
        if (player->isRolling()) return false;
        if (player->isSwimming) {
            if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(SWIMMING_MESSAGE, true);
            return false;
        }
        if (player->isDead) return false;
        if (PlayerInteractor* interactor = player->interactor.get(); interactor && interactor->isInteracting())
            return false;
    }
    if (!Parent::onInventoryUse(user)) return false;
    // A copy already being destroyed counts as gone, so this use mounts a new one instead of
    // dismounting it again.
    if (Vehicle* copy = riddenCopy.get(); copy && !copy->gameObject().isDestroying()) {
        copy->dismount();
        riddenCopy.reset();
        return true;
    }
    // A ride from another item must end before the new mount reads the rider's speed. With a
    // walking speed of 6 and a first scooter at 24, mount would otherwise save 24 as the speed to
    // return to.
    if (Vehicle* other = user.vehicle.get()) other->dismount();
    Vehicle* copy = ZELUtil::instantiate<Vehicle>(resourceName);
    if (!copy) {
        engine::Log::warning("no vehicle template " + resourceName);
        return false;
    }
    riddenCopy = engine::Ref<Vehicle>(copy);
    // Announced only after mount has linked the copy and the rider.
    copy->mount(user);
    announceEquipment(user);
    return true;
}

void Vehicle::mount(AttackComponent& newRider) {
    // The rider's speed is saved on this copy before it is overwritten; dismount gives it back.
    // Fighters without the control component keep their speed.
    if (MyCameraRelativeControl* control = touchControlOf(newRider)) {
        setOrigSpeed(control->getSpeed());
        control->setSpeed(getSpeed());
    }
    rider = engine::Ref<AttackComponent>(&newRider);
    newRider.vehicle = engine::Ref<Vehicle>(this);
    // The vehicle is placed first because the position of its ride spot, used for the turn,
    // follows from it.
    transform().setPosition(newRider.transform().position());
    if (engine::Transform* spot = childNamed(transform(), RIDE_SPOT))
        newRider.getMyTransformForMoving().lookAt(spot->position() + spot->forward() * 100.0f);
    // Parented last, so the rider's turn is finished before the vehicle becomes its child.
    transform().setParent(&newRider.transform(), true);
    setAnimBoolOf(newRider, AttackComponent::SCOOTER_HASH, true);
}

void Vehicle::dismount() {
    AttackComponent* r = rider.get();
    MyCameraRelativeControl* control = r ? touchControlOf(*r) : nullptr;
    if (control) control->setSpeed(getOrigSpeed());
    if (r) {
        setAnimBoolOf(*r, AttackComponent::SCOOTER_HASH, false);
        // The rider may be linked to another vehicle by now; only a link to this one is cleared.
        if (r->vehicle == this) r->vehicle.reset();
    }
    rider.reset();
    transform().setParent(nullptr, true);
    // The object to destroy is this vehicle's own, so the inventory item must not be dismounted
    // itself, only its riddenCopy.
    engine().destroy(&gameObject());
    if (control && r) announceEquipment(*r);
}

// ---- MMOItemVehicle

std::vector<std::pair<std::string, RiderRecord>>& MMOItemVehicle::vehicleRequest() {
    // Built on the first call and shared by all cars; new entries go to the back, so the front is
    // the oldest.
    static std::vector<std::pair<std::string, RiderRecord>> waiting;
    return waiting;
}

void MMOItemVehicle::queueRider(const std::string& name, const RiderRecord& record) {
    auto& waiting = vehicleRequest();
    const std::pair<std::string, RiderRecord> entry{name, record};
    // An identical announcement keeps its place in the queue, while a changed one moves to the
    // back.
    if (std::find(waiting.begin(), waiting.end(), entry) != waiting.end()) return;
    // One rider waits for one car: a newer announcement of that rider replaces the older.
    std::erase_if(waiting, [&](const auto& e) { return e.first == name; });
    // Checked after the rider's old entry is gone: a replacement in a full queue of 64 finds 63
    // and drops nobody, a new name drops the front one.
    if (waiting.size() >= MAX_WAITING_RIDERS) waiting.erase(waiting.begin());
    waiting.push_back(entry);
}

void MMOItemVehicle::setEngineRunning(bool on) {
    // Only the change from off to on sounds; repeated calls with true are silent. Without a
    // controller the state still changes.
    if (!engineRunning && on) {
        if (VehicleController* c = vehicleController.get()) c->playSound(c->startEngineSound, false);
    }
    engineRunning = on;
}

void MMOItemVehicle::applyItemVariable(std::string_view name, const gs::Value& value) {
    ZELMMOItem::applyItemVariable(name, value);
    if (name != SERIAL_VARIABLE) return;
    const std::string* text = value.as<std::string>();
    // A value that is not text clears the serial, and enterVehicle lets no key match an empty
    // serial.
    sn = text ? *text : std::string();
    engine::Log::info("Test SN=" + sn);
    // The serial is the cue for seating: riders queued for this car's id are taken out now.
    if (!vehicleRequest().empty()) seatQueuedRiders();
}

void MMOItemVehicle::seatQueuedRiders() {
    auto& waiting = vehicleRequest();
    std::vector<std::pair<std::string, RiderRecord>> mine;
    // Matching entries are copied before they leave the queue and processed from that copy, so
    // seating does not run while the queue is being changed.
    std::erase_if(waiting, [&](const auto& e) {
        if (e.second.vehicleId != id) return false;
        mine.push_back(e);
        return true;
    });
    for (const auto& [name, r] : mine) ProcessRiders(name, r.seatName, r.isDriver, r.isPassenger);
}

namespace {
AttackComponent* fighterNamed(const std::string& name) {
    for (AttackComponent* f : engine::Engine::current().findObjectsOfType<AttackComponent>())
        if (f->gameObject().name() == name || f->nickName == name) return f;
    return nullptr;
}

void setSeatedBody(AttackComponent& c, bool seated) {
    // A seated body is kinematic with its capsule off, so it follows the seat it is parented to;
    // standing up reverses both.
    if (auto* rb = c.getComponent<engine::Rigidbody>()) rb->setKinematic(seated);
    if (auto* capsule = c.getComponent<engine::CapsuleCollider>()) capsule->setEnabled(!seated);
}
} // namespace

namespace {
// Polls for the rider's character, bounded so a rider who never comes does not poll for ever.
void pollRider(engine::Ref<MMOItemVehicle> self, std::string playerName, std::string seatID, bool isDriver,
               bool isPassenger, float waited) {
    // The car is looked up anew on each try, as it may have gone during the wait, which ends the
    // polling.
    MMOItemVehicle* car = self.get();
    if (!car) return;
    AttackComponent* c = fighterNamed(playerName);
    if (!c) {
        ZELUtil* util = ZELUtil::getInstance();
        // With a limit of 30 seconds and steps of 0.2 this allows about 150 retries after the
        // first try.
        if (!util || waited >= MMOItemVehicle::RIDER_POLL_LIMIT) return;
        util->invokeLater([=] { pollRider(self, playerName, seatID, isDriver, isPassenger,
                                          waited + MMOItemVehicle::RIDER_POLL_SECONDS); },
                          MMOItemVehicle::RIDER_POLL_SECONDS);
        return;
    }
    // Neither driver nor passenger means the character gets out: it leaves the car's hierarchy,
    // its physics return and Sit goes to 0.
    if (!isDriver && !isPassenger) {
        c->transform().setParent(nullptr, true);
        setSeatedBody(*c, false);
        setAnimIntOf(*c, "Sit", 0);
        return;
    }
    engine::Transform* spot = nullptr;
    // The driver flag wins if both are set, and the seat name is then not used for the lookup.
    if (isDriver) spot = childNamed(car->transform(), "EnterSpot");
    else if (engine::Transform* seats = childNamed(car->transform(), "PassengerSeats")) spot = childNamed(*seats, seatID);
    if (!spot) {
        engine::Log::warning("vehicle " + std::to_string(car->id) + " has no seat " + seatID);
        return;
    }
    c->isDriving = isDriver;
    setSeatedBody(*c, true);
    setAnimIntOf(*c, "Sit", engine::Engine::current().random().range(1, 5));
    c->transform().setParent(spot, false);
    // Zero offset and identity rotation relative to the seat put the character exactly on it,
    // facing as it does.
    c->transform().setLocalPosition(glm::vec3(0.0f));
    c->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
}
} // namespace

void MMOItemVehicle::ProcessRiders(const std::string& playerName, const std::string& seatID, bool isDriver,
                                   bool isPassenger) {
    pollRider(engine::Ref<MMOItemVehicle>(this), playerName, seatID, isDriver, isPassenger, 0.0f);
}

void MMOItemVehicle::start() {
    ZELMMOItem::start();
    // A controller that has already linked itself in its awake is kept.
    if (!vehicleController) vehicleController = engine::Ref<VehicleController>(getComponent<VehicleController>());
    // Makes the first remote update measure from here, not from the origin.
    lastPosition = transform().position();
}

namespace {
// The sign with 0 for 0: a car standing still neither rolls nor steers its wheels.
float signOrZero(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }
glm::vec3 normalisedOrZero(glm::vec3 v) {
    // A zero vector has no direction; dividing by its length would give NaN and spread into the
    // wheel rotations.
    const float l = glm::length(v);
    return l > 0.0f ? v / l : glm::vec3(0.0f);
}
} // namespace

void MMOItemVehicle::animateRemote() {
    if (!engineRunning) return;
    const glm::vec3 now = transform().position();
    const glm::vec3 d = now - lastPosition;
    const float roll = signOrZero(glm::dot(-normalisedOrZero(d), normalisedOrZero(now)));
    const glm::vec3 side = normalisedOrZero(glm::cross(transform().forward(), transform().up()));
    const float steer = signOrZero(glm::dot(normalisedOrZero(d), side));
    VehicleController* c = vehicleController.get();
    if (c) {
        // The first two wheels are the front ones. Steering turns the mesh's parent and rolling
        // turns the mesh, so the two rotations do not overwrite each other; a mesh without a
        // parent is not steered.
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* mesh = c->wheelMeshes[i].get();
            engine::Transform* parent = mesh ? mesh->transform().parent() : nullptr;
            if (!parent) continue;
            const glm::vec3 e = glm::degrees(glm::eulerAngles(parent->localRotation()));
            parent->setLocalRotation(glm::quat(glm::radians(glm::vec3(e.x, steer * c->maximumSteerAngle, 0.0f))));
        }
        for (const auto& w : c->wheelMeshes)
            if (engine::GameObject* mesh = w.get()) mesh->transform().rotate(glm::vec3(roll * 5.0f, 0.0f, 0.0f));
    }
    // Stored even without a controller, so the next distance covers one update only.
    lastPosition = now;
    if (!c) return;
    const float moved = glm::length(d);
    // The pitch follows the distance moved since the last update: 0.14 gives 1, and from 0.4 on it
    // stays at about 2.9.
    if (moved <= 0.05f) c->loopSound(c->idleEngineSound, 1.0f);
    else c->loopSound(c->runningEngineSound, std::min(moved, 0.4f) / 0.14f);
}

} // namespace game
