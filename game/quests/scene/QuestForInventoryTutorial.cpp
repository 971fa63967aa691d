#include "quests/scene/QuestForInventoryTutorial.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

namespace game {

void QuestForInventoryTutorial::initializeQuest() {
    // A template cannot point at the player outside it: a quest placed from one hooks the local player.
    Quest& root = getRootQuest();
    if (!root.player.get()) root.player = engine::Ref<PlayerAttackComponent>(ZELUtil::getPlayer());
    if (PlayerAttackComponent* p = root.player.get()) {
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
