/*
 * Decides at the start of a drag whether the finger moves a cell or scrolls the list, and keeps
 * that choice in mode until the drag ends. In Scroll mode the events are passed on to the
 * surrounding ScrollRect. In Cell mode the view follows the finger, and the drop is resolved
 * against the slots of the grid on show. The screen's initialSlot and draggedOnSlot carry the two
 * ends of the move over to its merge code.
 */
#include "inventory/InventoryCellDrag.h"

#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"

#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>

#include <cmath>

namespace game {

namespace {

InventoryItemSlot* slotOf(const engine::Component& view) {
    // The view sits in its slot's "Holder".
    engine::Transform* holder = view.transform().parent();
    engine::Transform* slot = holder ? holder->parent() : nullptr;
    return slot ? slot->gameObject().getComponent<InventoryItemSlot>() : nullptr;
}

} // namespace

InventoryItemSlot* InventoryCellDrag::slotAt(InventoryUI_New& screen, ui::Vec2 screenPoint, const InventoryItemSlot* except) {
    for (const engine::Ref<InventoryItemSlot>& ref : screen.inFolder ? screen.usedSlots_Folder : screen.usedSlots) {
        InventoryItemSlot* slot = ref.get();
        // Slots hidden in the hierarchy are skipped, and the first hit in list order wins.
        if (!slot || slot == except || !slot->gameObject().activeInHierarchy()) continue;
        auto* rect = slot->gameObject().getComponent<ui::RectTransform>();
        if (rect && rect->screenRect().contains(screenPoint)) return slot;
    }
    return nullptr;
}

void InventoryCellDrag::onDragStart(const ui::PointerEvent& e) {
    InventoryUI_New* screen = InventoryUI_New::instance.get();
    auto* view = gameObject().getComponent<InventoryItem>();
    InventoryItemSlot* slot = slotOf(*this);
    // Measured from the press, so it shows which way the finger set out; an exact diagonal such as
    // (10, 10) counts as scrolling.
    const ui::Vec2 moved = e.position - e.pressPosition;
    // Cells are rearranged only in the plain grid: not while picking for another feature, nor in a selection.
    const bool pickUp = screen && view && view->itemData && slot && screen->isInputable() && !screen->overrideInventoryList &&
                        !screen->isSelectionMode && !screen->movingIntoFolder && !screen->changeOrderOfItems &&
                        std::fabs(moved.x) > std::fabs(moved.y);
    if (pickUp) {
        mode = Mode::Cell;
        screen->initialSlot = slot;
        screen->draggedOnSlot.reset();
        return;
    }
    mode = Mode::Scroll;
    scroll = gameObject().getComponentInParent<ui::ScrollRect>();
    // The drag events arrive at this component, so the list gets its start, moves and end from
    // here.
    if (ui::ScrollRect* s = scroll.get()) s->onDragStart(e);
}

void InventoryCellDrag::onDrag(const ui::PointerEvent& e) {
    if (mode == Mode::Scroll) {
        if (ui::ScrollRect* s = scroll.get()) s->onDrag(e);
        return;
    }
    if (mode != Mode::Cell) return;
    // The lifted cell follows the finger, scaled to the screen's width.
    const glm::vec3 at = transform().localPosition();
    const float f = InventoryUI_New::dragFactor;
    transform().setLocalPosition({at.x + e.delta.x * f, at.y + e.delta.y * f, at.z});
}

void InventoryCellDrag::putBack() { transform().setLocalPosition({0.0f, 0.0f, 0.0f}); }

void InventoryCellDrag::onDragEnd(const ui::PointerEvent& e) {
    const Mode was = mode;
    // Cleared before any return, so the next drag decides afresh.
    mode = Mode::None;
    if (was == Mode::Scroll) {
        if (ui::ScrollRect* s = scroll.get()) s->onDragEnd(e);
        scroll.reset();
        return;
    }
    if (was != Mode::Cell) return;
    // Done before the checks, so the view is back at its holder's origin even when the drop comes
    // to nothing.
    putBack();
    InventoryUI_New* screen = InventoryUI_New::instance.get();
    InventoryItemSlot* source = slotOf(*this);
    // If the view now sits in a slot other than the one it was lifted from, the recorded start no
    // longer fits and the drop is abandoned.
    if (!screen || !source || screen->initialSlot.get() != source || !screen->isInputable()) {
        if (screen) screen->initialSlot.reset();
        return;
    }
    if (InventoryItemSlot* target = slotAt(*screen, e.position, source)) {
        InventoryItem* onto = target->attachedInventoryItem.get();
        // A slot without content is no merge target; the drop goes on to the folder check.
        if (onto && onto->itemData) {
            // Both ends are set by the time OnItemMerge runs: initialSlot since the drag began,
            // draggedOnSlot here.
            screen->draggedOnSlot = target;
            screen->OnItemMerge();
            return;
        }
    }
    // Dropped outside the open folder's list: the item leaves the folder.
    if (screen->inFolder) {
        ui::ScrollRect* list = screen->folderScrollRect.get();
        auto* box = list ? list->gameObject().getComponent<ui::RectTransform>() : nullptr;
        auto* view = gameObject().getComponent<InventoryItem>();
        if (box && view && !box->screenRect().contains(e.position)) {
            screen->removeFromOpenFolder(*view);
            return;
        }
    }
    screen->initialSlot.reset();
}

} // namespace game
