#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <functional>

namespace game {

// The goal button of the heads-up display: holds at most one waiting action (a goal screen to open),
// run and cleared on the next tap; with none waiting a tap asks the server for the started goal. Its
// children "Button" (the button itself) and "Particles" (the glow) are hidden until an answer shows them.
class GoalButton : public ZELObject {
public:
    static inline engine::Ref<GoalButton> goalButton;
    // Whether the button should be shown (it may be hidden with the menu buttons meanwhile).
    static inline bool isShown = false;

    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::GameObject> particles;
    std::function<void()> action;

    void awake() override;
    void setVisible(bool show, bool highlight);
    // Follows the menu buttons: hidden with them, back (without glow) when it should be shown.
    void restoreVisibility(bool menuShown);
    void onClick();
    bool isHighlighted() const;
    bool isButtonActive() const;

    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<GoalButton>&) {}
};

} // namespace game
