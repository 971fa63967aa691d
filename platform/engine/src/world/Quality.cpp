/*
 * Holds screen and quality settings in memory, one function-local static for each group, and the
 * static methods read or write those directly. The setters keep two rules: a resolution has
 * positive sides, and the quality level is a valid index into a list of names that is not empty. A
 * reset assigns a fresh default state.
 */
#include "engine/world/Quality.h"

#include <algorithm>

namespace engine {

namespace {

struct ScreenState {
    Resolution resolution;
    bool fullScreen = true;
    int sleepTimeout = -2; // the system's setting
};

ScreenState& screen() {
    static ScreenState s;
    return s;
}

struct QualityState {
    std::vector<std::string> names{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    int level = 3;
    bool expensive = false;
    int changes = 0;
};

QualityState& quality() {
    static QualityState q;
    return q;
}

} // namespace

int Screen::width() { return screen().resolution.width; }
int Screen::height() { return screen().resolution.height; }
float Screen::dpi() { return 320.0f; }
bool Screen::fullScreen() { return screen().fullScreen; }
void Screen::setFullScreen(bool on) { screen().fullScreen = on; }
Resolution Screen::currentResolution() { return screen().resolution; }
void Screen::setResolution(int width, int height, bool fullScreen) {
    // A size that is not positive drops the whole call, so the full screen flag stays as it was
    // too.
    if (width <= 0 || height <= 0) return;
    screen().resolution.width = width;
    screen().resolution.height = height;
    screen().fullScreen = fullScreen;
}
int Screen::sleepTimeout() { return screen().sleepTimeout; }
void Screen::setSleepTimeout(int seconds) { screen().sleepTimeout = seconds; }
void Screen::reset() { screen() = ScreenState{}; }

const std::vector<std::string>& QualitySettings::names() { return quality().names; }
void QualitySettings::setNames(std::vector<std::string> names) {
    // An empty list is refused, since no level could index it.
    if (names.empty()) return;
    quality().names = std::move(names);
    // A shorter list pulls the level down to its last name: level 3 with two names becomes 1. This
    // does not count as a change.
    quality().level = std::min(quality().level, static_cast<int>(quality().names.size()) - 1);
}
int QualitySettings::getQualityLevel() { return quality().level; }
void QualitySettings::setQualityLevel(int index, bool applyExpensiveChanges) {
    QualityState& q = quality();
    q.level = std::clamp(index, 0, static_cast<int>(q.names.size()) - 1);
    q.expensive = applyExpensiveChanges;
    // Counts calls, even those that leave the level the same.
    ++q.changes;
}
bool QualitySettings::lastChangeWasExpensive() { return quality().expensive; }
int QualitySettings::changeCount() { return quality().changes; }
void QualitySettings::reset() { quality() = QualityState{}; }

} // namespace engine
