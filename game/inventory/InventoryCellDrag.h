#pragma once

#include <engine/Component.h>
#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Events.h>
#include <ui/Geometry.h>

namespace ui {
class ScrollRect;
}

namespace game {

class InventoryItem;
class InventoryItemSlot;
class InventoryUI_New;

// On a grid cell's view: a finger that starts sideways picks the cell up and drops it on another cell
// (swap or stack) or, in a folder, out of the folder's list; a finger that starts up or down scrolls the
// grid as if it had pressed the list itself.
class InventoryCellDrag : public engine::Component, public ui::DragHandler {
public:
    enum class Mode { None, Scroll, Cell };
    Mode mode = Mode::None;

    void onDragStart(const ui::PointerEvent& e) override;
    void onDrag(const ui::PointerEvent& e) override;
    void onDragEnd(const ui::PointerEvent& e) override;

    // The slot of the screen's current grid whose box holds the screen point, other than `except`.
    static InventoryItemSlot* slotAt(InventoryUI_New& screen, ui::Vec2 screenPoint, const InventoryItemSlot* except);

    static void describe(engine::Schema<InventoryCellDrag>&) {}

private:
    engine::Ref<ui::ScrollRect> scroll;
    void putBack();
};

} // namespace game
