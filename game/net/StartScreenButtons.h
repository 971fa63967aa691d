#pragma once
// The start scene's buttons reach the start screen through named messages sent to its object; only the
// steps of this table can be named.

#include "engine/Component.h"

#include <string_view>

namespace game {

class StartScreenButtons : public engine::Component {
public:
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
};

// The start scene's component types and the hub's (on the player's template), for scene files (once).
void registerStartScreenTypes();

} // namespace game
