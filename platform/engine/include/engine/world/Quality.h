#pragma once

#include <string>
#include <vector>

namespace engine {

struct Resolution {
    int width = 1280;
    int height = 720;
    int refreshRate = 60;
};

// The display: size in pixels, the chosen resolution and full screen.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    static void setFullScreen(bool on);
    static Resolution currentResolution();
    // Sets the rendering size; the screen size follows.
    static void setResolution(int width, int height, bool fullScreen);
    static int sleepTimeout(); // seconds; NEVER_SLEEP for never
    static void setSleepTimeout(int seconds);
    static constexpr int NEVER_SLEEP = -1;
    static void reset();
};

// Named quality levels and the current one.
class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static void setNames(std::vector<std::string> names);
    static int getQualityLevel();
    // Clamped to the known levels. applyExpensiveChanges is recorded for tests (costly changes happen at once).
    static void setQualityLevel(int index, bool applyExpensiveChanges = true);
    static bool lastChangeWasExpensive();
    static int changeCount();
    static void reset();
};

} // namespace engine
