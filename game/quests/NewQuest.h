#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gs { class Object; }

namespace game {

class NewQuest;
class NewQuestGiver;
class NPCAttackComponent;

// One entry of a quest's story: a quest-window page, a tutorial step or a cut-scene.
struct QuestDialog {
    engine::Ref<NewQuest> quest;
    bool isUI = false;
    bool isUITut = false;
    std::string storyName;
    std::string storyText;
    std::string cutScene;
    bool isCanDecline = true;
    // Stands in for the drawn number of the text's range when set.
    std::string fixedNumber;

    // Stores the text with one of its comma-separated alternatives picked and a trailing "[a-b]" range
    // replaced by a number drawn from it.
    void setStoryText(std::string_view text);
    void show(NewQuest& quest);
    void displayDialog();
    void next();
};

// A server-defined quest, one object in the scene per quest the server sent.
class NewQuest : public ZELObject {
public:
    enum class State { OFFERED = 0, ACCEPTED = 1, DURING = 2, ENDING = 3 };
    // A document names at most this many enemies once count scaling has added to it.
    static constexpr std::size_t MAX_SCALED_NPCS = 25;

    std::string id;
    std::string shortId;
    std::string questName;
    float difficulty = 1;
    std::vector<std::string> npcList;
    State state = State::OFFERED;
    // The scene the quest happens in.
    std::string location;
    std::string sceneToGotoAFter;
    bool isGotoSceneAfter = false, isExitSceneAfter = false, isForceWalkAfter = false, isEnableNextGiver = false,
         isRefreshGiversAfterQuest = false, isScaleNPCLevelToPlayer = false, isScaleNPCCountToPlayer = false,
         isQuestDrop = true;
    bool isDestroyed = false;
    std::vector<std::string> remainingTargets;
    std::vector<std::string> spawnQueue;

    struct Config {
        std::string id, questName;
        float difficulty = 1;
        std::vector<std::string> npcList;
        std::vector<std::shared_ptr<QuestDialog>> startStories, duringStories, endStories;
        std::string location, sceneToGotoAFter;
        bool isGotoSceneAfter = false, isExitSceneAfter = false, isForceWalkAfter = false;
        engine::GameObject* giverObject = nullptr;
        bool isEnableNextGiver = false, isRefreshGiversAfterQuest = false, isScaleNPCLevelToPlayer = false,
             isScaleNPCCountToPlayer = false, isQuestDrop = true;
    };
    void configure(Config config);

    // The first server quest of the scene that is past being offered, or none.
    static NewQuest* findActiveQuest();
    const std::string& getLocation() const { return location; }
    // The active scene is the quest's location.
    bool isInQuestLocation() const;
    bool isInSceneAfter() const;
    static bool isInHomeBaseScene();
    // The scene's login has succeeded: in the quest's location the quest is under way from its first story.
    virtual void onQuestSceneLoaded();
    // The index of the next entry of the current story; 0 while no story is being told.
    int storyIndex = 0;
    std::vector<std::shared_ptr<QuestDialog>> startStories, duringStories, endStories;
    // The giver that offered the quest.
    engine::Ref<engine::GameObject> giverObject;

    static bool hasActiveQuest() { return findActiveQuest() != nullptr; }
    // The first quest whose story is being told (its story index above 0), or none.
    static NewQuest* findQuestInStory();
    // Shows or hides the giver; none when the quest has no giver object.
    NewQuestGiver* showGiver(bool show);
    // Also moves the giver there unless the position is the zero vector.
    NewQuestGiver* showGiverAt(bool show, glm::vec3 position);
    // Tells the next entry of the current state's story; at its end closes the quest window and moves the
    // quest on (an offered quest is accepted).
    virtual void showNextStory();
    // A declined story entry: back to being offered.
    void resetQuest();
    void acceptQuest();
    void startQuestFight();
    // One spawn step; false once the ticks should stop.
    bool spawnNextNpc();
    // An enemy bound to this quest died.
    void onNpcKilled(std::string_view name);
    void postQuestCompletion();
    void onQuestCompletionPosted(bool timedOut, const gs::Object* answer);
    void showSpeedQuestRanks(std::vector<std::string> names, std::vector<std::int64_t> times);
    void postQuestSpeedRankLeaderBoard();

    void goToQuestLocation();
    void goToSceneAfter();
    void goToHomeBase();

    void onDestroy() override;

private:
    void spawnTick();
    static void restoreGivers(engine::Ref<engine::GameObject> giver, bool nextGiver, bool refresh);
    static void travel(const std::string& scene);
};

// Marks where a giver stands after its quest; the marker of the latest scene wins.
class NextGiver : public ZELObject {
public:
    static constexpr const char* OBJECT_NAME = "nextGiver";
    void awake() override;
};

} // namespace game
