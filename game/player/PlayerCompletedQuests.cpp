/*
 * Tells whether a quest is locked by looking for the name of its root quest in the player's lists
 * of completed levels: a finished root locks its quest.
 */
#include "player/PlayerAttackComponent.h"

#include "quests/Quest.h"

#include <algorithm>

namespace game {

bool PlayerAttackComponent::isQuestLocked(Quest& quest) const {
    Quest& root = quest.getRootQuest();
    const std::vector<std::string>& done = root.isOfficial ? levelsCompletedOfficial : levelsCompleted;
    return std::find(done.begin(), done.end(), root.gameObject().name()) != done.end();
}

// A bare name carries no official flag to pick a list by, so a match in either one is enough.
bool PlayerAttackComponent::isQuestLocked(std::string_view rootName) const {
    for (const std::vector<std::string>* done : {&levelsCompleted, &levelsCompletedOfficial}) {
        if (std::find(done->begin(), done->end(), rootName) != done->end()) return true;
    }
    return false;
}

} // namespace game
