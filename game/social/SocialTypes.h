#pragma once

namespace game {

// Registers the screens between players (profile, composer, about box, statistics, clan view).
void registerSocialTypes();

} // namespace game
