#pragma once

namespace game {

// Registers the fighters' looks, props, areas, chained weapons and camera effects with the engine's types.
void registerCombatTypes();

} // namespace game
