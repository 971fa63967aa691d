// The grid's way to the plain item list.

#include "inventory/InventoryUI.h"
#include "inventory/InventoryUI_New.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"

namespace game {

void InventoryUI_New::OnClickListView() {
    // A screen picking an item for another feature hands its tap there; the plain list cannot.
    if (!isInputable() || isSelectionMode || inOverrideMode || onOverridedSelectItem) return;
    InventoryListOverride shown = overrideInventoryList;
    // The list runs the closing action instead, when it closes.
    std::function<void()> trigger = std::move(tutorialInventoryTrigger);
    tutorialInventoryTrigger = nullptr;
    Close();
    auto* list = ZELUtil::instantiate<InventoryUI>(InventoryUI::OBJECT_NAME);
    if (!list) return;
    list->overrideInventoryList = std::move(shown);
    list->tutorialInventoryTrigger = std::move(trigger);
}

} // namespace game
