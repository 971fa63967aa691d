#pragma once

#include "core/ZELObject.h"

#include <string>

namespace game {

// The quest base: what accepting a quest does before the quest itself starts.
class Quest : public ZELObject {
public:
    // Accepting leaves the server connection (offline quests).
    bool disconnectWhenAccept = false;
    // Accepting travels to `levelToGoTo` first when the player is elsewhere.
    bool autoJumpToLocation = false;
    std::string levelToGoTo;
    bool isOfficial = false;

    // Starts the quest and its objects.
    virtual void initializeQuest() {}
    // The first quest of a chain; a quest on its own is its own root.
    virtual Quest* getRootQuest() { return this; }

    template <class S>
    static void describe(S& s) {
        s.field("disconnectWhenAccept", &Quest::disconnectWhenAccept)
            .field("autoJumpToLocation", &Quest::autoJumpToLocation)
            .field("levelToGoTo", &Quest::levelToGoTo)
            .field("isOfficial", &Quest::isOfficial);
    }
};

} // namespace game
