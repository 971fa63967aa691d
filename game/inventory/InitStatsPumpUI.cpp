/*
 * Picks one of four swipe directions at random, turns the arrow to it and judges the drags that
 * arrive until the time is up. onDrag feeds examineDrag, which records only success and length.
 * The routine begun in start waits out the time and calls finish, which hands over the verdict and
 * destroys the tree from its topmost parent.
 */
#include "inventory/InitStatsPumpUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <exception>
#include <random>

namespace game {

void InitStatsPumpUI::awake() {
    isOn = true;
    static std::mt19937 random{std::random_device{}()};
    direction = std::uniform_int_distribution<int>(0, 3)(random);
    if (engine::Transform* arrow = transform().find("initStatsPump"))
        arrow->rotate(glm::vec3(1.0f, 0.0f, 0.0f), static_cast<float>(direction) * 90.0f);
}

void InitStatsPumpUI::start() {
    isOn = true;
    startRoutine(verdictAfterTime());
}

void InitStatsPumpUI::onDestroy() { isOn = false; }

void InitStatsPumpUI::onDrag(const ui::PointerEvent& e) { examineDrag(e.delta.x, e.delta.y); }

void InitStatsPumpUI::examineDrag(float dx, float dy) {
    if (dragCount >= dragCountLimit) return;
    // Counts a drag event even when it is too short to pass, so with the default limit of 4 a
    // fifth event is ignored.
    ++dragCount;
    // The rows follow the Direction values, so d compares directly with direction: dx = -50 passes
    // row 2, Left, with length 50.
    const struct {
        bool passed;
        float length;
    } tests[4] = {{dx > swipeThreshold, dx}, {dy > swipeThreshold, dy}, {dx < -swipeThreshold, -dx}, {dy < -swipeThreshold, -dy}};
    for (int d = 0; d < 4; ++d) {
        if (!tests[d].passed) continue;
        // A wrong way ends the examination; a success already seen stays.
        if (d == direction) succeeded = true;
        else dragCount = dragCountLimit;
        swipeLength = tests[d].length;
    }
}

engine::Routine InitStatsPumpUI::verdictAfterTime() {
    co_await engine::seconds(timeAllowed);
    finish();
}

void InitStatsPumpUI::finish() {
    if (finished) return;
    // Set before the hook runs, so a hook that calls finish again returns at once.
    finished = true;
    const auto& hook = succeeded ? onSuccess : onFail;
    try {
        if (hook) hook(swipeLength);
        else engine::Log::error(succeeded ? "Success!" : "Fail!");
    } catch (const std::exception&) {
        // A failing verdict handler must not keep the screen up.
    }
    engine::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    engine().destroy(&root->gameObject());
}

} // namespace game
