#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class PlayerAttackComponent;

// A quest placed in a scene: its child objects are templates of the targets it copies into the world and
// counts down; a finished quest starts its chained quest, which points back to the quest that started it.
class Quest : public ZELObject {
public:
    // None: titles fall back to the object's name; empty: the message box's own title.
    std::optional<std::string> questName;
    engine::Ref<Quest> chainedQuest;
    engine::Ref<Quest> parentQuest;
    std::vector<std::string> storyTexts;
    std::vector<std::string> beginQuestTexts;
    std::vector<std::string> successTexts;
    std::string confirmationMsg;
    bool isOfficial = false;
    // Accepting leaves the server connection (offline quests).
    bool disconnectWhenAccept = true;
    // Accepting travels to `levelToGoTo` first when the player is elsewhere.
    bool autoJumpToLocation = false;
    std::string levelToGoTo;
    // Completes as soon as it starts: one object counts at once.
    bool infoOnly = false;
    bool doNotSpawnCrowd = false;
    // The local player's fighter as the quest's template names it; read by subclasses.
    engine::Ref<PlayerAttackComponent> player;

    std::int32_t objectCount = 0;
    bool completed = false;

    static constexpr float BEGIN_TEXTS_DELAY = 1.5f;
    static constexpr const char* CROWD_SPAWNER_SUFFIX = "SpawnManager";

    // The first quest of the chain: completion is filed under its name.
    Quest& getRootQuest();

    virtual void initQuestObjects();
    // Once per run of the quest.
    virtual void onQuestCompleted();
    // One quest object done; with keepGoing the count drops but the quest never completes from it.
    virtual void onQuestObjectDone(bool keepGoing);
    // Starts (or restarts) the quest with fresh copies of its objects.
    virtual void initializeQuest();

    void startChainedQuest();
    void showBeginTexts();
    void onSuccessTextsDone() { startChainedQuest(); }

    // Names of fetched quests: kind, level and id joined by "_"; none when that part is no integer.
    std::optional<int> getQuestLevel() const { return parseQuestLevel(gameObject().name()); }
    std::optional<int> getQuestId() const { return parseQuestId(gameObject().name()); }
    static std::optional<int> parseQuestLevel(std::string_view name);
    static std::optional<int> parseQuestId(std::string_view name);

    // The title of the chain's success message: the root's name, else its object's name.
    std::optional<std::string> chainTitle();
    // Clears the crowd of the loaded scene ("<scene>SpawnManager"); false when the scene has none.
    static bool clearSceneCrowd(engine::Engine& engine);

    static void describe(engine::Schema<Quest>& s);
};

} // namespace game
