#pragma once

#include "world/interaction/InteractiveObject.h"

namespace game {

// Turns the piece it sits on about the world's up axis through the character, for the home's owner only;
// an action name with "90" in it turns a quarter, any other a sixteenth of a whole turn.
class RotationInteraction : public Interaction {
public:
    static constexpr float COARSE_DEGREES = 90.0f;
    static constexpr float FINE_DEGREES = 22.5f;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    // Replayed elsewhere, where the owner check makes it change nothing until the owner's layout comes.
    bool isNetworked() const override { return true; }

    static float angleOf(const std::string& action);

    static void describe(engine::Schema<RotationInteraction>& s) { describeInteraction(s); }
};

} // namespace game
