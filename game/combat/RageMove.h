#pragma once

#include "items/ItemClasses.h"

namespace game {

// A rage move carried as an item: it costs rage and cools down after each use. Rage quick slots take
// nothing else.
class RageMove : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(RageMove)
    float cost = 0;             // rage a use needs
    float cooldownSeconds = 0;  // after a use
    float getCost() const { return cost; }
    // Never used, or its cool-down has passed.
    bool isCooledDown() const;
    // Marks the use; the quick slots show the changed state.
    void markUsed();
    static void describe(engine::Schema<RageMove>& s) {
        s.inherit<UnGroupedItem>().field("cost", &RageMove::cost).field("cooldownSeconds", &RageMove::cooldownSeconds);
    }

private:
    std::optional<float> lastUseTime;
};

} // namespace game
