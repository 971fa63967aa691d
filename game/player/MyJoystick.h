#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Geometry.h>
#include <ui/Json.h>

#include <glm/vec2.hpp>

#include <vector>

namespace ui {
class ScreenImage;
}

namespace game {

class AttackComponent;

// The on-screen thumb stick on "LeftJoystick" (or a touch pad): one finger's touches become a two-axis output
// in -1..1. Screen pixels, origin lower left.
class MyJoystick : public ZELObject {
public:
    struct Boundary {
        glm::vec2 min{0.0f}, max{0.0f};
    };
    static constexpr float TAP_TIME_WINDOW = 0.3f;

    // The fighter told that the current touch belongs to the controls.
    engine::Ref<AttackComponent> attackComponent;
    bool touchPad = false;
    ui::Rect touchZone{};
    glm::vec2 deadZone{0.0f};
    bool normalize = false;

    glm::vec2 position{0.0f};
    int tapCount = 0;
    int activeFingerId = -1;
    float tapTimeLeft = 0;
    glm::vec2 fingerStartPosition{0.0f};
    engine::Ref<ui::ScreenImage> image;
    ui::Rect restRect{};
    Boundary knobBounds;
    glm::vec2 knobHalfSize{0.0f};
    glm::vec2 restCentre{0.0f};

    // Size and place for the current screen width; run again after a resolution change.
    void start() override { setup(); }
    void setup();
    void update() override;

    void recentre();
    void releaseFinger(int fingerId) {
        if (fingerId == activeFingerId) recentre();
    }
    bool isTouched() const { return activeFingerId != -1; }
    void show();
    void hide();
    // One dead-zone rule for both axes: a zone of 1 or more silences the axis.
    static float applyDeadZone(float value, float zone, bool normalize);

    static void describe(engine::Schema<MyJoystick>& s) {
        s.field("touchPad", &MyJoystick::touchPad)
            .field("touchZone", &MyJoystick::touchZone)
            .field("deadZone", &MyJoystick::deadZone)
            .field("normalize", &MyJoystick::normalize);
    }

private:
    static inline std::vector<engine::Ref<MyJoystick>> allJoysticks;
    static inline bool joysticksListed = false;
};

} // namespace game
