// The six quick slots: one tap uses the slot's item, an empty slot lets the player choose one.

#include "player/PlayerAttackComponent.h"

#include "combat/RageMove.h"
#include "core/ZELUtil.h"
#include "items/SpecialItems.h"
#include "net/NetworkCore.h"
#include "player/ItemSlotButton.h"

namespace game {

// Returns false for anything that is not a slot message. "onSlot3Clicked" has 6 + 1 + 7 = 14
// characters with '3' at position 6, so it reaches onSlotClicked(2). The exact length leaves room
// for one digit only, which rules out "onSlot12Clicked".
bool PlayerAttackComponent::onSlotMessage(std::string_view message) {
    static constexpr std::string_view PREFIX = "onSlot", SUFFIX = "Clicked";
    if (message.size() != PREFIX.size() + 1 + SUFFIX.size() || !message.starts_with(PREFIX) || !message.ends_with(SUFFIX))
        return false;
    const char digit = message[PREFIX.size()];
    if (digit < '1' || digit > '6') return false;
    onSlotClicked(digit - '1');
    return true;
}

void PlayerAttackComponent::onSlotClicked(int index) {
    if (index < 0 || index >= 6) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (util) util->playTapSound();
    if (isInPrizeFightMode) {
        if (util) util->logGameMessage("cannotUseSlotsInPF");
        return;
    }
    if (VorlikItem* item = slots[std::size_t(index)].get()) useSlotItem(*item, index);
    else useSlotUpgrade(index);
}

void PlayerAttackComponent::useSlotItem(VorlikItem& item, int index) {
    if (index < 0 || index >= 6) return;
    if (isDead || !ZELUtil::inputable || NetworkCore::isConnecting) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (isBagFull()) {
        if (util) util->showMessage("bagFullCannotUseItems", true);
        return;
    }
    // A slot on cooldown ignores the tap without a message.
    if (!slotReady[index]) return;
    // Cleared before the item is used, so a second use of the same slot triggered from within
    // onInventoryUse is refused. The delayed call below sets it again once slotCooldown(index) has
    // passed.
    slotReady[index] = false;
    item.onInventoryUse(*this);
    if (util)
        util->invokeLater(
            [self = engine::Ref<PlayerAttackComponent>(this), index] {
                if (PlayerAttackComponent* p = self.get()) p->slotReady[index] = true;
            },
            slotCooldown(index));
}

void PlayerAttackComponent::useSlotUpgrade(int index) {
    if (isDead) return;
    // Slots are counted from 0 in code but from 1 in item names: index 2 looks for "3".
    const std::string number = std::to_string(index + 1);
    for (SlotUpgradeItem* item : getItemsOfType<SlotUpgradeItem>())
        if (item->name().find(number) != std::string::npos) item->useItem(this);
}

void PlayerAttackComponent::refreshRageSlots() {
    // Walks a copy of the active buttons, so a change to the shared list during the loop cannot
    // invalidate the iteration.
    for (const engine::Ref<ItemSlotButton>& ref : std::vector(ItemSlotButton::activeSlotItems())) {
        ItemSlotButton* button = ref.get();
        const int n = button ? button->getSlotNumber() : 0;
        // A button that is gone counts as number 0. It must be skipped, because n - 1 would turn
        // into a huge unsigned index.
        if (n < 1) continue;
        // Only slots holding a RageMove are touched; the highlight needs both enough rage and a
        // finished cooldown.
        if (auto* move = dynamic_cast<RageMove*>(slots[std::size_t(n - 1)].get()))
            button->setHighlighted(getRage() >= move->getCost() && move->isCooledDown());
    }
}

} // namespace game
