#pragma once

#include "core/ZELObject.h"

namespace game {

// The world map on the scene object "map"; the scene's set-up keeps it and hides it until it is opened.
class Map : public ZELObject {};

} // namespace game
