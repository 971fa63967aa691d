#pragma once

#include "items/ItemClasses.h"

namespace game {

// The carried item that marks clan membership.
class ClanBadge : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(ClanBadge)
    static void describe(engine::Schema<ClanBadge>& s) { s.inherit<UnGroupedItem>(); }
};

} // namespace game
