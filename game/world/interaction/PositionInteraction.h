#pragma once

#include "world/interaction/InteractiveObject.h"

#include <engine/Ref.h>
#include <engine/Routine.h>

#include <glm/gtc/quaternion.hpp>

namespace engine {
class GameObject;
class Transform;
}

namespace game {

// Carrying the object it sits on (a piece of furniture): the piece follows the carrier at the offset it had
// when taken, keeps its orientation, and stands where it is when the action is given up. The local player's
// put-down in a home writes the home's layout.
class PositionInteraction : public Interaction {
public:
    static constexpr float FOLLOW_SECONDS = 0.01f;

    bool isCarried = false;
    // The transform of the object's interactive side, taken at pick-up.
    engine::Transform* carriedTransform = nullptr;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    void resumeInteractor(Interactor& interactor) override;
    bool isNetworked() const override { return true; }

    static void describe(engine::Schema<PositionInteraction>& s) { describeInteraction(s); }

private:
    // Each pick-up has its own routine; one of an earlier carry ends even if a new carry began meanwhile.
    engine::Routine followInteractor(glm::quat rotation, engine::Ref<engine::GameObject> carrier, int carry);
    // A carrier that goes away (a player leaving the room) would take the piece with it as its child: at
    // the end of each frame of the carry the piece is set down once the carrier is on its way out.
    engine::Routine watchCarrier(engine::Ref<engine::GameObject> carrier, int carry);
    void setDown();
    int carries = 0;
};

} // namespace game
