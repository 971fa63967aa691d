#pragma once

#include "core/ZELObject.h"

namespace game {

// The stun-star effect over a stunned fighter, made from the template named after the class. The fighter
// places it and deactivates it when the stun ends; an inactive effect is free for the next stun.
class StunnedStars : public ZELObject {};

} // namespace game
