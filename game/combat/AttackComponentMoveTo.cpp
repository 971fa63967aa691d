/*
 * Moves a fighter to a point over a number of frames, in a routine that takes one step per frame.
 * The frame count and the finish callback live in the component, so a newer move takes both over.
 * Each call raises a generation number, and an older routine that sees it changed ends without
 * another step.
 */
#include "combat/AttackComponent.h"

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

#include <glm/geometric.hpp>

namespace game {

void AttackComponent::moveTo(const glm::vec3& point, bool keepHeight, bool stopShort, int frames) {
    engine::Transform& moving = myTransformForMoving();
    glm::vec3 target = point;
    if (keepHeight) target.y = moving.position().y;
    if (stopShort) {
        const glm::vec3 way = target - moving.position();
        const float length = glm::length(way);
        // Stops one unit before the point; from within one unit it stays put, which also avoids a
        // division by zero.
        target = length > 1.0f ? target - way / length : moving.position();
    }
    moveFramesLeft = frames < 1 ? 1 : frames;
    const int mine = ++moveGeneration;
    startRoutine([](engine::Ref<AttackComponent> self, glm::vec3 to, int generation) -> engine::Routine {
        while (true) {
            co_await engine::nextFrame();
            AttackComponent* c = self.get();
            if (!c || c->moveGeneration != generation) co_return;
            engine::Transform& t = c->myTransformForMoving();
            const glm::vec3 here = t.position();
            // An equal share of the way left each frame: the point is reached on the last frame.
            t.setPosition(here + (to - here) / float(c->moveFramesLeft));
            if (--c->moveFramesLeft > 0) continue;
            // Taken out before the call, so the callback may set a new one for a next move.
            auto done = std::move(c->onDoneMoveTo);
            c->onDoneMoveTo = nullptr;
            if (done) done();
            co_return;
        }
    }(engine::Ref<AttackComponent>(this), target, mine));
}

} // namespace game
