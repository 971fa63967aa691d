#pragma once

#include "core/ResourceNamed.h"
#include "core/ZELObject.h"

namespace game {

// The base of every item a player can own: a component on the item's own scene object. Screens that show
// an item (store previews, the inventory) switch its renderers off while they are covered.
class VorlikItem : public ZELObject, public ResourceNamed {
public:
    ~VorlikItem() override = default;
};

} // namespace game
