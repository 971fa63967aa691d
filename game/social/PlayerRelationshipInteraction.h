#pragma once

#include "world/interaction/InteractiveObject.h"

namespace game {

// The actions on another player's character; its presence lets the interaction menu offer the heal option.
class PlayerRelationshipInteraction : public Interaction {
public:
    // The relationship actions themselves come with the social screens.
    void beInteractedBy(const std::string& action, Interactor& interactor) override {
        (void)action;
        (void)interactor;
    }
    static void describe(engine::Schema<PlayerRelationshipInteraction>& s) { describeInteraction(s); }
};

} // namespace game
