#pragma once

#include "quests/Quest.h"

namespace game {

// Done when the player opens the inventory from the bag and closes it with no quest objects left.
class QuestForInventoryTutorial : public Quest {
public:
    void initializeQuest() override;
    void onInventoryClosed();
    static void describe(engine::Schema<QuestForInventoryTutorial>& s) { s.inherit<Quest>(); }
};

} // namespace game
