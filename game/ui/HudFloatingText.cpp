#include "ui/HudFloatingText.h"

#include <engine/Engine.h>

#include <algorithm>

namespace game {

void HudFloatingText::add(const std::string& text, const ui::Color& color, float stay) {
    if (!isActiveAndEnabled()) return;
    activeEntries.push_back({text, color, stay, engine().timeAsDouble()});
}

void HudFloatingText::update() {
    const double now = engine().timeAsDouble();
    std::erase_if(activeEntries, [now](const Entry& e) { return now - e.shownAt >= double(e.stay); });
}

} // namespace game
