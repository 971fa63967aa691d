#pragma once

#include "core/ZELObject.h"

namespace game {

// The persistent root of the local player's character; the utility service's cached player goes with it.
class CharacterRoot : public ZELObject {
public:
    void awake() override;
    void onDestroy() override;
};

} // namespace game
