#pragma once

#include "core/QuestInitializer.h"

#include <string>
#include <string_view>

namespace game {

class PlayerAttackComponent;

// The set-up of an infirmary, the player's home base: no invincibility count-down on arrival.
class InfirmaryInitializer : public QuestInitializer {
public:
    static constexpr const char* MALL = "BD_Infirmary";
    static constexpr const char* SCHOOL_INFIRMARY = "BD_VrkInfirmary";
    // The home-base scene (a name prefix) for the whole run.
    static inline std::string HOME_BASE_SCENE;
    // Set by the avatar room when the player leaves it.
    static inline bool cameFromCharacterRoom = false;

    // The name starts with the home-base scene; false for no name.
    static bool isHomeBaseScene(std::string_view scene);
    // The active scene is the home base.
    static bool isInHomeBase();

    void start() override;
    // A player beaten or dead on arrival is up again with full life.
    static void revive(PlayerAttackComponent& player);
    void startInvincibleCountDown() override {}
};

} // namespace game
