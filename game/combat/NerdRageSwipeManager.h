#pragma once

#include "combat/NerdRageManager.h"
#include "core/ZELObject.h"
#include "engine/Schema.h"

#include <ui/Events.h>

namespace game {

// The rage duel's swipe surface: each finished drag becomes one of the eight directions and scores against
// the arrow's prompt.
class NerdRageSwipeManager : public ZELObject, public ui::DragHandler {
public:
    // Game-clock time a matching swipe last struck the pose and showed the burst; 0 never.
    static inline float lastEffectTime = 0;

    void awake() override;
    void onDrag(const ui::PointerEvent&) override {}
    void onDragEnd(const ui::PointerEvent& e) override;

    // The angle of the reversed swipe against the x axis, 0 <= angle < 360; screen y grows upwards.
    static float getSwipeAngle(ui::Vec2 release, ui::Vec2 press);
    static SwipeDirection getDirectionFromAngle(float angle);
    // True at most once a second, recording the time when it is.
    static bool canPlayEffect();
    // Judges one swipe against the current prompt.
    static void judgeSwipe(ui::Vec2 press, ui::Vec2 release);

    static void describe(engine::Schema<NerdRageSwipeManager>&) {}
};

} // namespace game
