#pragma once
// Another player's character as the local player touches it: the menu of relationship actions and the
// component that carries the chosen one out.

#include "world/interaction/InteractiveObject.h"

#include <string>
#include <vector>

namespace gs {
class Object;
}

namespace game {

class PlayerAttackComponent;
class NetworkAttackComponent;

// The menu on another player's character, computed anew every time it is shown.
class PlayerInteractiveObject : public InteractiveObject {
public:
    std::vector<std::string> getMenuOptions() override;
    static void describe(engine::Schema<PlayerInteractiveObject>& s) { s.inherit<InteractiveObject>(); }
};

// The actions on another player's character; its presence lets the interaction menu offer the heal option.
class PlayerRelationshipInteraction : public Interaction {
public:
    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    static void describe(engine::Schema<PlayerRelationshipInteraction>& s) { describeInteraction(s); }

    // Names a friend request (a clan invitation) was accepted by the server for during this run; only
    // ever added to, so a second request to the same player is refused locally.
    static inline std::vector<std::string> sentFriendRequestsTo;
    static inline std::vector<std::string> sentClanInvitesTo;

    // The server took a friend or clan request: an answer with a true "status".
    static bool isRequestAccepted(const gs::Object* answer);
};

} // namespace game
