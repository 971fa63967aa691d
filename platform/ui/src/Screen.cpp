/*
 * Reports the running engine's device size, or a stored size when there is no engine or the device
 * has no positive size yet.
 */
#include "ui/Screen.h"

#include <engine/Engine.h>

namespace ui {

namespace {
// Used only while no engine runs.
Vec2 g_screen{1280, 720};
}

Vec2 screenSize() {
    if (auto* e = engine::Engine::currentOrNull()) {
        const auto& d = e->device();
        if (d.screenWidth > 0 && d.screenHeight > 0)
            return {static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
    }
    return g_screen;
}

void setScreenSize(Vec2 pixels) {
    // A zero or negative side is ignored, leaving both sizes as they were.
    if (pixels.x <= 0 || pixels.y <= 0) return;
    g_screen = pixels;
    if (auto* e = engine::Engine::currentOrNull())
        e->device().setResolution(static_cast<int>(pixels.x), static_cast<int>(pixels.y), e->device().fullScreen);
}

} // namespace ui
