#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// One entry of a quest's story.
struct QuestDialog {
    std::string storyName;
    std::string storyText;
};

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
    // The index of the next entry of the current story; 0 while no story is being told.
    int storyIndex = 0;
    std::vector<QuestDialog> startStories, duringStories, endStories;
    // The giver that offered the quest.
    engine::Ref<engine::GameObject> giverObject;

    static bool hasActiveQuest() { return findActiveQuest() != nullptr; }
    // The NPCs still to beat, by object name; one of that name is struck off.
    std::vector<std::string> remainingNpcTargets;
    void onNpcKilled(std::string_view npcName);
    // The first quest whose story is being told (its story index above 0), or none.
    static NewQuest* findQuestInStory();
    // Shows or hides the giver; none when the quest has no giver object.
    engine::GameObject* showGiver(bool show);
    // Tells the next entry of the current state's story; at its end closes the quest window and moves the
    // quest on (an offered quest is accepted).
    virtual void showNextStory();
};

} // namespace game
