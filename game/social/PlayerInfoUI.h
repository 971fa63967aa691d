#pragma once

#include "ui/AbstractUI.h"

#include <string>

namespace game {

// The information screen about another player (object and template "PlayerInfoUI"); it is told whom it
// shows and the lag last measured to that player.
class PlayerInfoUI : public AbstractUI {
public:
    std::string playerName;
    float pingSeconds = 0;
    void setPlayerNameAndPing(const std::string& name, float ping) {
        playerName = name;
        pingSeconds = ping;
    }
    static void describe(engine::Schema<PlayerInfoUI>& s) { s.template inherit<AbstractUI>(); }
};

} // namespace game
