#pragma once

#include "ui/AbstractUI.h"

#include <string>

namespace game {

// The player profile screen, found or created by name; it shows the player it was given.
class PlayerInfoUI : public AbstractUI {
public:
    std::string playerName;
    void setPlayerName(std::string name) { playerName = std::move(name); }
    static void describe(engine::Schema<PlayerInfoUI>& s) { describeScreen(s); }
};

} // namespace game
