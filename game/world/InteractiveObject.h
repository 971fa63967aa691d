#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "world/Interactor.h"

#include <string>

namespace game {

// An object that offers a menu of actions.
class InteractiveObject : public ZELObject {
public:
    // Replays another player's networked action on the object; the actions come with the world interactions.
    virtual void beInteractedByViaNetwork(const std::string& action, Interactor& interactor) {
        lastNetworkAction = action;
        lastNetworkInteractor = engine::Ref<Interactor>(&interactor);
    }
    std::string lastNetworkAction;
    engine::Ref<Interactor> lastNetworkInteractor;
};

} // namespace game
