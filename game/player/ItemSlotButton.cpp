/*
 * Shows the player's quick slots on HUD buttons. The number in the object's name picks the slot, a
 * matching upgrade item unlocks it, and refresh() turns both into a hidden button, an item name or
 * "Empty". A list shared by all buttons records which of them hold an item, and refresh() keeps it
 * current.
 */
#include "player/ItemSlotButton.h"

#include "core/ZELUtil.h"
#include "items/SpecialItems.h"
#include "player/PlayerAttackComponent.h"
#include "ui/ZELText.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Media.h"

#include <algorithm>
#include <charconv>

namespace game {

std::vector<engine::Ref<ItemSlotButton>>& ItemSlotButton::activeSlotItems() {
    static std::vector<engine::Ref<ItemSlotButton>> buttons;
    // Buttons destroyed since the last call are dropped here, so callers get only live references.
    std::erase_if(buttons, [](const engine::Ref<ItemSlotButton>& b) { return !b; });
    return buttons;
}

void ItemSlotButton::awake() {
    label = engine::Ref<ZELText>(getComponentInChildren<ZELText>(true));
    if (!borderParticles) borderParticles = engine::Ref<engine::ParticleSystem>(getComponentInChildren<engine::ParticleSystem>(true));
}

// "Slot3Button" loses both words and leaves "3". Leftover characters, as in "Slot3xButton", and
// numbers outside 1 to 6 give 0.
int ItemSlotButton::getSlotNumber() const {
    std::string n = gameObject().name();
    for (const char* part : {"Slot", "Button"})
        if (auto at = n.find(part); at != std::string::npos) n.erase(at, std::char_traits<char>::length(part));
    int number = 0;
    auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), number);
    if (error != std::errc() || end != n.data() + n.size() || number < 1 || number > 6) {
        engine::Log::error("no slot number in the button name: " + gameObject().name());
        return 0;
    }
    return number;
}

bool ItemSlotButton::isSlotUnlocked(int index) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) return false;
    // The index counts from zero while item names count from one: index 2 looks for "3" anywhere
    // in the name.
    const std::string number = std::to_string(index + 1);
    for (const SlotUpgradeItem* item : player->getItemsOfType<SlotUpgradeItem>())
        if (item->name().find(number) != std::string::npos) return true;
    return false;
}

void ItemSlotButton::refresh() {
    const int n = getSlotNumber();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (n < 1 || !player || !isSlotUnlocked(n - 1)) {
        gameObject().setActive(false);
        return;
    }
    engine::Ref<VorlikItem>& slot = player->slots[std::size_t(n - 1)];
    // Cleared before the label is chosen, so an item the player no longer holds reads as "Empty"
    // in this same refresh.
    if (slot && !player->holdsItem(*slot.get())) slot.reset();
    auto& active = activeSlotItems();
    const engine::Ref<ItemSlotButton> self(this);
    if (VorlikItem* item = slot.get()) {
        if (ZELText* text = label.get()) text->setText(item->name());
        // Repeated refreshes must not list the button twice, hence the search first.
        if (std::find(active.begin(), active.end(), self) == active.end()) active.push_back(self);
    } else {
        if (ZELText* text = label.get()) text->setText("Empty");
        std::erase(active, self);
    }
    if (ZELUtil::isNoScreenOpen()) gameObject().setActive(true);
}

void ItemSlotButton::setHighlighted(bool on) {
    engine::ParticleSystem* particles = borderParticles.get();
    if (!particles) return;
    if (on) particles->play();
    else particles->pause();
    particles->gameObject().setActive(on);
}

} // namespace game
