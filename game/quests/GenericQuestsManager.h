#pragma once

#include <optional>
#include <string>

namespace game {

// The generic quests' class state that other screens read: the latest retro sale item of the quest list
// answer (its name and its saved state as item-record JSON); none while the answer named none.
class GenericQuestsManager {
public:
    static inline std::optional<std::string> retro;
    static inline std::string retroData;

    static void resetRun() {
        retro.reset();
        retroData.clear();
    }
};

} // namespace game
