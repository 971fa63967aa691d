#pragma once

#include "engine/Component.h"

namespace game {

// The common base of the game's components; it adds nothing to the engine's component.
class ZELObject : public engine::Component {
protected:
    ZELObject() = default;
};

} // namespace game
