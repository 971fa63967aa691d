#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

namespace game {

// A first-run tutorial overlay. Message boxes hide its message panel while they are shown.
class Tutorial : public ZELObject {
public:
    // The overlay shown now (the last one enabled).
    static engine::Ref<Tutorial> current;
    engine::Ref<engine::GameObject> messagePanel;

    // When a tutorial overlay is current, its message panel is hidden (true) or shown (false).
    static void setMessageHidden(bool hidden);
    void onEnable() override { current = this; }
    static void describe(engine::Schema<Tutorial>& s) { s.field("messagePanel", &Tutorial::messagePanel); }
};

} // namespace game
