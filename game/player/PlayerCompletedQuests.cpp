#include "player/PlayerAttackComponent.h"

#include "quests/Quest.h"

#include <algorithm>

namespace game {

bool PlayerAttackComponent::isQuestLocked(Quest& quest) const {
    Quest& root = quest.getRootQuest();
    const std::vector<std::string>& done = root.isOfficial ? levelsCompletedOfficial : levelsCompleted;
    return std::find(done.begin(), done.end(), root.gameObject().name()) != done.end();
}

} // namespace game
