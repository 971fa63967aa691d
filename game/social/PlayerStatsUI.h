#pragma once

#include "ui/AbstractUI.h"

#include <string>

namespace game {

// A player's fight statistics (object and template "PlayerStatsUI"), opened by name.
class PlayerStatsUI : public AbstractUI {
public:
    std::string playerName;
    void setPlayerName(std::string name) { playerName = std::move(name); }
    static void describe(engine::Schema<PlayerStatsUI>& s) { describeScreen(s); }
};

} // namespace game
