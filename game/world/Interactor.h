#pragma once

#include "core/ZELObject.h"

namespace game {

// The character side of an interaction.
class Interactor : public ZELObject {
public:
    bool isInteracting() const { return interacting; }
    // Releases the occupied action and clears the interaction.
    virtual void exitInteractionMode() { interacting = false; }

protected:
    bool interacting = false;
};

// The local player's interactor.
class PlayerInteractor : public Interactor {
public:
    // Holding an action (a seat, a vehicle) that the room must hear of again after a room join.
    void beginInteraction() { interacting = true; }
    // Leaves interaction mode.
    void exitInteractionMode() override { interacting = false; }
    // Re-sends the held action after a room join; the actions themselves come with the world interactions.
    virtual void announceInteraction() {}
};

} // namespace game
