#pragma once

#include "world/interaction/InteractiveObject.h"

#include <string>
#include <vector>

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
    // Names a friend request was answered for during this run; only ever added to.
    static inline std::vector<std::string> sentFriendRequestsTo;
};

} // namespace game
