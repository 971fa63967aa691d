#pragma once

#include "ui/AbstractUI.h"

#include <string>

namespace game {

// The player profile screen (object and template "PlayerInfoUI"), found or created by name; it shows the
// player it was given and the lag last measured to that player.
class PlayerInfoUI : public AbstractUI {
public:
    std::string playerName;
    float pingSeconds = 0;
    void setPlayerName(std::string name) { playerName = std::move(name); }
    void setPlayerNameAndPing(const std::string& name, float ping) {
        playerName = name;
        pingSeconds = ping;
    }
    static void describe(engine::Schema<PlayerInfoUI>& s) { describeScreen(s); }
};

} // namespace game
