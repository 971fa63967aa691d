/*
 * Seats the local player in a shared car, drives the car from the player's joystick and puts the
 * player out again. An interaction reaches enterVehicle, which checks seat, key and character
 * before takeSeat switches physics, camera and control over; ExitVehicle undoes this when the
 * interactor resumes. While canControl is set, update stores the input, and fixedUpdate turns it
 * into wheel torque and engine sound. One occupant reference serves driver and passenger alike;
 * what tells them apart is whether the player's vehicleController points to this car. awake must
 * have run before start, which uses the first wheel found there.
 */
#include "world/vehicles/VehicleController.h"
#include "player/PlayerObject.h"

#include "player/CameraRig.h"

#include "world/interaction/Interactor.h"
#include "world/vehicles/Vehicle.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Schema.h"
#include "engine/Transform.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"
#include "net/NetworkCore.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
// Looks at direct children only, so seats and spots must lie right below the transform given.
engine::Transform* childNamed(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children())
        if (child->gameObject().name() == name) return child;
    return nullptr;
}

void showBlocking(const char* text) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(text, true);
}

void setSit(AttackComponent& f, int value) {
    if (engine::Animator* a = f.getAnimator()) a->setInteger("Sit", value);
}

void setInteractorPhysics(Interactor& interactor, bool seated) {
    if (auto* rb = interactor.getComponent<engine::Rigidbody>()) rb->setKinematic(seated);
    // Colliders become triggers while seated, so the character does not push against the car
    // around it. The CharacterController is left out because takeSeat and ExitVehicle switch it on
    // and off themselves.
    for (engine::Collider* c : interactor.getComponents<engine::Collider>())
        if (!dynamic_cast<engine::CharacterController*>(c)) c->isTrigger = seated;
}

float yawOf(const engine::Transform& t) { return glm::degrees(glm::eulerAngles(t.rotation())).y; }
} // namespace

// ---- VehicleInteraction

void VehicleInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    VehicleController* car = vehicleController.get();
    // Without a linked controller the nearest one up the hierarchy is used, so an interaction may
    // sit on a child of the car.
    if (!car) car = getComponentInParent<VehicleController>(true);
    if (car) car->enterVehicle(action, interactor);
}

void VehicleInteraction::resumeInteractor(Interactor& interactor) {
    // The base class resumes the interactor first; the car then moves it out and resets its
    // physics.
    Interaction::resumeInteractor(interactor);
    VehicleController* car = vehicleController.get();
    if (!car) car = getComponentInParent<VehicleController>(true);
    if (car) car->ExitVehicle(interactor);
}

// ---- VehicleController

MMOItemVehicle* VehicleController::item() const { return getComponentInParent<MMOItemVehicle>(true); }

// Returns whoever takeSeat seated last and has not left, which may be a passenger.
AttackComponent* VehicleController::getDriver() const { return occupant.get(); }

void VehicleController::playSound(std::shared_ptr<const engine::AudioClip> clip, bool loop) {
    engine::AudioSource* source = soundSource.get();
    // A car without a source for single sounds uses the first one found among its children.
    if (!source) source = getComponentInChildren<engine::AudioSource>(true);
    if (!source) return;
    // A sound still playing is cut off: the source holds one clip at a time.
    source->stop();
    source->clip = std::move(clip);
    source->play();
    source->loop = loop;
}

void VehicleController::loopSound(const std::shared_ptr<const engine::AudioClip>& clip, float pitch) {
    engine::AudioSource* source = musicSource.get();
    if (!source) return;
    // This is called again and again while the car runs. The pitch follows every call, but the
    // clip is started only when it changes; otherwise the loop would begin anew each time.
    source->pitch = pitch;
    if (source->clip == clip) return;
    source->stop();
    source->clip = clip;
    source->play();
    source->loop = true;
}

void VehicleController::stopSounds() {
    engine::Log::info("Stopping Vehicle sound.");
    for (engine::AudioSource* s : {musicSource.get(), soundSource.get()}) {
        if (!s) continue;
        s->loop = false;
        s->stop();
        // Dropping the clip matters: loopSound compares it, and with the old one still set the
        // next drive would find its loop already chosen and stay silent.
        s->clip.reset();
    }
}

void VehicleController::awake() {
    // Fills only the references that are still empty, so those set beforehand win.
    if (!m_VehicleInteraction) m_VehicleInteraction = engine::Ref<VehicleInteraction>(getComponent<VehicleInteraction>());
    if (VehicleInteraction* i = m_VehicleInteraction.get(); i && !i->vehicleController)
        i->vehicleController = engine::Ref<VehicleController>(this);
    if (!passengerSeatParent)
        if (engine::Transform* seats = childNamed(transform(), "PassengerSeats"))
            passengerSeatParent = engine::Ref<engine::GameObject>(&seats->gameObject());
    // Links both ways, so the item can reach wheels and sounds for cars driven elsewhere.
    if (MMOItemVehicle* car = item(); car && !car->vehicleController) car->vehicleController = engine::Ref<VehicleController>(this);
    // A template names its wheels by order (front left, front right, rear left, rear right), each wheel's first
    // child its visible tyre; the car's first sound source is the engine's, the second the single sounds'.
    const auto wheels = getComponentsInChildren<engine::WheelCollider>(true);
    // Wheels beyond the fourth are ignored and missing ones leave empty references, which the code
    // below tests for.
    for (std::size_t i = 0; i < wheels.size() && i < 4; ++i) {
        if (!wheelColliders[i]) wheelColliders[i] = engine::Ref<engine::WheelCollider>(wheels[i]);
        if (wheelMeshes[i]) continue;
        engine::Transform& w = wheels[i]->transform();
        // A wheel without children stands in as its own mesh.
        wheelMeshes[i] = engine::Ref<engine::GameObject>(w.children().empty() ? &w.gameObject() : &w.children()[0]->gameObject());
    }
    const auto sources = getComponents<engine::AudioSource>();
    if (!musicSource && !sources.empty()) musicSource = engine::Ref<engine::AudioSource>(sources[0]);
    // With a single source this stays empty, and playSound searches the children instead.
    if (!soundSource && sources.size() > 1) soundSource = engine::Ref<engine::AudioSource>(sources[1]);
}

void VehicleController::start() {
    if (engine::WheelCollider* w = wheelColliders[0].get())
        if (engine::Rigidbody* body = w->attachedRigidbody()) body->setCenterOfMass(centreOfMassOffset);
    // Replaces whatever the schema loaded into this field, so the handbrake locks the wheels
    // whatever the template says.
    maxHandbrakeTorque = std::numeric_limits<float>::max();
    if (!bodyRigidbody) bodyRigidbody = engine::Ref<engine::Rigidbody>(getComponent<engine::Rigidbody>());
    // Both references name the same body unless they were set apart: bodyRigidbody is the one move
    // works on, vehicleRigidbody the one made kinematic or released.
    if (!vehicleRigidbody) vehicleRigidbody = bodyRigidbody;
    // Without this the first steer help would take the car's initial heading for a turn.
    oldYaw = yawOf(transform());
}

void VehicleController::enterVehicle(const std::string& action, Interactor& interactor) {
    auto* fighter = interactor.getComponentInParent<AttackComponent>(true);
    MMOItemVehicle* car = item();
    auto* object = getComponent<InteractiveObject>();
    VehicleInteraction* interaction = m_VehicleInteraction.get();
    if (!fighter || !car || !object || !interaction) {
        engine::Log::warning("vehicle seat without vehicle or fighter");
        return;
    }
    auto* player = dynamic_cast<PlayerAttackComponent*>(fighter);
    if (!player) return;  // other players are seated from their announcements
    engine::Transform& moving = player->getMyTransformForMoving();
    // Used by both seats as the last step that moves the character. As it stands exactly on the
    // spot, looking 100 units ahead gives it the spot's own heading.
    auto seatHere = [&](engine::Transform& spot) {
        moving.setParent(&spot, true);
        moving.setPosition(spot.position());
        moving.lookAt(spot.position() + spot.forward() * 100.0f);
        setInteractorPhysics(interactor, true);
    };
    if (action == DRIVER_ACTION) {
        engine::Transform* spot = childNamed(transform(), "EnterSpot");
        if (!spot) spot = &transform();
        // Occupancy is read from the hierarchy: a seated character, local or remote, is a child of
        // its spot. A template must therefore leave the spot without children.
        if (!spot->children().empty()) {
            showBlocking(IN_USE_MESSAGE);
            return;
        }
        bool keyed = false;
        // A car whose serial has not arrived, or was cleared, stays locked for everyone.
        if (!car->sn.empty())
            for (const auto& r : player->itemList) {
                const auto* key = r.get();
                // The exact type is asked for, so a class derived from VehicleKey does not open
                // the car; the match is also what makes the static_cast valid. With serial "A7"
                // only a key holding "A7" fits.
                if (key && typeid(*key) == typeid(VehicleKey) && static_cast<const VehicleKey*>(key)->vehicleSN == car->sn) {
                    keyed = true;
                    break;
                }
            }
        if (!keyed) {
            showBlocking(LOCKED_MESSAGE);
            return;
        }
        // dismount clears the link to the scooter, so the next test refuses a player who is
        // running or whose link is still there.
        if (Vehicle* ridden = player->vehicle.get()) ridden->dismount();
        // Tested before the seat is taken: nothing of the car changes for a character that cannot sit.
        if (player->vehicle || player->isRun) return;
        player->vehicleID = car->id;
        player->vehicleSeatID = DRIVER_SEAT;
        // The seat is taken before the interactor changes mode, and the player is moved onto the
        // spot only after both.
        takeSeat(true, *player);
        interactor.enterInteractionMode(action, *interaction, *object);
        setSit(*player, engine().random().range(1, 5));
        // Offline the player still drives; only the announcement is left out.
        if (NetworkCore* hub = player->getNetworkCore(); hub && NetworkCore::isLoggedIn)
            hub->publishVehicleDrive(true, car->id, player->nickName);
        seatHere(*spot);
        // Set for the driver alone; ExitVehicle clears it.
        car->isMine = true;
        return;
    }
    if (!action.starts_with(PASSENGER_ACTION)) return;
    if (Vehicle* ridden = player->vehicle.get()) ridden->dismount();
    // The digit in the action picks the seat: with a 2 in it the index is 1, without a digit it is
    // 0. The tests run in order, so an action holding both 1 and 2 gives 0.
    const std::size_t index = action.find('1') != std::string::npos   ? 0
                              : action.find('2') != std::string::npos ? 1
                              : action.find('3') != std::string::npos ? 2
                                                                      : 0;
    // Tried again here in case awake found no seats.
    if (!passengerSeatParent)
        if (engine::Transform* t = childNamed(transform(), "PassengerSeats"))
            passengerSeatParent = engine::Ref<engine::GameObject>(&t->gameObject());
    engine::GameObject* seatsObject = passengerSeatParent.get();
    engine::Transform* seats = seatsObject ? &seatsObject->transform() : nullptr;
    // Two seats and index 2 give null, and the warning then names seat 3.
    engine::Transform* seat = seats && seats->children().size() > index ? seats->children()[index] : nullptr;
    if (!seat) {
        engine::Log::warning("vehicle has no passenger seat " + std::to_string(index + 1));
        return;
    }
    if (!seat->children().empty()) {
        showBlocking(SEAT_TAKEN_MESSAGE);
        return;
    }
    if (player->vehicle || player->isRun) return;
    player->vehicleID = car->id;
    // The seat's object name is what travels to the other clients, which look it up below
    // "PassengerSeats"; names there must differ.
    player->vehicleSeatID = seat->gameObject().name();
    takeSeat(false, *player);
    interactor.enterInteractionMode(action, *interaction, *object);
    setSit(*player, engine().random().range(1, 5));
    // A passenger is linked through passengerVehicle and leaves vehicleController alone, so
    // ExitVehicle does not take this player for the driver.
    player->passengerVehicle = engine::Ref<engine::Component>(this);
    if (NetworkCore* hub = player->getNetworkCore(); hub && NetworkCore::isLoggedIn)
        hub->publishVehicleRide(true, car->id, seat->gameObject().name());
    seatHere(*seat);
}

void VehicleController::takeSeat(bool driver, PlayerAttackComponent& fighter) {
    // One field for both roles, so the newest character seated here replaces the one before.
    occupant = engine::Ref<AttackComponent>(&fighter);
    auto* control = fighter.getComponent<MyCameraRelativeControl>();
    if (driver) {
        fighter.vehicleController = engine::Ref<engine::Component>(this);
        if (MMOItemVehicle* car = item()) car->setEngineRunning(true);
        // The parked car is kinematic and ignores forces; it must be released before move can
        // drive it.
        if (engine::Rigidbody* body = vehicleRigidbody.get()) body->setKinematic(false);
        // Opens fixedUpdate and the joystick reading in update; a passenger does not set it.
        canControl = true;
        if (control) control->vehicleMovementEnabled = true;
    }
    if (auto* cc = fighter.getComponentInParent<engine::CharacterController>()) cc->setEnabled(false);
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(&fighter)) player->setFollowCameraTarget(&gameObject());
    else fighter.followCameraTarget = engine::Ref<engine::GameObject>(&gameObject());
    if (engine::GameObject* zoom = fighter.zoomCamera.get()) {
        // The zoom holds off while driven; the camera itself stays on.
        if (auto* zoomer = zoom->getComponent<ZoomCamera>()) zoomer->setEnabled(false);
        zoom->transform().setLocalPosition(vehicleCamera);
        if (engine::Transform* pivot = zoom->transform().parent()) {
            // Saved before it is overwritten, as ExitVehicle puts the pivot back from this value.
            savedCameraPivot = pivot->localPosition();
            pivot->setLocalPosition({0, 2, 0});
        }
    }
}

void VehicleController::ExitVehicle(Interactor& interactor) {
    auto* fighter = interactor.getComponentInParent<AttackComponent>(true);
    if (!fighter) return;
    auto* player = dynamic_cast<PlayerAttackComponent*>(fighter);
    // On a quiet exit the car and seat ids stay on the character and nothing is announced, while
    // the rest of the exit runs as usual.
    const bool quiet = player && player->exitOnDisconnect;
    if (!quiet) {
        fighter->vehicleID = 0;
        fighter->vehicleSeatID.clear();
    }
    glm::vec3 exit = interactor.originalPosition;
    // An "ExitSpot" child takes precedence over the position kept by the interactor.
    if (engine::Transform* spot = childNamed(transform(), "ExitSpot")) exit = spot->position();
    engine::Transform& moving = fighter->getMyTransformForMoving();
    // The local player goes back under its character root; other characters under their own parent.
    if (player) moving.setParent(playerHomeParent(*player), true);
    else fighter->restoreParent();
    // Position and rotation come after the change of parent: the local rotation would otherwise be
    // relative to the seat.
    moving.setPosition(exit);
    moving.setLocalRotation(interactor.originalRotation);
    setInteractorPhysics(interactor, false);
    setSit(*fighter, 0);
    MMOItemVehicle* car = item();
    if (car) car->isMine = false;
    // Worked out before the link is reset further down, since both the announcement and the
    // shutdown depend on it.
    const bool drives = player && player->vehicleController == this;
    if (player) player->passengerVehicle.reset();
    if (player && !quiet && car && NetworkCore::isLoggedIn) {
        if (NetworkCore* hub = player->getNetworkCore()) {
            // The empty name and the false flag tell that the seat is given up; the car id says
            // which car.
            if (drives) hub->publishVehicleDrive(false, car->id, "");
            else hub->publishVehicleRide(false, car->id, "");
        }
    }
    // Undoes what takeSeat did to the occupant: joystick, CharacterController, camera target, zoom
    // and pivot.
    if (auto* o = dynamic_cast<PlayerAttackComponent*>(occupant.get())) {
        if (auto* control = o->getComponent<MyCameraRelativeControl>()) control->vehicleMovementEnabled = false;
        if (auto* cc = o->getComponentInParent<engine::CharacterController>()) cc->setEnabled(true);
        o->setFollowCameraTarget(&o->gameObject());
        if (engine::GameObject* zoom = o->zoomCamera.get()) {
            if (auto* zoomer = zoom->getComponent<ZoomCamera>()) zoomer->setEnabled(true);
            if (engine::Transform* pivot = zoom->transform().parent()) pivot->setLocalPosition(savedCameraPivot);
        }
    }
    // Only the driver's exit stops the car. When a passenger leaves, engine, sounds and control
    // stay as they are.
    if (drives) {
        if (engine::Rigidbody* body = vehicleRigidbody.get()) body->setKinematic(true);
        canControl = false;
        stopSounds();
        player->vehicleController.reset();
        if (car) car->setEngineRunning(false);
    }
    // The flag holds for one exit; left set, the next ordinary one would be quiet too.
    if (player) player->exitOnDisconnect = false;
    if (AttackComponent* o = occupant.get()) {
        // Clears any offset the occupant's own transform has from its parent, while the reference
        // is still there.
        o->transform().setLocalPosition(glm::vec3(0.0f));
        o->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    }
    occupant.reset();
}

// Gives the body's speed in the unit chosen by speedType, and 0 without a body.
float VehicleController::currentSpeed() const {
    const engine::Rigidbody* body = bodyRigidbody.get();
    const float v = body ? glm::length(body->velocity()) : 0.0f;
    return v * (speedType == SpeedType::KPH ? KPH : MPH);
}

void VehicleController::move(float steering, float accel, float handbrake) {
    // The visible wheels copy the pose the physics gives their colliders, suspension and spin
    // included; a wheel lacking either part is skipped.
    for (std::size_t i = 0; i < 4; ++i) {
        engine::WheelCollider* w = wheelColliders[i].get();
        engine::GameObject* mesh = wheelMeshes[i].get();
        if (!w || !mesh) continue;
        glm::vec3 p;
        glm::quat q;
        w->getWorldPose(p, q);
        mesh->transform().setPosition(p);
        mesh->transform().setRotation(q);
    }
    steering = std::clamp(steering, -1.0f, 1.0f);
    // One axis feeds two pedals: 0.6 gives accelInput 0.6 and no brake, -0.4 gives brakeInput 0.4
    // and no acceleration.
    accelInput = std::clamp(accel, 0.0f, 1.0f);
    brakeInput = -std::clamp(accel, -1.0f, 0.0f);
    handbrake = std::clamp(handbrake, 0.0f, 1.0f);

    // Half steering with a maximumSteerAngle of 30 turns the front wheels by 15.
    steerAngle = steering * maximumSteerAngle;
    for (std::size_t i = 0; i < 2; ++i)
        if (engine::WheelCollider* w = wheelColliders[i].get()) w->steerAngle = steerAngle;

    engine::Rigidbody* body = bodyRigidbody.get();
    // Steer help: only with every wheel on the ground.
    bool grounded = true;
    // A missing wheel counts as off the ground, so a car with fewer than four gets no steer help.
    for (const auto& ref : wheelColliders) {
        const engine::WheelCollider* w = ref.get();
        const auto hit = w ? w->getGroundHit() : std::nullopt;
        if (!hit || hit->normal == glm::vec3(0.0f)) grounded = false;
    }
    if (grounded) {
        const float yaw = yawOf(transform());
        // Turns part of the car's own rotation into its direction of travel: from yaw 30 to 32
        // with steerHelper 0.5 the velocity turns by 1 degree. A jump of 10 degrees or more is
        // only recorded, not followed.
        if (std::abs(oldYaw - yaw) < 10.0f && body)
            body->setVelocity(glm::rotate(body->velocity(), glm::radians((yaw - oldYaw) * steerHelper), glm::vec3(0, 1, 0)));
        oldYaw = yaw;
    }

    // Drive.
    auto wheel = [&](std::size_t i) { return wheelColliders[i].get(); };
    // The total is shared among the driven wheels: 2000 gives 500 on each of four or 1000 on each
    // of two.
    const float torque = carDriveType == CarDriveType::FourWheelDrive ? fullTorqueOverAllWheels * 0.25f
                                                                      : fullTorqueOverAllWheels * 0.5f;
    for (std::size_t i = 0; i < 4; ++i) {
        const bool driven = carDriveType == CarDriveType::FourWheelDrive ||
                            (carDriveType == CarDriveType::FrontWheelDrive ? i < 2 : i >= 2);
        if (engine::WheelCollider* w = wheel(i); w && driven) {
            // Releases the brake of a driven wheel before the next loop sets it, so that loop has
            // to come second.
            w->brakeTorque = 0;
            w->motorTorque = torque * accelInput;
        }
    }
    const glm::vec3 velocity = body ? body->velocity() : glm::vec3(0.0f);
    const float mph = glm::length(velocity) * MPH;
    // Forwards means moving within 50 degrees of the car's nose. The length is tested first
    // because normalising a zero velocity gives NaN, and the clamp keeps rounding from pushing
    // acos out of its range.
    const bool forwards = glm::length(velocity) > 0.0f &&
                          glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(transform().forward()),
                                                                     glm::normalize(velocity)), -1.0f, 1.0f))) < 50.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        engine::WheelCollider* w = wheel(i);
        if (!w) continue;
        // The same pedal brakes or reverses. Above 5 mph forwards, an input of 0.5 with
        // brakeTorque 1000 brakes with 500; slower or going backwards it drives with minus half of
        // reverseTorque. The limit is in mph whatever speedType says.
        if (mph > 5.0f && forwards) {
            w->brakeTorque = brakeTorque * brakeInput;
        } else if (brakeInput > 0.0f) {
            w->brakeTorque = 0;
            w->motorTorque = -reverseTorque * brakeInput;
        }
    }

    // Cap the speed.
    if (body) {
        const float factor = speedType == SpeedType::KPH ? KPH : MPH;
        const glm::vec3 v = body->velocity();
        // Keeps the direction and cuts the length: with a factor of 3.6 and maxSpeed 90, a speed
        // of 30 becomes 25. The whole velocity counts, falling included. maxSpeed must not be
        // negative, or a standing car would normalise a zero vector.
        if (glm::length(v) * factor > maxSpeed) body->setVelocity(glm::normalize(v) * (maxSpeed / factor));
    }

    // Comes after drive and brake so that it overrides the brake torque both have set.
    if (handbrake > 0.0f)
        for (std::size_t i = 0; i < 4; ++i)
            if (engine::WheelCollider* w = wheel(i)) w->brakeTorque = maxHandbrakeTorque;

    if (engine::WheelCollider* w = wheel(0))
        if (engine::Rigidbody* attached = w->attachedRigidbody())
            attached->addForce(-transform().up() * downForce * glm::length(attached->velocity()));
}

void VehicleController::engineSound(float speed) {
    lastEngineSpeed = speed;
    // Up to 5 the idle loop plays at normal pitch. Above that a speed of 10 gives pitch 0.5, 20
    // gives 1, and from 60 on it stays at 3.
    if (speed <= 5.0f) loopSound(idleEngineSound, 1.0f);
    else loopSound(runningEngineSound, std::min(std::max(speed, 0.0f), 60.0f) / 20.0f);
}

void VehicleController::fixedUpdate() {
    // Without a local driver nothing is simulated here; a remote car is animated by its
    // MMOItemVehicle.
    if (!canControl) return;
    move(HInput, VInput, pressedHandBrake ? 1.0f : 0.0f);
    engine::Rigidbody* body = vehicleRigidbody.get();
    // The raw speed of the body is passed, not the value converted by currentSpeed.
    engineSound(body ? glm::length(body->velocity()) : 0.0f);
}

void VehicleController::update() {
    if (AttackComponent* o = occupant.get(); o && canControl)
        if (auto* control = o->getComponent<MyCameraRelativeControl>();
            control && !control->walkControlEnabled && control->vehicleMovementEnabled) {
            // Read once per frame and kept for the physics steps, which may run more or less often
            // than frames.
            HInput = control->moveJoystickX;
            VInput = control->moveJoystickY;
        }
    // One pending righting call for a car that lies on its roof.
    if (rightingPending || glm::dot(transform().up(), glm::vec3(0, -1, 0)) <= 0.0f) return;
    // Reached as soon as the car is tilted past 90 degrees, not only when it is upside down.
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Set only once a timer can be started; without the helper the next update tries again.
    rightingPending = true;
    util->invokeLater([self = engine::Ref<VehicleController>(this)] {
        if (VehicleController* c = self.get()) {
            // The identity rotation resets the heading along with the tilt.
            c->transform().setRotation(glm::quat(1, 0, 0, 0));
            c->rightingPending = false;
        }
    }, RIGHTING_DELAY);
}

void VehicleController::onCollisionEnter(const engine::Collision& collision) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // Only while the local player drives does a hit sound, and the empty list must be ruled out
    // before a random index is drawn from it.
    if (!player || !player->vehicleController || vehicleHitSounds.empty()) return;
    // Running into a character, or something that belongs to one, makes no hit sound.
    if (collision.gameObject && collision.gameObject->getComponentInParent<AttackComponent>()) return;
    const int pick = engine().random().range(0, int(vehicleHitSounds.size()));
    playSound(vehicleHitSounds[std::size_t(pick)], false);
}

void VehicleController::describe(engine::Schema<VehicleController>& s) {
    // Wheels, sound sources and rigid bodies are not listed, as awake and start find them.
    // maxHandbrakeTorque is listed, but start replaces its value.
    s.field("maxSpeed", &VehicleController::maxSpeed)
        .field("downForce", &VehicleController::downForce)
        .field("fullTorqueOverAllWheels", &VehicleController::fullTorqueOverAllWheels)
        .field("maximumSteerAngle", &VehicleController::maximumSteerAngle)
        .field("steerHelper", &VehicleController::steerHelper)
        .field("reverseTorque", &VehicleController::reverseTorque)
        .field("brakeTorque", &VehicleController::brakeTorque)
        .field("maxHandbrakeTorque", &VehicleController::maxHandbrakeTorque)
        .field("centreOfMassOffset", &VehicleController::centreOfMassOffset)
        .field("vehicleCamera", &VehicleController::vehicleCamera)
        .field("startEngineSound", &VehicleController::startEngineSound)
        .field("idleEngineSound", &VehicleController::idleEngineSound)
        .field("runningEngineSound", &VehicleController::runningEngineSound)
        .field("playerHitSound", &VehicleController::playerHitSound);
}

} // namespace game
