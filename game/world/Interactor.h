#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

namespace game {

class InteractionUI;

// The character side of an interaction.
class Interactor : public ZELObject {
public:
    bool isInteracting() const { return interacting; }
    // Holding an action (a seat, a vehicle) that the room must hear of again after a room join.
    void beginInteraction() { interacting = true; }
    // Releases the occupied action and clears the interaction.
    virtual void exitInteractionMode() { interacting = false; }

protected:
    bool interacting = false;
};

// The local player's interactor.
class PlayerInteractor : public Interactor {
public:
    // Leaves interaction mode.
    void exitInteractionMode() override { interacting = false; }
    // Re-sends the held action after a room join; the actions themselves come with the world interactions.
    virtual void announceInteraction() {}
    // The local player's interaction menu.
    engine::Ref<InteractionUI> interactiveObjectUI;
    // The menu, found or made from its template when none is set yet.
    InteractionUI* getInteractiveObjectUI();
};

} // namespace game
