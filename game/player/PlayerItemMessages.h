#pragma once
// The item changes queued item messages make on the local player.

#include "player/PlayerAttackComponent.h"

#include <string>
#include <vector>

namespace game {

// "remove|key|count": the player's own carried items by serial or object name, else the named record of
// the player's home layout. Nothing outside the player's own things is touched.
void removeItemsByMessage(PlayerAttackComponent& player, const std::string& key, int count);
// "name[|count[|record]]": the item from its template (no template: an error and nothing made), read from
// the record when there is one, then picked up.
void grantItemByMessage(PlayerAttackComponent& player, const std::vector<std::string>& fields);

} // namespace game
