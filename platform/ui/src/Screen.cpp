#include "ui/Screen.h"

namespace ui {

namespace {
Vec2 g_screen{1280, 720};
}

Vec2 screenSize() { return g_screen; }
void setScreenSize(Vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) g_screen = pixels;
}

} // namespace ui
