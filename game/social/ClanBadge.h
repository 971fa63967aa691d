#pragma once

#include "items/ItemClasses.h"

namespace game {

// The carried item that marks clan membership of a member who is not the leader; using it opens the own
// clan's view. A character carries at most one.
class ClanBadge : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(ClanBadge)
    std::string getStatusText() const override { return std::string(); }
    bool useItem(AttackComponent* user) override;
    bool pickUp(AttackComponent& fighter) override;
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<ClanBadge>& s) { s.inherit<UnGroupedItem>(); }
};

} // namespace game
