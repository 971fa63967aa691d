/*
 * Answers the scene-replacing message by calling attachItems on its object's player, if any; other
 * messages are left unhandled.
 */
#include "player/CarriedItemsKeeper.h"

#include "player/PlayerAttackComponent.h"

namespace game {

bool CarriedItemsKeeper::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != SCENE_REPLACING_MESSAGE) return false;
    if (auto* player = getComponent<PlayerAttackComponent>()) player->attachItems();
    return true;
}

} // namespace game
