#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <vector>

namespace engine {
class ParticleSystem;
}

namespace game {

class ZELText;

// One of the HUD's six quick-slot buttons, on the object "Slot<N>Button".
class ItemSlotButton : public ZELObject {
public:
    engine::Ref<ZELText> label;                       // the first text under the button
    engine::Ref<engine::ParticleSystem> borderParticles;  // the highlight around a usable rage move
    // The buttons that show an item now.
    static std::vector<engine::Ref<ItemSlotButton>>& activeSlotItems();

    // N from the object name; 0 (and an error in the log) when it carries none.
    int getSlotNumber() const;
    // The local player carries a slot upgrade whose name holds the slot's number (index + 1).
    static bool isSlotUnlocked(int index);
    // Locked: hidden. Unlocked: the slot's item name or "Empty" (an item no longer carried leaves the slot),
    // shown unless a screen covers the world.
    void refresh();
    void setHighlighted(bool on);

    void awake() override;
    static void describe(engine::Schema<ItemSlotButton>& s) { s.field("borderParticles", &ItemSlotButton::borderParticles); }
};

} // namespace game
