#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <string>

namespace game {

// A quest placed in a scene; chained quests point back to the quest that started them.
class Quest : public ZELObject {
public:
    std::string questName;
    engine::Ref<Quest> parentQuest;
    bool isOfficial = false;
    // Accepting leaves the server connection (offline quests).
    bool disconnectWhenAccept = false;
    // Accepting travels to `levelToGoTo` first when the player is elsewhere.
    bool autoJumpToLocation = false;
    std::string levelToGoTo;

    // The first quest of the chain: completion is filed under its name.
    Quest& getRootQuest();
    // Starts the quest and its objects.
    virtual void initializeQuest() {}

    static void describe(engine::Schema<Quest>& s) {
        s.field("questName", &Quest::questName)
            .field("parentQuest", &Quest::parentQuest)
            .field("isOfficial", &Quest::isOfficial)
            .field("disconnectWhenAccept", &Quest::disconnectWhenAccept)
            .field("autoJumpToLocation", &Quest::autoJumpToLocation)
            .field("levelToGoTo", &Quest::levelToGoTo);
    }
};

} // namespace game
