#pragma once

#include "core/ZELObject.h"
#include "quests/NewQuest.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gs { class Object; }
namespace engine { class Collider; }

namespace game {

// Marks a template as one a giver may wear as its body; the server names bodies, the client builds only these.
class QuestGiverBody : public ZELObject {};

// A quest document read from the server's text: the quest's settings and its three stories.
struct QuestDocument {
    NewQuest::Config config;
    std::string giver;
    bool autoActivate = false;

    // None (and a warning) when the text is no JSON object or lacks a required key of the right type.
    static std::optional<QuestDocument> read(std::string_view text);
};

// A scene-placed figure bound to a quest track; it asks the server for the track's next quest here and
// tells that quest's story when the local player touches it.
class NewQuestGiver : public ZELObject {
public:
    static constexpr const char* BODY_KIND = "quest giver body";
    static constexpr float POLL_SECONDS = 1;

    // The quest object is made from this template (the quest component added when it has none).
    std::string questTemplate;
    std::string track;
    engine::Ref<NewQuest> quest;
    bool isVisible = true;
    bool isDestroyed = false;

    static inline int giversStarted = 0;
    static inline int questAnswers = 0;
    static inline int autoActivations = 0;
    // The scene (its load handle) whose answers questAnswers counts.
    static inline int answersScene = 0;

    void setVisible(bool show);
    void pollQuest();
    void retryPoll();
    void startPolling();
    void requestQuest();
    void onQuestReceived(bool timedOut, const gs::Object* answer);
    std::string getQuestObjectName() const { return "NewQuest" + track; }
    void talkToGiver();
    void checkGoalPrompt();

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override { isDestroyed = true; }
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Schema<NewQuestGiver>& s) {
        s.field("questTemplate", &NewQuestGiver::questTemplate).field("track", &NewQuestGiver::track);
    }

private:
    void creationSteps(bool atCreation);
    // Each showing starts one request loop; a loop of an earlier showing stops.
    int pollGeneration = 0;
};

void registerServerQuestTypes();

} // namespace game
