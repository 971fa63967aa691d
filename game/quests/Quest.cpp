#include "quests/Quest.h"

namespace game {

Quest& Quest::getRootQuest() {
    Quest* root = this;
    // A chain that loops back on itself ends where it would repeat.
    for (int hops = 0; hops < 1000; ++hops) {
        Quest* parent = root->parentQuest.get();
        if (!parent || parent == this) break;
        root = parent;
    }
    return *root;
}

} // namespace game
