#pragma once

#include "quests/scene/QuestGiver.h"

namespace gs {
class Object;
}

namespace game {

class UserCreatedQuest;

// The giver of a fetched player-made or official quest: it wears the writer's look, and for a quest
// awaiting approval its window approves (accept) or deletes (decline). Every verdict removes it at once.
class GenericQuestGiver : public QuestGiver {
public:
    static constexpr int TALK_LINES = 100;
    static constexpr int JUNK_FROM_LEVEL = 4;
    static constexpr const char* AWAITING_DECLINE_TEXT = "DECLINE";

    engine::Ref<UserCreatedQuest> userQuest;

    engine::Animator* getAnimation() override;
    void init(bool sceneLoad) override;
    PopupRef showStory(const std::vector<std::string>& texts) override;
    void onDecline() override;
    void acceptQuest() override;
    void sayRandom() override;

    void recordGiverPosition();
    void approveQuest();
    void deleteQuest();
    void markJunk();
    void confirmJunk();
    // The giver is gone when the answers come: they only tell the player.
    static void onApproved(bool timedOut, const gs::Object* answer);
    static void onDeleted(bool timedOut, const gs::Object* answer);
    static void onJunked(bool timedOut, const gs::Object* answer);
    // Junk is offered for approved quests of other players, to players of some standing.
    bool offersJunk() const;

    static void describe(engine::Schema<GenericQuestGiver>& s) { describeGiver(s); }

private:
    bool isApproved() const;
    // The verdict is sent: the quest leaves the scene's manager as the giver goes.
    void leave(const std::string& why);
};

} // namespace game
