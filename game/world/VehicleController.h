#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "core/AudioClipJson.h"
#include "engine/world/Media.h"

#include <memory>

namespace game {

class AttackComponent;

// The drivable side of a vehicle: who drives it and the sounds it makes.
class VehicleController : public ZELObject {
public:
    engine::Ref<AttackComponent> driver;
    std::shared_ptr<const engine::AudioClip> playerHitSound;  // played when the vehicle hits a fighter

    AttackComponent* getDriver() const { return driver.get(); }
    // Stops the vehicle's sound source, then plays the clip on it with the given looping.
    void playSound(std::shared_ptr<const engine::AudioClip> clip, bool loop) {
        auto* source = getComponentInChildren<engine::AudioSource>(true);
        if (!source) return;
        source->stop();
        source->clip = std::move(clip);
        source->loop = loop;
        source->play();
    }

    static void describe(engine::Schema<VehicleController>& s) { s.field("playerHitSound", &VehicleController::playerHitSound); }
};

} // namespace game
