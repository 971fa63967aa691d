#pragma once
// Two chips that act on the player's own record: one opens the own profile, one wipes the character.

#include "items/ItemClasses.h"

namespace game {

// Opens the user's own profile; the stack stays whole.
class MyUSBChip : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(MyUSBChip)
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<MyUSBChip>& s) { s.inherit<GroupedItem>(); }
};

// Wipes the character after three blocking warnings: level and statistics reset, every detachable item gone.
class KillMyUSBChip : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(KillMyUSBChip)
    std::string getStatusText() const override { return "DANGER!!!"; }
    // The warnings start a frame later; nothing counts as used.
    bool onInventoryUse(AttackComponent& user) override;
    static void wipeCharacter(AttackComponent& player);
    static void describe(engine::Schema<KillMyUSBChip>& s) { s.inherit<UnGroupedItem>(); }
};

void registerChipTypes();

} // namespace game
