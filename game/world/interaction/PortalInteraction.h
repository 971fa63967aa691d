#pragma once

#include "world/interaction/InteractiveObject.h"

#include "engine/Ref.h"

namespace game {

class Portal;

// The "Enter" entry of a portal's menu: passes through the portal, after a warning when the player would
// leave the location of the quest under way.
class PortalInteraction : public Interaction {
public:
    engine::Ref<Portal> portal;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    bool isNetworked() const override { return false; }
};

} // namespace game
