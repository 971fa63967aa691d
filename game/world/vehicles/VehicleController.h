#pragma once

#include "core/AudioClipJson.h"
#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/world/Media.h"
#include "world/interaction/InteractiveObject.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Rigidbody;
class WheelCollider;
class GameObject;
class Transform;
} // namespace engine

namespace game {

class AttackComponent;
class Interactor;
class MMOItemVehicle;
class PlayerAttackComponent;
class VehicleController;

enum class SpeedType { MPH = 0, KPH = 1 };
enum class CarDriveType { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };

// The seat action of a car's menu; seats are told through "DR", not through the interaction broadcast.
class VehicleInteraction : public Interaction {
public:
    engine::Ref<VehicleController> vehicleController;
    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    void resumeInteractor(Interactor& interactor) override;
    bool isNetworked() const override { return false; }
    static void describe(engine::Schema<VehicleInteraction>& s) { describeInteraction(s); }
};

// A drivable car: its seats, the driving of the local driver on four wheel colliders, camera and sounds.
class VehicleController : public ZELObject {
public:
    static constexpr const char* DRIVER_SEAT = "driver";
    static constexpr const char* DRIVER_ACTION = "Enter as Driver";
    static constexpr const char* PASSENGER_ACTION = "Passenger";
    static constexpr const char* IN_USE_MESSAGE = "Vehicle is already in use.";
    static constexpr const char* LOCKED_MESSAGE = "Vehicle is locked.";
    static constexpr const char* SEAT_TAKEN_MESSAGE = "Seat is occupied.";
    static constexpr float MPH = 2.2369363f;
    static constexpr float KPH = 3.6f;
    static constexpr float RIGHTING_DELAY = 2.0f;

    float maxSpeed = 200;
    float downForce = 100;
    float fullTorqueOverAllWheels = 0;
    float maximumSteerAngle = 0;
    float steerHelper = 0;
    float reverseTorque = 0;
    float maxHandbrakeTorque = 0;
    SpeedType speedType = SpeedType::MPH;
    float brakeTorque = 0;
    CarDriveType carDriveType = CarDriveType::FourWheelDrive;
    glm::vec3 centreOfMassOffset{0.0f};
    glm::vec3 vehicleCamera{0.0f};
    std::array<engine::Ref<engine::WheelCollider>, 4> wheelColliders;
    std::array<engine::Ref<engine::GameObject>, 4> wheelMeshes;
    engine::Ref<engine::GameObject> passengerSeatParent;
    engine::Ref<engine::Rigidbody> vehicleRigidbody;
    engine::Ref<AttackComponent> occupant;  // the local player seated here
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::AudioSource> soundSource;
    std::shared_ptr<const engine::AudioClip> startEngineSound, idleEngineSound, runningEngineSound;
    std::vector<std::shared_ptr<const engine::AudioClip>> vehicleHitSounds;
    std::shared_ptr<const engine::AudioClip> playerHitSound;  // played when the vehicle hits a fighter
    engine::Ref<VehicleInteraction> m_VehicleInteraction;
    float steerAngle = 0;
    float oldYaw = 0;
    engine::Ref<engine::Rigidbody> bodyRigidbody;
    glm::vec3 savedCameraPivot{0.0f};
    bool canControl = false;
    float HInput = 0, VInput = 0;
    bool pressedHandBrake = false;
    float lastEngineSpeed = 0;
    float accelInput = 0, brakeInput = 0;

    void enterVehicle(const std::string& action, Interactor& interactor);
    void ExitVehicle(Interactor& interactor);
    AttackComponent* getDriver() const;
    // Stops the single-sound source, then plays the clip on it with the given looping.
    void playSound(std::shared_ptr<const engine::AudioClip> clip, bool loop);
    // Loops the clip on the engine source at the pitch; a clip already set keeps playing.
    void loopSound(const std::shared_ptr<const engine::AudioClip>& clip, float pitch);
    // One driving step.
    void move(float steering, float accel, float handbrake);
    // The engine sound for a speed in metres per second.
    void engineSound(float speed);
    // The speed of the body in the unit of speedType.
    float currentSpeed() const;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    static void describe(engine::Schema<VehicleController>& s);

private:
    MMOItemVehicle* item() const;
    void takeSeat(bool driver, PlayerAttackComponent& fighter);
    void stopSounds();
    bool rightingPending = false;
};

} // namespace game
