#pragma once

#include "quests/Talker.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class Quest;

// A target of a scene-placed quest: a copy made when the quest starts, done once by destruction, by its
// fighter's death or by the player's touch, as its flags say.
class QuestObject : public Talker {
public:
    static constexpr const char* ARROW_TEMPLATE = "arrow";
    static constexpr const char* ARROW_HOLDER = "arrowHolder";

    engine::Ref<Quest> quest;
    std::vector<std::string> successTexts;
    bool completeByDestory = false;
    bool completeByDeath = false;
    bool completeByTouch = false;
    // Counts down without ever completing the quest.
    bool willNotEndQuest = false;
    bool showArrow = true;
    float arrowVOffset = 6.0f;
    bool noQuestMarker = false;

    bool done = false;
    engine::Ref<engine::GameObject> arrowHolder;
    engine::Ref<engine::GameObject> questMarker;

    void init() override;
    void complete();
    // Leaving the scene destroys the copies: that must not count.
    void onLeaveScene();

    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

    static void describe(engine::Schema<QuestObject>& s) {
        describeTalker(s);
        s.field("successTexts", &QuestObject::successTexts)
            .field("completeByDestory", &QuestObject::completeByDestory)
            .field("completeByDeath", &QuestObject::completeByDeath)
            .field("completeByTouch", &QuestObject::completeByTouch)
            .field("willNotEndQuest", &QuestObject::willNotEndQuest)
            .field("showArrow", &QuestObject::showArrow)
            .field("arrowVOffset", &QuestObject::arrowVOffset)
            .field("noQuestMarker", &QuestObject::noQuestMarker);
    }

private:
    void touchedBy(const engine::GameObject& other);
    void unhookLeaveScene();
    int leaveSceneHook = 0;
};

} // namespace game
