#pragma once

#include "core/ZELObject.h"
#include "engine/Schema.h"

#include <string>

namespace game {

// The name tag over a fighter's head: its level, its name in the colour of its side, its clan.
class PlayerNameLabel : public ZELObject {
public:
    static constexpr const char* HOSTILE_COLOUR = "[FF0000]";
    static constexpr const char* PEACEFUL_COLOUR = "[FFFFFF]";

    std::string text;
    bool highlighted = false;

    // Rebuilds the text from the fighter at the root of the tag's object.
    void refreshLabel();
    // Strongly shown, or faintly.
    void setHighlighted(bool on) { highlighted = on; }

    static void describe(engine::Schema<PlayerNameLabel>& s) { (void)s; }
};

} // namespace game
