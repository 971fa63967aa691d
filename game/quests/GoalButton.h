#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <functional>

namespace game {

// The goal button of the heads-up display: holds at most one waiting action (a goal screen to open),
// run and cleared on the next click; with none waiting a click asks the server for the started goal.
class GoalButton : public ZELObject {
public:
    static inline engine::Ref<GoalButton> goalButton;

    std::function<void()> action;
    bool shown = false;
    bool highlighted = false;

    void awake() override { goalButton = this; }
    void setVisible(bool show, bool highlight);
    void onClick();

    static void describe(engine::Schema<GoalButton>&) {}
};

} // namespace game
