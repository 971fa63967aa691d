#pragma once

#include "core/QuestInitializer.h"

#include <string>
#include <string_view>

namespace game {

class PlayerAttackComponent;
class ZELUtil;

// The set-up of an infirmary, the player's home base: it adopts the scene as the home base, wakes a beaten
// player and offers the death-earn shop, starts the camera tour after the avatar room, and frees unused
// memory while the player stays. No invincibility count-down on arrival.
class InfirmaryInitializer : public QuestInitializer {
public:
    static constexpr const char* MALL = "BD_Infirmary";
    static constexpr const char* SCHOOL_INFIRMARY = "BD_VrkInfirmary";
    static constexpr const char* TOUR_OBJECT = "TutorialCam";
    static constexpr float MEMORY_LOOP_SECONDS = 600.0f;
    // Offers that are always made before the chance decides.
    static constexpr int SURE_DEATH_EARN_OFFERS = 4;
    // The home-base scene (a name prefix) for the whole run.
    static inline std::string HOME_BASE_SCENE;
    // Set by the avatar room when the player leaves it; cleared by the next infirmary set-up.
    static inline bool cameFromCharacterRoom = false;
    // Death-earn offers shown in this run.
    static inline int deathEarnOffers = 0;

    // The name starts with the home-base scene; false for no name.
    static bool isHomeBaseScene(std::string_view scene);
    // The active scene is the home base.
    static bool isInHomeBase();

    void start() override;
    // A player beaten or dead on arrival is up again with full life; then the death-earn offer.
    static void revive(PlayerAttackComponent& player);
    // The VIP shop after a revival: always for the first offers of a run, then by the configured chance;
    // waits for the login, drawing again each second.
    static void deathEarnOffer();
    void startInvincibleCountDown() override {}

    static void resetRun();

private:
    static void adoptAsHomeBase(const std::string& scene);
    static void memoryLoop();
    // The utility service whose routine runs the memory loop: one loop per run, however many set-ups.
    static inline engine::Ref<ZELUtil> memoryLoopHost;
};

} // namespace game
