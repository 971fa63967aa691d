#include "quests/scene/QuestForInventoryTutorial.h"

#include "player/PlayerAttackComponent.h"

namespace game {

void QuestForInventoryTutorial::initializeQuest() {
    if (PlayerAttackComponent* p = getRootQuest().player.get()) {
        engine::Ref<QuestForInventoryTutorial> self(this);
        p->tutorialInventoryTrigger = [self] {
            if (QuestForInventoryTutorial* q = self.get()) q->onInventoryClosed();
        };
    }
    Quest::initializeQuest();
}

void QuestForInventoryTutorial::onInventoryClosed() {
    if (objectCount != 0) return;
    engine::Ref<QuestForInventoryTutorial> self(this);
    onQuestCompleted();
    QuestForInventoryTutorial* q = self.get();
    if (!q) return;
    if (PlayerAttackComponent* p = q->getRootQuest().player.get()) p->tutorialInventoryTrigger = nullptr;
}

} // namespace game
