#pragma once

#include "ui/Geometry.h"

namespace ui {

// The screen the UI maps to, in pixels: the running engine's device screen.
Vec2 screenSize();
// Sets the device screen (and resolution) of the running engine.
void setScreenSize(Vec2 pixels);

} // namespace ui
