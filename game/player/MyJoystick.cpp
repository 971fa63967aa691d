#include "player/MyCameraRelativeControl.h"

#include <engine/world/Quality.h>

namespace game {

void MyJoystick::setup() {
    size = static_cast<float>(engine::Screen::width()) / 10.0f;
    left = size * 1.25f;
    ++layouts;
}

} // namespace game
