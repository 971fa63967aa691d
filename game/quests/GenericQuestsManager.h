#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gs {
class Object;
}

namespace game {

class PlayerAttackComponent;
class Quest;
class QuestGiver;

// Fetches the quests of a level (player-made and official, or those awaiting approval) and turns them into
// givers. It also keeps the latest retro sale item of the quest answer (its name and its saved state as
// item-record JSON; none while the answer named none), which the store screens read.
class GenericQuestsManager : public ZELObject {
public:
    using Callback = std::function<void(bool timedOut, const gs::Object* answer)>;

    static constexpr const char* QUEST_FOLDER = "questFolder";
    static constexpr const char* DEFAULT_GIVER_TEMPLATE = "GenericQuestGiver";
    // A giver is named this followed by its quest's object name ("u_3_17").
    static constexpr const char* GIVER_NAME_PREFIX = "questGiver_";
    // Players with this many approved quests review those awaiting approval.
    static constexpr int REVIEWER_APPROVALS = 5;

    std::string giverTemplate = DEFAULT_GIVER_TEMPLATE;
    std::vector<engine::Ref<Quest>> quests;
    std::vector<engine::Ref<Quest>> officialQuests;
    engine::Ref<PlayerAttackComponent> player;

    static inline bool approvalRoundDone = false;
    static inline std::optional<std::string> retro;
    static inline std::string retroData;

    static void resetRun() {
        approvalRoundDone = false;
        retro.reset();
        retroData.clear();
    }

    void getQuestsFromServer(int level, Callback callback);
    std::vector<QuestGiver*> getQuestGivers(int count);
    std::vector<QuestGiver*> createGivers(std::vector<engine::Ref<Quest>>& list, int max);
    QuestGiver* createGiver(Quest& quest);
    int getQuestCount() const { return static_cast<int>(quests.size() + officialQuests.size()); }
    // A verdict was given on the quest: it leaves both lists.
    void forget(const Quest& quest);

    void awake() override;

    static void describe(engine::Schema<GenericQuestsManager>& s) {
        s.field("giverTemplate", &GenericQuestsManager::giverTemplate);
    }

private:
    void onQuestsAnswer(int level, const Callback& callback, bool approved, bool timedOut, const gs::Object* answer);
};

} // namespace game
