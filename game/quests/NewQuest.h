#pragma once

#include "core/ZELObject.h"

#include <string>

namespace game {

// A server-defined quest, one object in the scene per quest the server sent.
class NewQuest : public ZELObject {
public:
    enum class State { OFFERED = 0, ACCEPTED = 1, DURING = 2, DONE = 3 };

    State state = State::OFFERED;
    // The scene the quest happens in.
    std::string location;

    // The first server quest of the scene that is past being offered, or none.
    static NewQuest* findActiveQuest();
    const std::string& getLocation() const { return location; }
    // The active scene is the quest's location.
    bool isInQuestLocation() const;
    // The scene's login has succeeded: in the quest's location the quest is under way from its first story.
    virtual void onQuestSceneLoaded();
    int storyIndex = 0;
};

} // namespace game
