#pragma once
// Characters of the scene-placed quest system that hand out quests: the giver with its list, the giver
// that checks a quest's entry requirement, the menu action that talks to a giver, and a furniture piece
// that carries a giver.

#include "quests/Quest.h"
#include "ui/PopupHandle.h"
#include "world/housing/FurnitureItem.h"
#include "world/interaction/InteractiveObject.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Animator;
}

namespace game {

class GroupedItem;
class NetworkCore;
class PlayerAttackComponent;

class QuestGiver : public ZELObject {
public:
    static constexpr int RANDOM_LINES = 5;

    std::vector<engine::Ref<Quest>> quests;
    std::vector<std::string> randomStuffToSay;
    bool destroyIfDone = false;
    bool destroyIfDoneOnlyWhenSceneLoads = false;
    bool destroyIfAcceptLastQuest = false;
    // While quests are left the scene's crowd is cleared at set-up.
    bool clearTheRoom = false;
    engine::Ref<Quest> prerequisite;
    std::int32_t requireCompletedNumOfQuests = 0;
    bool disableIfOnline = true;
    std::function<void()> onDestroyBehavior;
    // The name players read on the giver's boxes; empty, the object's name. A player-written quest's name
    // lives only here, never as an object name that look-ups by name could find.
    std::string title;
    const std::string& shownTitle() const { return title.empty() ? gameObject().name() : title; }

    engine::Ref<PlayerAttackComponent> player;
    engine::Ref<Quest> currentQuest;
    // While set the giver turns to face the player every frame.
    bool lookAtPlayer = false;

    virtual engine::Animator* getAnimation();
    virtual void init(bool sceneLoad);
    virtual void onDecline() {}
    virtual PopupRef showStory(const std::vector<std::string>& texts);
    virtual void sayRandom();
    virtual void acceptQuest();

    // The menu action's entry: a story and an offer, or a random line.
    void talk();
    void offerQuest();
    void onStoryDone() { offerQuest(); }
    void onConfirmYes();
    void onConfirmNo() { onDecline(); }
    void setUp();
    void applyRemovalRules(bool sceneLoad);
    int questsLeft() const;
    bool prerequisitesMet() const;
    bool countsAsDone(Quest& quest) const;

    void awake() override;
    void update() override;
    void onDestroy() override;

    static void describe(engine::Schema<QuestGiver>& s) { describeGiver(s); }

protected:
    template <class T>
    static void describeGiver(engine::Schema<T>& s) {
        s.field("quests", &QuestGiver::quests)
            .field("randomStuffToSay", &QuestGiver::randomStuffToSay)
            .field("destroyIfDone", &QuestGiver::destroyIfDone)
            .field("destroyIfDoneOnlyWhenSceneLoads", &QuestGiver::destroyIfDoneOnlyWhenSceneLoads)
            .field("destroyIfAcceptLastQuest", &QuestGiver::destroyIfAcceptLastQuest)
            .field("clearTheRoom", &QuestGiver::clearTheRoom)
            .field("prerequisite", &QuestGiver::prerequisite)
            .field("requireCompletedNumOfQuests", &QuestGiver::requireCompletedNumOfQuests)
            .field("disableIfOnline", &QuestGiver::disableIfOnline)
            .field("title", &QuestGiver::title);
    }
    void destroyGiver(const std::string& why);
};

// A quest with an entry requirement: money, or a stack of an item the player carries.
class QuestWithPostAcceptReq : public Quest {
public:
    engine::Ref<GroupedItem> requiredObject;
    std::int32_t requiredCountOfObject = 0;
    std::vector<std::string> postAcceptRequirementsErrMsgs;
    bool needsMoney = false;

    // Checks the requirement; a money requirement is taken here (the giver pays online through the server).
    bool checkRequirements();

    static void describe(engine::Schema<QuestWithPostAcceptReq>& s);
};

class QuestGiverWithAcceptanceRequirements : public QuestGiver {
public:
    static constexpr float REFUSAL_DELAY = 0.5f;
    // Online, a money requirement is paid through the server, which takes its own fee; the quest is given
    // only once the server took it. Offline the money is taken here.
    void acceptQuest() override;
    bool isPayingFee() const { return payingFee_; }
    static void describe(engine::Schema<QuestGiverWithAcceptanceRequirements>& s) { describeGiver(s); }

private:
    void payThroughServer(QuestWithPostAcceptReq& quest, PlayerAttackComponent& player, NetworkCore& hub);
    void refuse(QuestWithPostAcceptReq& quest);
    bool payingFee_ = false;
};

// The menu action that talks to the giver on the same object.
class QuestGiverInteraction : public Interaction {
public:
    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    static void describe(engine::Schema<QuestGiverInteraction>& s) { describeInteraction(s); }
};

// A furniture piece with a giver: it faces the player only while the piece is owned.
class QuestGiverFurnitureItem : public FurnitureItem {
public:
    MARROWBY_ITEM_KIND(QuestGiverFurnitureItem)
    void awake() override;
    bool pickUp(AttackComponent& fighter) override;
    void syncLookAtPlayer();
    static void describe(engine::Schema<QuestGiverFurnitureItem>& s) { s.inherit<FurnitureItem>(); }
};

void registerSceneQuestTypes();

} // namespace game
