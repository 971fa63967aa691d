#pragma once

#include "ui/Geometry.h"

namespace ui {

// The screen the UI maps to, in pixels.
Vec2 screenSize();
// Tests and the app set it when the display changes.
void setScreenSize(Vec2 pixels);

} // namespace ui
