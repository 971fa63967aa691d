#pragma once

#include "player/PlayerAttackComponent.h"

namespace game {

// Applies a server item change (granted or removed item) to the local player.
PlayerAttackComponent::ActionMessageOutcome applyItemActionMessage(PlayerAttackComponent& player,
                                                                   const QueuedActionMessage& message);

} // namespace game
