#pragma once

#include "core/ZELObject.h"

#include <string_view>

namespace game {

// On the local player's object. The scene set-up takes the carried items off the player, so bagged items
// lie in the scene; before anything replaces the loaded scenes (the player's own travel or any other load)
// they go back on the player and come along.
class CarriedItemsKeeper : public ZELObject {
public:
    // What the scene manager tells the objects that outlive scene loads before a single load.
    static constexpr std::string_view SCENE_REPLACING_MESSAGE = "onSceneReplacing";
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
};

} // namespace game
