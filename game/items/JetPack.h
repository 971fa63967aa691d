#pragma once

#include "items/ItemClasses.h"

#include "engine/Ref.h"
#include "engine/Routine.h"

#include <vector>

namespace engine {
class Animation;
class AudioSource;
} // namespace engine

namespace game {

// A back pack that lets its wearer fly while the thrust is on. The wearer's own client pays the energy
// (50 a second); another player's avatar only shows the flight.
class JetPack : public BackPack {
public:
    MARROWBY_ITEM_KIND(JetPack)
    static constexpr float ENERGY_PER_STEP = 5.0f;
    static constexpr float STEP_SECONDS = 0.1f;
    static constexpr float MIN_ENERGY = 7.0f;  // at or below it the flight stops

    std::vector<engine::Ref<engine::GameObject>> jetFires;   // shown only while flying
    std::vector<engine::Ref<engine::GameObject>> idleFires;  // the idle pack's flames
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    bool isFlying = false;
    engine::Ref<engine::Animation> packAnimation;
    bool isParticles = false;
    bool isAnims = false;
    bool isPlayAllSounds = false;
    bool isPlayRandomSounds = false;

    bool useItem(AttackComponent* user) override;
    void drop(bool atOwner, bool force) override;
    bool placeInBag(bool force) override;
    void startFlying();
    void stopFlying();
    // The idle flames' particles restart after a scene change.
    void onSceneLoaded();

    void awake() override;
    void onDestroy() override;
    static void describe(engine::Schema<JetPack>& s);

private:
    engine::Routine flight();
    engine::RoutineHandle flightRun;
    int loadedListener = 0;
};

} // namespace game
