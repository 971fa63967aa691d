#pragma once

#include <engine/Component.h>
#include <engine/Schema.h>
#include <ui/Color.h>

#include <string>
#include <vector>

namespace game {

// The floating lines of the heads-up display (object and template "HudFloatingText"). Each text is an
// entry that stays for its time; the rising, fading labels and their pool come with the display itself.
class HudFloatingText : public engine::Component {
public:
    struct Entry {
        std::string text;
        ui::Color color;
        float stay = 0;
        double shownAt = 0;
    };

    std::vector<Entry> activeEntries;

    // A text always makes a new entry; nothing while the component is disabled.
    void add(const std::string& text, const ui::Color& color, float stay);
    void update() override;
    static void describe(engine::Schema<HudFloatingText>&) {}
};

} // namespace game
