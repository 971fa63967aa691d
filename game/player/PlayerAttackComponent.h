#pragma once

#include "core/ZELObject.h"

#include <optional>
#include <string>

namespace game {

// The local player's fighter, on the object "Player" under "CharacterRoot".
class PlayerAttackComponent : public ZELObject {
public:
    std::string nickName;
    // Fighter state that screens read and write (the fighter base will carry them).
    bool isDead = false;
    bool isRun = false;
    // The player's country code from the server's settings reply; none before it came.
    static inline std::optional<std::string> country;

    template <class S>
    static void describe(S& s) {
        s.field("nickName", &PlayerAttackComponent::nickName);
    }
};

} // namespace game
