#pragma once

#include "ui/AbstractUI.h"

namespace game {

// The interaction menu screen. While it is the current screen no other screen counts as open, and
// `AbstractUI::backToInteractionUI` returns the player to it. The menu's actions come with the world
// interactions.
class InteractionUI : public AbstractUI {
public:
    static void describe(engine::Schema<InteractionUI>& s) { describeScreen(s); }
};

} // namespace game
