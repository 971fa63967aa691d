/*
 * Shows the inventory as a scrolling grid, five cells to a row, where a cell is an item or a
 * folder of items. The order is kept as text in the player's inventoryOrderJson: reloadMainList
 * reads it into orderList and storeOrderJson writes it back. A pool of slots is laid over the
 * visible rows and reused while scrolling. inFolder picks the list, pool and scroll rect in use,
 * and viewMode picks the options offered. Changes edit the cells in orderList and then call
 * refresh, which stores the list before it rebuilds the grid.
 */
#include "inventory/InventoryUI_New.h"
#include "player/PlayerObject.h"

#include "inventory/DropQuestion.h"

#include "core/ZELUtil.h"
#include "economy/StorePlaceholder.h"
#include "ui/GenericOptionListUI.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Scene.h>
#include <engine/world/Input.h>
#include <ui/Screen.h>

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

namespace {

// Gives null both when the path leads nowhere and when the object there has no T, so callers need
// a single test.
template <class T>
T* partNamed(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.transform().find(path);
    return t ? t->gameObject().getComponent<T>() : nullptr;
}
engine::GameObject* objectNamed(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.transform().find(path);
    return t ? &t->gameObject() : nullptr;
}
// An empty text hides the label's object and leaves the old text in it; the next non-empty text
// shows it again. A label that was not found is skipped.
void showText(const engine::Ref<ZELText>& label, const std::string& text) {
    if (!label) return;
    ZELUtil::setActive(&label->gameObject(), !text.empty());
    if (!text.empty()) label->setText(text);
}
template <class T>
bool contains(const std::vector<engine::Ref<T>>& list, const T* x) {
    return std::any_of(list.begin(), list.end(), [x](const engine::Ref<T>& r) { return r.get() == x; });
}
// Compares by pointer, so duplicates of x all go. With x null it removes the references that have
// gone empty, which is what happens in useItem when the used item no longer exists.
template <class T>
void removeFrom(std::vector<engine::Ref<T>>& list, const T* x) {
    std::erase_if(list, [x](const engine::Ref<T>& r) { return r.get() == x; });
}
// Looks at direct children only and skips those without a slot component. A missing parent gives
// an empty pool, and fillSlots then places nothing.
std::vector<engine::Ref<InventoryItemSlot>> slotsUnder(engine::GameObject* parent) {
    std::vector<engine::Ref<InventoryItemSlot>> out;
    if (!parent) return out;
    for (engine::Transform* child : parent->transform().children())
        if (auto* slot = child->gameObject().getComponent<InventoryItemSlot>()) out.emplace_back(slot);
    return out;
}

} // namespace

// ---- InventoryItem

void InventoryItem::awake() {
    engine::GameObject& o = gameObject();
    itemLook = objectNamed(o, "ItemLook");
    folderLook = objectNamed(o, "FolderLook");
    icon = objectNamed(o, "ItemLook/Icon");
    titleLable = partNamed<ZELText>(o, "ItemLook/TitleLabel");
    statusLable = partNamed<ZELText>(o, "ItemLook/StatusLabel");
    priceLable = partNamed<ZELText>(o, "ItemLook/PriceLabel");
    countLable = partNamed<ZELText>(o, "ItemLook/CountLabel");
    checkBox = objectNamed(o, "CheckBox");
    itemCheckbox = objectNamed(o, "CheckBox/Tick");
    folderNameText = partNamed<ZELText>(o, "FolderLook/FolderNameText");
}

// The view finds its screen through the shared instance. A screen already marked destroyed counts
// as none, so callers test for null and nothing else.
InventoryUI_New* InventoryItem::getScreen() {
    InventoryUI_New* screen = InventoryUI_New::instance.get();
    return screen && !screen->destroyed ? screen : nullptr;
}

// Sets the view's own state and its mark only. The selection itself is kept in the cell's
// itemSelected and the screen's selectionModeItems, which applyCheck changes.
void InventoryItem::setTicked(bool value) {
    isTicked = value;
    ZELUtil::setActive(itemCheckbox.get(), value);
}

// Showing the box clears its tick, so a caller that wants a tick has to set it after this call.
// Hiding leaves isTicked as it is.
void InventoryItem::showCheckbox(bool show) {
    if (show) setTicked(false);
    ZELUtil::setActive(checkBox.get(), show);
}

// Binds this view to a cell; the view shares the cell with the screen's list, so edits made
// through itemData reach orderList too. The key says where in the list the cell sits. With an
// empty cell the old look stays, and OnClickItem and OnItemToggle then ignore the view.
void InventoryItem::setData(const std::string& key, InventoryCell cell) {
    itemKey = key;
    itemData = std::move(cell);
    if (!itemData) return;
    showCheckbox(itemData->itemSelected);
    setTicked(itemData->itemSelected);
    InventoryUI_New* screen = getScreen();
    if (itemData->type == InventoryItemType::NormalItem) {
        VorlikItem* item = itemData->item.get();
        // A slot given back the item it shows keeps its preview.
        const bool keepPreview = item && preview && previewOf.get() == item;
        // Only the previews hanging under the holders are destroyed, not the holders, because the
        // next item's holder is looked up by name under icon just below.
        if (icon && !keepPreview) {
            for (engine::Transform* holder : icon->transform().children())
                for (engine::Transform* old : holder->children()) engine().destroy(&old->gameObject());
            preview.reset();
            previewOf.reset();
        }
        if (item) {
            engine::Transform* holder = icon ? icon->transform().find(item->getPlaceholderName()) : nullptr;
            if (holder && !keepPreview) {
                preview = StorePlaceholder::createItemPreview(*item, *holder, InventoryUI_New::UI_ITEM_LAYER);
                previewOf = item;
                ++previewsMade;
            }
            showText(titleLable, item->getDisplayName());
            showText(statusLable, item->getStatusText());
            showText(countLable, InventoryUI_New::getOwnedText(*item));
        }
        if (screen && screen->isSelectionMode) {
            showCheckbox(true);
            // While a destination folder or the target of an order change is being chosen, cells
            // are there to be tapped and not ticked, so the box goes away.
            if (screen->movingIntoFolder || (screen->changeOrderOfItems && screen->itemsSelectedForOrderChange))
                showCheckbox(false);
        }
        ZELUtil::setActive(itemLook.get(), true);
        ZELUtil::setActive(folderLook.get(), false);
    } else {
        if (screen && screen->changeOrderOfItems) showCheckbox(!screen->itemsSelectedForOrderChange);
        ZELUtil::setActive(itemLook.get(), false);
        ZELUtil::setActive(folderLook.get(), true);
        if (folderNameText) folderNameText->setText(itemData->folderName);
    }
}

// Sends a tap to the action that fits the screen's mode. The tests run from the most special mode
// to the plainest: order change, then item details, then folder as destination, and last opening
// the folder. Most branches ask isInputable first, so a tap under another open screen does
// nothing.
void InventoryItem::OnClickItem() {
    InventoryUI_New* screen = getScreen();
    if (!screen || !itemData) return;
    // A tap at the end of a fling is the finger still scrolling.
    if (ui::ScrollRect* scroll = screen->getCurrentScrollRect();
        scroll && glm::length(glm::vec2(scroll->velocity().x, scroll->velocity().y)) > screen->itemTapThreshold)
        return;
    // Tested before the cell's type, because in an order change items and folders are both valid
    // targets.
    if (screen->changeOrderOfItems) {
        if (screen->isInputable()) screen->changeOrderHere(*this);
        return;
    }
    if (itemData->type == InventoryItemType::NormalItem) {
        if (!screen->isSelectionMode && screen->isInputable())
            if (VorlikItem* item = itemData->item.get()) screen->selectItem(*item);
        return;
    }
    if (!screen->isInputable()) return;
    // folderInSelectionMode is set when the move began inside a folder. The items must then leave
    // that folder's list, whereas in a move from the main grid it is their cells that have to go.
    if (screen->movingIntoFolder) {
        if (screen->folderInSelectionMode) screen->moveBetweenFolders(*this);
        else screen->moveIntoFolder(*this);
    } else if (!screen->isSelectionMode) {
        screen->openFolder(*this);
    }
}

// toggleCell reads itemData without testing it, so the test here is its precondition.
void InventoryItem::OnItemToggle() {
    InventoryUI_New* screen = getScreen();
    if (!screen || !itemData || !screen->isSelectionMode || !screen->isInputable()) return;
    screen->toggleCell(*this);
}

bool InventoryItem::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "OnClickItem") OnClickItem();
    else if (message == "OnItemToggle") OnItemToggle();
    else return false;
    return true;
}

// ---- InventoryItemSlot

void InventoryItemSlot::awake() {
    engine::Transform* h = transform().find("Holder");
    holder = h ? &h->gameObject() : nullptr;
    // The view is the first child of Holder. A slot without one can still be placed, but show then
    // has no view to hand the cell to.
    if (h && !h->children().empty()) attachedInventoryItem = h->children().front()->gameObject().getComponent<InventoryItem>();
}

// Puts the slot at its grid place and passes the cell on to the view. UI objects are placed by
// their anchored position, others by the local one.
void InventoryItemSlot::show(const std::string& key, InventoryCell cell, glm::vec3 position) {
    ZELUtil::setActive(&gameObject(), true);
    if (auto* rect = gameObject().getComponent<ui::RectTransform>()) rect->setAnchoredPosition({position.x, position.y});
    else transform().setLocalPosition(position);
    if (InventoryItem* view = attachedInventoryItem.get()) view->setData(key, std::move(cell));
}

// ---- the screen: life cycle

void InventoryUI_New::awake() {
    PlatformServices::logEvent("Inv_Open");
    AbstractUI::awake();
    engine::Input::setMultiTouchEnabled(false);
    // From here on the cell views can reach the screen through getScreen.
    instance = this;
    player = playerIn(engine().find("Player"));
    canvas = gameObject().getComponent<ui::Canvas>();
    screenTransform = &gameObject();
    // The pools are gathered once, here. Later layouts hand out these same slots again and again
    // and create no new ones.
    inventorySlots = slotsUnder(mainItemsParent.get());
    inventorySlots_Folder = slotsUnder(folderItemsParent.get());
    ZELUtil::setActive(descriptionPanel.get(), false);
    // The first grid waits a frame so that an opener's hooks, set right after creation, apply to it.
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self = engine::Ref<InventoryUI_New>(this)] {
            if (self && !self->destroyed) self->initialLoad();
        });
    ZELUtil::stopPlayerRunning();
}

void InventoryUI_New::onEnable() {
    AbstractUI::onEnable();
    if (engine::GameObject* panel = mainPanel.get(); panel && panel->transform().parent()) {
        engine::GameObject& parent = panel->transform().parent()->gameObject();
        ZELUtil::setActive(&parent, false);
        ZELUtil::setActive(&parent, true);
    }
    // Shown again after a covering screen: one listener each, not one more per showing.
    const engine::Ref<engine::Object> self(this);
    if (ui::ScrollRect* s = mainScrollRect.get()) {
        if (mainScrollListener) s->onValueChanged().removeListener(*mainScrollListener);
        mainScrollListener = s->onValueChanged().addListener(self, [this](ui::Vec2) { onMainScroll(); });
    }
    if (ui::ScrollRect* s = folderScrollRect.get()) {
        if (folderScrollListener) s->onValueChanged().removeListener(*folderScrollListener);
        folderScrollListener = s->onValueChanged().addListener(self, [this](ui::Vec2) { onFolderScroll(); });
    }
}

void InventoryUI_New::onDestroy() {
    AbstractUI::onDestroy();
    engine::Input::setMultiTouchEnabled(true);
    // Cleared only if it still points here, so a screen opened in the meantime keeps its
    // registration.
    if (instance.get() == this) instance.reset();
}

void InventoryUI_New::update() {
    engine::GameObject* parent = inFolder ? folderItemsParent.get() : mainItemsParent.get();
    if (!parent) return;
    parentPosition = parent->transform().position();
    const glm::vec3 d = parentPosition - lastParentPosition;
    // Compares the squared distance, so the grid counts as scrolling once its parent has moved
    // 0.00001 units or more since the last frame.
    isScrolling = glm::dot(d, d) >= 1e-10f;
    lastParentPosition = parentPosition;
}

// reloadMainList already lays the cells out from the current top row, so the second call does
// nothing when that row is 0 and otherwise brings the window back to the start.
void InventoryUI_New::initialLoad() {
    reloadMainList();
    setTopVisibleRow(0);
}

// ---- the model against the player

std::vector<engine::Ref<VorlikItem>> InventoryUI_New::getItems() {
    // An opener's list takes the place of the player's items. With neither the result is empty and
    // the grid is built without cells.
    if (overrideInventoryList) return overrideInventoryList();
    if (PlayerAttackComponent* p = player.get()) return p->itemList;
    return {};
}

VorlikItem* InventoryUI_New::findItemBySn(std::string_view sn) { return inventory_order::findBySn(getItems(), sn); }

// Points straight into the player component, so the result holds only while the player does. Null
// means there is nowhere to read or store an order.
std::string* InventoryUI_New::orderDocument() {
    PlayerAttackComponent* p = player.get();
    return p ? &p->inventoryOrderJson : nullptr;
}

// An overridden list is not the player's, so its order must not replace the saved one. An empty
// orderList is skipped as well: reloadMainList clears the list and may return before filling it,
// and storing that would wipe the saved order.
void InventoryUI_New::storeOrderJson() {
    if (overrideInventoryList || orderList.empty()) return;
    std::string* doc = orderDocument();
    if (!doc) return;
    // When write gives no text, the document keeps its previous content.
    if (std::optional<std::string> text = inventory_order::write(orderList)) *doc = std::move(*text);
}

// Fills orderList and folderCount from the saved text and the items owned now. Without a player an
// empty text stands in for the document.
void InventoryUI_New::buildOrderList() {
    const std::string* doc = orderDocument();
    inventory_order::read(doc ? *doc : std::string(), getItems(), orderList, folderCount);
}

// ---- rebuilds

void InventoryUI_New::reloadMainList() {
    if (destroyed) return;
    orderList.clear();
    ZELUtil::setActive(mainOptionButton.get(), true);
    if (inFolder && !changeOrderOfItems) return;   // built again when the folder closes
    // Scales drags from reference units to the real screen: a screen 2160 wide with a reference
    // width of 1080 and an itemDragFactor of 1 gives 2.
    dragFactor = ui::screenSize().x / referenceResolutionWidth * itemDragFactor;
    if (overrideInventoryList) {
        // An opener's list has no saved order, so it gets the default one. The options button goes
        // away too, since its entries would change the player's folders and order.
        inventory_order::buildDefault(orderList, getItems());
        ZELUtil::setActive(mainOptionButton.get(), false);
    } else {
        buildOrderList();
    }
    // The size comes first, because it sets the item width and height that layoutSlots needs to
    // place the cells.
    setContentSize(static_cast<int>(orderList.size()));
    layoutSlots(true);
}

// Stores the list before anything is rebuilt, because reloadMainList clears orderList and reads it
// again from the document. Edits to orderList therefore survive a refresh, but edits made directly
// to the document do not, unless the list was reloaded in between.
void InventoryUI_New::refresh() {
    storeOrderJson();
    usedSlots.clear();
    for (auto& slot : inventorySlots) ZELUtil::setActive(slot ? &slot->gameObject() : nullptr, false);
    if (inFolder) showFolder();
    else reloadMainList();
    // A rebuild makes new cells, so a selection holding the old ones would point at cells no
    // longer shown. Callers that need the selection to outlive a refresh clear isSelectionMode
    // first, as onMoveToOtherFolderOption does.
    if (isSelectionMode) {
        showSelectionCheckboxes(false);
        exitSelectionMode();
    }
}

// Leaves the details for the grid they were opened from, and rebuilds it, so callers need not
// refresh just to show a changed item.
void InventoryUI_New::returnToList() {
    ZELUtil::setActive(inFolder ? folderPanel.get() : mainPanel.get(), true);
    ZELUtil::setActive(descriptionPanel.get(), false);
    refresh();
}

// Switches panel, viewMode and inFolder together. They must agree, because inFolder decides which
// list, slot pool and scroll rect the later calls work on. The two selection modes are not panels
// of their own: asking for one logs an error and changes nothing.
void InventoryUI_New::forcePanel(ViewMode mode) {
    if (mode == ViewMode::Root) {
        ZELUtil::setActive(mainPanel.get(), true);
        ZELUtil::setActive(folderPanel.get(), false);
        viewMode = ViewMode::Root;
        inFolder = false;
    } else if (mode == ViewMode::Folder) {
        ZELUtil::setActive(mainPanel.get(), false);
        ZELUtil::setActive(folderPanel.get(), true);
        viewMode = ViewMode::Folder;
        inFolder = true;
    } else {
        engine::Log::error("Unable to force panel. Selected panel type '" + std::to_string(static_cast<int>(mode)) +
                           "' is invalid !");
    }
}

// Rebuilds the folder grid from the open folder's items. If the folder's view or cell is gone, the
// main grid is shown instead, so no caller is left with an empty folder panel.
void InventoryUI_New::showFolder() {
    InventoryItem* folder = activeFolder.get();
    if (!folder || !folder->itemData) {
        forcePanel(ViewMode::Root);
        reloadMainList();
        return;
    }
    orderList_Folder.clear();
    int index = 1;   // place 0 of the folder grid is the panel's own element
    // Empty references take no place and leave no gap. Four live items get the places 1 to 4 and
    // index ends at 5, which is also the cell count passed on below: one row. A fifth item makes
    // it 6 and adds a second row.
    for (const auto& ref : folder->itemData->folderItems)
        if (VorlikItem* item = ref.get())
            orderList_Folder.set(inventoryCellKey(index++), std::make_shared<InventoryItemData>(item));
    usedSlots_Folder.clear();
    for (auto& slot : inventorySlots_Folder) ZELUtil::setActive(slot ? &slot->gameObject() : nullptr, false);
    if (folderTitleText) folderTitleText->setText(folder->itemData->folderName);
    // Must come before the sizing and the layout, since both choose the folder's scroll rect and
    // pool by inFolder.
    forcePanel(ViewMode::Folder);
    topVisibleRowID_Folder = 0;
    setContentSize(index);
    layoutSlots(true);
}

// ---- slots

glm::vec3 InventoryUI_New::cellPosition(int row, int column) const {
    // Rows grow downwards, hence the minus sign. With a border of 10, a width of 100 and a spacing
    // of 5, column 2 starts at 10 + 2 * 105 = 220.
    return {itemBorderOffset + static_cast<float>(column * (itemWidth + itemHorizontalSpacing)),
            -(itemBorderOffset + static_cast<float>(row * (itemHeight + itemVerticalSpacing))), 0.0f};
}

// Rounds up to whole rows of five: 12 cells make 2 full rows and a third for the rest. With slots
// 100 high and a vertical spacing of 10 the content is then 3 * 100 + 3 * 10 = 330 high. The
// scroll rect resized is the one inFolder selects, so the panel must be set before.
void InventoryUI_New::setContentSize(int cellCount) {
    rowCount = cellCount / 5 + (cellCount % 5 != 0 ? 1 : 0);
    const ui::Vec2 size = slotTemplate ? slotTemplate->size() : ui::Vec2{0, 0};
    itemHeight = static_cast<int>(size.y);
    itemWidth = static_cast<int>(size.x);
    contentHeight = static_cast<int>(size.y * static_cast<float>(rowCount) + static_cast<float>(rowCount * itemVerticalSpacing));
    if (ui::ScrollRect* scroll = getCurrentScrollRect())
        if (ui::RectTransform* content = scroll->content.get())
            content->setSizeWithCurrentAnchors(ui::Axis::Vertical, static_cast<float>(contentHeight));
}

// With reset the grid is laid out from nothing, and cells marked as displayed are placed again.
// Without it only cells that have no slot yet get one.
void InventoryUI_New::layoutSlots(bool reset) {
    // A free slot is inactive: a reset gives the whole pool back, so none keeps showing an old cell.
    auto& pool = inFolder ? inventorySlots_Folder : inventorySlots;
    if (reset) {
        for (auto& slot : pool) ZELUtil::setActive(slot ? &slot->gameObject() : nullptr, false);
        (inFolder ? availableSlots_Folder : availableSlots) = pool;
    }
    if (inFolder) fillFolderSlots(reset);
    else fillMainSlots(reset);
}

// Gives free slots to cells from the top row down until the pool is empty. A cell marked
// displaying already has a slot and is passed over, or it would appear twice; force ignores the
// mark, which is needed after the whole pool was handed back.
void InventoryUI_New::fillSlots(InventoryOrderList& list, std::vector<engine::Ref<InventoryItemSlot>>& available,
                                std::vector<engine::Ref<InventoryItemSlot>>& used, int top, int rows, bool force) {
    const int inView = recyclableSlotCount / 5;
    list.forEach([&](const InventoryOrderList::Entry& e) {
        InventoryItemData* cell = e.cell.get();
        if (!cell || (cell->displaying && !force)) return;
        // The window reaches to the larger of top + inView and rows. With top 1, inView 4 and rows
        // 9, the rows 1 to 8 qualify, and it is the end of the pool that stops the filling.
        const bool candidate = e.row >= top && (e.row < top + inView || e.row < rows);
        if (!candidate || available.empty()) return;
        engine::Ref<InventoryItemSlot> slotRef = available.front();
        available.erase(available.begin());
        InventoryItemSlot* slot = slotRef.get();
        if (!slot) return;
        slot->rowID = e.row;
        slot->columnID = e.column;
        slot->show(e.key, e.cell, cellPosition(e.row, e.column));
        cell->displaying = true;
        // A reused slot is still in used from its earlier cell, because setTopRow does not take it
        // out; without the test it would be listed twice.
        if (!contains(used, slot)) used.push_back(slotRef);
    });
}

void InventoryUI_New::fillMainSlots(bool force) { fillSlots(orderList, availableSlots, usedSlots, topVisibleRowID, rowCount, force); }

void InventoryUI_New::fillFolderSlots(bool force) {
    fillSlots(orderList_Folder, availableSlots_Folder, usedSlots_Folder, topVisibleRowID_Folder, rowCount_Folder, force);
}

// Moves the visible window by sorting the slots in use: those outside are hidden and offered for
// reuse, those inside that were hidden come back. It places no new cells, so the callers fill the
// free slots afterwards.
void InventoryUI_New::setTopRow(int row, int& top, InventoryOrderList& list,
                                std::vector<engine::Ref<InventoryItemSlot>>& available,
                                std::vector<engine::Ref<InventoryItemSlot>>& used) {
    top = row;
    for (const auto& ref : used) {
        InventoryItemSlot* slot = ref.get();
        if (!slot) continue;
        const std::string key = slot->key();
        // Four rows stay: with top at 2 these are rows 2 to 5. A slot on row 1 or 6 goes back to
        // the pool, and its cell loses the displaying mark so that a later fill can show it again.
        if (slot->rowID < top || slot->rowID > top + 3) {
            if (!contains(available, slot)) available.push_back(ref);
            if (InventoryCell cell = list.find(key)) cell->displaying = false;
            ZELUtil::setActive(&slot->gameObject(), false);
        } else if (!slot->gameObject().activeSelf()) {
            // The slot was free but not yet reused, so it still holds the right cell. It has to
            // leave the pool and its cell be marked again, or the next fill would overwrite the
            // slot or show the cell a second time.
            removeFrom(available, slot);
            if (InventoryCell cell = list.find(key)) cell->displaying = true;
            ZELUtil::setActive(&slot->gameObject(), true);   // shows what it showed before
        }
    }
}

// Scrolling reports far more often than the row changes, so an unchanged row ends here. Slots are
// released before the fill because the new rows are shown in them.
void InventoryUI_New::setTopVisibleRow(int row) {
    if (row == topVisibleRowID) return;
    setTopRow(row, topVisibleRowID, orderList, availableSlots, usedSlots);
    fillMainSlots(false);
}

void InventoryUI_New::setTopVisibleFolderRow(int row) {
    if (row == topVisibleRowID_Folder) return;
    setTopRow(row, topVisibleRowID_Folder, orderList_Folder, availableSlots_Folder, usedSlots_Folder);
    fillFolderSlots(false);
}

namespace {
// Turns the scroll distance into the first row to keep. With spacing 10, offset 0 and height 90 a
// row takes 100: content moved to 310 gives 300 / 100 - 1 = 2. Without content the answer is row
// 0.
int topRowOf(const ui::ScrollRect* scroll, int spacing, int offset, int height) {
    const ui::RectTransform* content = scroll ? scroll->content.get() : nullptr;
    if (!content) return 0;
    const int r = static_cast<int>(std::lround(content->transform().localPosition().y - static_cast<float>(spacing) -
                                               static_cast<float>(offset)));
    const int step = spacing + height;
    // The row above the computed one is kept as a margin, so near the start the result is -1,
    // which works like a window beginning before row 0. The test for 0 avoids a division by zero
    // while spacing and height add up to nothing.
    return (step != 0 ? r / step : 0) - 1;
}
} // namespace

void InventoryUI_New::onMainScroll() {
    setTopVisibleRow(topRowOf(mainScrollRect.get(), itemVerticalSpacing, scrollOffset, itemHeight));
}

void InventoryUI_New::onFolderScroll() {
    setTopVisibleFolderRow(topRowOf(folderScrollRect.get(), itemVerticalSpacing, folderScrollOffset, itemHeight));
}

ui::ScrollRect* InventoryUI_New::getCurrentScrollRect() const {
    return inFolder ? folderScrollRect.get() : mainScrollRect.get();
}

// Equipment that is worn gets a text. For anything else the text is empty, and showText then hides
// the count label.
std::string InventoryUI_New::getOwnedText(const VorlikItem& item) {
    const auto* equipment = dynamic_cast<const EquipmentItem*>(&item);
    return equipment && equipment->isEquipped() ? "Equipped" : std::string();
}

// ---- options

void InventoryUI_New::OnClickOptions() {
    if (!isInputable()) return;
    if (OnOptionButtonOverride) {
        // Taken out and cleared before the call, since the override may install another one or run
        // exitSelectionMode, which clears the member. It is used once; the following click opens
        // the menu again.
        OptionButtonOverride once = std::move(OnOptionButtonOverride);
        OnOptionButtonOverride = nullptr;
        once();
        return;
    }
    auto* menu = ZELUtil::instantiate<GenericOptionListUI>();
    if (!menu) return;
    optionList = menu;
    menu->setTitle("Options");
    menu->hidePreviousUI = false;
    menu->isDisablePrevious3DObjects = false;
    const engine::Ref<InventoryUI_New> self(this);
    // The menu calls this back on its own time, so it checks that the screen still exists. The
    // rows are built from the mode and selection at that moment.
    menu->getItems = [self](engine::Transform& parent) {
        if (self && !self->destroyed) self->buildOptions(parent);
    };
    ZELUtil::setActive(raycastMask.get(), true);
    menu->onCloseClickedEvent = [self] {
        if (self && !self->destroyed) self->hideRaycastMask();
    };
}

void InventoryUI_New::hideRaycastMask() { ZELUtil::setActive(raycastMask.get(), false); }

void InventoryUI_New::setOptionButtonText(const std::string& text) {
    if (engine::GameObject* b = mainOptionButton.get())
        if (auto* t = partNamed<ZELText>(*b, "Text")) t->setText(text);
}

// Offers only what the current mode and selection allow. Each handler is a member function without
// arguments, so the work it does depends on the state the screen holds when the button is pressed,
// not when it was made.
void InventoryUI_New::buildOptions(engine::Transform& buttonParent) {
    const int selected = static_cast<int>(selectionModeItems.size());
    const engine::Ref<InventoryUI_New> self(this);
    auto add = [&](const char* label, void (InventoryUI_New::*handler)()) {
        auto* button = ZELUtil::instantiate<GenericOptionListButton>(GenericOptionListButton::TEMPLATE);
        if (!button) return;
        button->attachTo(buttonParent);
        button->setLabel(label, [self, handler] {
            if (!self || self->destroyed) return;
            // The menu goes first, so the screen has its input back for the handler.
            if (GenericOptionListUI* menu = self->optionList.get(); menu && !menu->destroyed)
                menu->closeAndReOpenPreviousUI();
            // Forgotten before the handler runs, so the screen holds no reference to the closed
            // menu.
            self->optionList.reset();
            (self.get()->*handler)();
        });
    };
    auto addSelectRows = [&] {
        add("Select items to manage", &InventoryUI_New::onSelectItemsOption);
        add("Select All of the same item", &InventoryUI_New::onSelectSameKindOption);
        add("Select All of the items with same class", &InventoryUI_New::onSelectSameClassOption);
        add("changeOrderMove", &InventoryUI_New::onChangeOrderOption);
    };
    switch (viewMode) {
    case ViewMode::Root:
        addSelectRows();
        break;
    case ViewMode::RootWithSelectionMode:
        // Needs both something to move and a folder to move it to. While an order change is being
        // prepared the folder actions are left out, and the order change has its own entry
        // instead.
        if (selected > 0 && folderCount > 0 && !changeOrderOfItems)
            add("Move items to a folder", &InventoryUI_New::onMoveToFolderOption);
        // A group needs at least two cells; with one selected the entry is missing.
        if (selected > 1 && !changeOrderOfItems) add("Group these items", &InventoryUI_New::onGroupItemsOption);
        if (selected > 0 && changeOrderOfItems) add("orderChangeButton", &InventoryUI_New::onOrderChangeOption);
        add("Cancel", &InventoryUI_New::onCancelSelectionOption);
        break;
    case ViewMode::Folder:
        add("Rename Folder", &InventoryUI_New::onRenameFolderOption);
        addSelectRows();
        break;
    case ViewMode::FolderWithSelectionMode:
        if (selected > 0 && !changeOrderOfItems)
            add("Remove Items from folder", &InventoryUI_New::onRemoveFromFolderOption);
        // One of the counted folders is the open one, so a second must exist for the move to have
        // a destination.
        if (selected > 0 && folderCount > 1 && !changeOrderOfItems)
            add("Move items to folder", &InventoryUI_New::onMoveToOtherFolderOption);
        if (selected > 0 && changeOrderOfItems) add("orderChangeButton", &InventoryUI_New::onOrderChangeOption);
        add("Cancel", &InventoryUI_New::onCancelSelectionOption);
        break;
    }
}

void InventoryUI_New::onSelectItemsOption() { enterSelectionMode(false, false); }
void InventoryUI_New::onSelectSameKindOption() { enterSelectionMode(true, false); }
void InventoryUI_New::onSelectSameClassOption() { enterSelectionMode(false, true); }

void InventoryUI_New::onChangeOrderOption() {
    // Set before the checkboxes are shown, because setCheckboxesShown gives folders a box only
    // during an order change.
    changeOrderOfItems = true;
    itemsSelectedForOrderChange = false;
    showSelectionCheckboxes(true);
    isSelectionMode = true;
}

void InventoryUI_New::onMoveToFolderOption() { startMovingIntoFolder(); }
void InventoryUI_New::onGroupItemsOption() { groupSelectedItems(); }
void InventoryUI_New::onOrderChangeOption() { chooseOrderChangeTarget(); }

void InventoryUI_New::onCancelSelectionOption() {
    setCheckboxesShown(false);
    exitSelectionMode();
}

void InventoryUI_New::onRenameFolderOption() { OnClickFolderRenameBTN(); }

void InventoryUI_New::onRemoveFromFolderOption() {
    showSelectionCheckboxes(false);
    removeFromFolder();
    exitSelectionMode();
}

void InventoryUI_New::onMoveToOtherFolderOption() {
    // Cleared first for two reasons: HideFolder refuses to close during a selection, and the
    // refresh it runs would otherwise empty selectionModeItems, which the move still needs.
    isSelectionMode = false;
    folderInSelectionMode = activeFolder;
    // The key is saved before HideFolder rebuilds the main grid. The rebuild makes new cells, so
    // the key is what moveBetweenFolders uses to find the source folder again.
    movingFromFolderKey = activeFolder ? activeFolder->itemKey : std::string();
    HideFolder();
    startMovingIntoFolder();
}

// ---- selection, folders and order

void InventoryUI_New::enterSelectionMode(bool sameKind, bool sameClass) {
    // Starts a selection in the grid shown now. The two flags make toggleCell spread a tick to
    // matching items; with both false a tick affects just its own cell.
    showSelectionCheckboxes(true);
    isSelectionMode = true;
    selectAllItemsOfSameKind = sameKind;
    selectAllItemsOfSameClass = sameClass;
}

// Walks the whole slot pool of the current grid, hidden slots included, and skips slots whose view
// has no cell yet.
void InventoryUI_New::setCheckboxesShown(bool show) {
    for (const auto& ref : inFolder ? inventorySlots_Folder : inventorySlots) {
        InventoryItemSlot* slot = ref.get();
        InventoryItem* view = slot ? slot->attachedInventoryItem.get() : nullptr;
        if (!view || !view->itemData) continue;
        const bool folder = view->itemData->type == InventoryItemType::Folder;
        // Folder cells take part only in the order change.
        view->showCheckbox(show && (!folder || changeOrderOfItems));
    }
}

// Puts viewMode into a selection mode even when the boxes are being hidden, because choosing a
// destination is still part of the selection. Code that ends the selection must call
// exitSelectionMode as well. Hiding clears the cells' itemSelected but not selectionModeItems, so
// the chosen items are kept for the next step.
void InventoryUI_New::showSelectionCheckboxes(bool show) {
    viewMode = inFolder ? ViewMode::FolderWithSelectionMode : ViewMode::RootWithSelectionMode;
    setCheckboxesShown(show);
    if (!show)
        currentOrderList().forEach([](const InventoryOrderList::Entry& e) {
            if (e.cell && e.cell->type == InventoryItemType::NormalItem) e.cell->itemSelected = false;
        });
}

// The one place where all selection state is reset: marks, chosen cells, mode flags, move source,
// option button and viewMode. It may run twice in a row, as after a move whose refresh already
// ended the selection; the second run finds nothing left to clear.
void InventoryUI_New::exitSelectionMode() {
    setOptionButtonText("Options");
    for (SelectedItem& s : selectionModeItems)
        if (s.itemData) s.itemData->itemSelected = false;
    selectionModeItems.clear();
    isSelectionMode = selectAllItemsOfSameKind = selectAllItemsOfSameClass = false;
    changeOrderOfItems = itemsSelectedForOrderChange = movingIntoFolder = false;
    // A cancelled move between folders must not make the next move take from the old folder.
    folderInSelectionMode.reset();
    movingFromFolderKey.clear();
    OnOptionButtonOverride = nullptr;
    viewMode = inFolder ? ViewMode::Folder : ViewMode::Root;
    setCheckboxesShown(false);
}

namespace {
// Collects the matching item cells of the whole list, not just those that have a slot, so cells
// scrolled out of view are found too. Folders and cells whose item is gone are left out, which
// lets match take a reference.
std::vector<SelectedItem> cellsWhere(const InventoryOrderList& list, const std::function<bool(const VorlikItem&)>& match) {
    std::vector<SelectedItem> out;
    list.forEach([&](const InventoryOrderList::Entry& e) {
        if (e.cell && e.cell->type == InventoryItemType::NormalItem && e.cell->item && match(*e.cell->item))
            out.emplace_back(e.key, e.cell);
    });
    return out;
}
} // namespace

// Same kind means the same object name, so two objects of one class with different names do not
// match here, though findSameClass would join them.
std::vector<SelectedItem> InventoryUI_New::findSameKind(const InventoryOrderList& list, const VorlikItem& item) const {
    const std::string name = item.gameObject().name();
    return cellsWhere(list, [&](const VorlikItem& other) { return other.gameObject().name() == name; });
}

std::vector<SelectedItem> InventoryUI_New::findSameClass(const InventoryOrderList& list, const VorlikItem& item) const {
    const std::string kind(item.className());
    return cellsWhere(list, [&](const VorlikItem& other) { return other.className() == kind; });
}

// Keeps the cell's itemSelected and selectionModeItems in step. A tick already held or an untick
// of something not held changes nothing, so toggleCell may apply one tick to many cells without
// creating duplicates.
void InventoryUI_New::applyCheck(bool ticked, const SelectedItem& pair) {
    auto& sel = selectionModeItems;
    const bool held = std::find(sel.begin(), sel.end(), pair) != sel.end();
    if (ticked && !held) {
        pair.itemData->itemSelected = true;
        sel.push_back(pair);
    } else if (!ticked && held) {
        pair.itemData->itemSelected = false;
        std::erase(sel, pair);
    }
}

// Flips the tapped view and carries its new state into the selection. With three items of one name
// and the same-kind mode on, ticking one selects all three, and unticking any of them releases all
// three. Folders, and cells whose item is gone, are toggled alone.
void InventoryUI_New::toggleCell(InventoryItem& view) {
    view.setTicked(!view.isTicked);
    const SelectedItem pair(view.itemKey, view.itemData);
    VorlikItem* item = view.itemData->type == InventoryItemType::NormalItem ? view.itemData->item.get() : nullptr;
    if (item && (selectAllItemsOfSameKind || selectAllItemsOfSameClass)) {
        const InventoryOrderList& list = currentOrderList();
        for (const SelectedItem& p : selectAllItemsOfSameKind ? findSameKind(list, *item) : findSameClass(list, *item))
            applyCheck(view.isTicked, p);
        // The marks follow the selection; each cell's own tick state stays as it was.
        for (const auto& ref : inFolder ? inventorySlots_Folder : inventorySlots) {
            InventoryItem* v = ref ? ref->attachedInventoryItem.get() : nullptr;
            if (v && v->itemData && v->itemData->displaying)
                ZELUtil::setActive(v->itemCheckbox.get(), v->itemData->itemSelected);
        }
        return;
    }
    applyCheck(view.isTicked, pair);
}

// Returns the items in the order they were selected, which is the order they take in a folder made
// from them. Folder cells and items that no longer exist are left out.
std::vector<engine::Ref<VorlikItem>> InventoryUI_New::getSelectedItems() const {
    std::vector<engine::Ref<VorlikItem>> out;
    for (const SelectedItem& s : selectionModeItems)
        if (s.itemData && s.itemData->type == InventoryItemType::NormalItem && s.itemData->item)
            out.push_back(s.itemData->item);
    return out;
}

// Puts the new folder in the place of the cell selected first and removes the others. If cells 7,
// 2 and 4 were picked in that order, the folder lands on 7 while 2 and 4 disappear. The refresh at
// the end stores the result and ends the selection.
void InventoryUI_New::groupSelectedItems() {
    if (selectionModeItems.empty()) return;
    orderList.set(selectionModeItems.front().key, std::make_shared<InventoryItemData>(getSelectedItems(), "New Folder"));
    for (std::size_t i = 1; i < selectionModeItems.size(); ++i) orderList.erase(selectionModeItems[i].key);
    refresh();
}

// Waits for a tap on a folder, which OnClickItem passes to one of the two move methods. Until then
// the option button acts as Cancel through the override, and the chosen cells stay in
// selectionModeItems.
void InventoryUI_New::startMovingIntoFolder() {
    movingIntoFolder = true;
    showSelectionCheckboxes(false);
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("pleaseChooseFolder", true);
    const engine::Ref<InventoryUI_New> self(this);
    OnOptionButtonOverride = [self] {
        if (self && !self->destroyed) self->exitSelectionMode();
    };
    setOptionButtonText("Cancel");
}

void InventoryUI_New::moveIntoFolder(InventoryItem& folderView) {
    // A copy of the shared cell, because the refresh below gives the views new cells while this
    // one is still in use.
    InventoryCell folder = folderView.itemData;
    if (folder && folder->type == InventoryItemType::Folder) {
        for (const SelectedItem& s : selectionModeItems) {
            // The target is skipped, or it would be erased from the list along with the items
            // moved into it. A selected cell whose item is gone adds nothing to the folder, but
            // its cell is still removed.
            if (!s.itemData || s.itemData == folder) continue;
            if (s.itemData->item) folder->folderItems.push_back(s.itemData->item);
            orderList.erase(s.key);
        }
        refresh();
    }
    exitSelectionMode();
}

// Moves the selected items from one folder's list to the other. Both cells are shared with
// orderList, so the refresh stores the change without setting any cell anew.
void InventoryUI_New::moveBetweenFolders(InventoryItem& folderView) {
    InventoryCell target = folderView.itemData;
    // The main grid was rebuilt when the source folder closed: its cell is found again by its key.
    InventoryCell source = movingFromFolderKey.empty() ? nullptr : orderList.find(movingFromFolderKey);
    // Choosing the source folder itself, or a source that can no longer be found, moves nothing
    // and just ends the selection. The source == target case matters: items would be appended and
    // then all removed from the same list.
    if (target && target->type == InventoryItemType::Folder && source && source != target &&
        source->type == InventoryItemType::Folder) {
        for (const engine::Ref<VorlikItem>& item : getSelectedItems()) {
            target->folderItems.push_back(item);
            removeFrom(source->folderItems, item.get());
        }
        folderInSelectionMode.reset();
        forcePanel(ViewMode::Root);
        refresh();
    }
    exitSelectionMode();
}

// Replaces the open folder by its item when a single live one is left, and goes back to the main
// panel. It returns true if it did so. The grid is not rebuilt here; callers refresh afterwards,
// and inFolder is already false by then.
bool InventoryUI_New::dissolveOpenFolderIfSingle() {
    InventoryItem* folder = activeFolder.get();
    if (!folder || !folder->itemData) return false;
    // Entries of items no longer owned show nothing, as the order writer keeps a folder of one live item as
    // that item.
    VorlikItem* only = nullptr;
    int live = 0;
    for (const auto& ref : folder->itemData->folderItems)
        if (VorlikItem* item = ref.get()) {
            only = item;
            ++live;
        }
    // Counts live items, not entries: three entries with two of them empty dissolve the folder.
    // With no live item left there is nothing to replace it with, so the folder stays open.
    if (live != 1) return false;
    // Only against the grid it came from: a grid emptied by a reload in the folder is rebuilt from the document.
    if (orderList.find(folder->itemKey) == folder->itemData)
        orderList.set(folder->itemKey, std::make_shared<InventoryItemData>(only));
    activeFolder.reset();
    forcePanel(ViewMode::Root);
    return true;
}

// Takes the selected items out of the open folder. The dissolve step has to come before the
// refresh, because it decides whether the folder or the main grid is rebuilt.
void InventoryUI_New::removeFromFolder() {
    InventoryItem* folder = activeFolder.get();
    if (!folder || !folder->itemData) return;
    for (const engine::Ref<VorlikItem>& item : getSelectedItems()) removeFrom(folder->itemData->folderItems, item.get());
    dissolveOpenFolderIfSingle();
    if (!isSelectionMode) {
        initialSlot.reset();
        draggedOnSlot.reset();
    }
    refresh();
}

// activeFolder is the folder's view in the main grid, and through its itemData the folder methods
// reach the cell that orderList holds. Edits made inside the folder are therefore stored with the
// main list.
void InventoryUI_New::openFolder(InventoryItem& folderView) {
    activeFolder = &folderView;
    showFolder();
}

// Does nothing during a selection, so a selection made in the folder must be finished or cancelled
// first. The refresh rebuilds the main grid, which was left alone while the folder was open.
void InventoryUI_New::HideFolder() {
    if (!isInputable() || isSelectionMode) return;
    activeFolder.reset();
    forcePanel(ViewMode::Root);
    refresh();
}

void InventoryUI_New::OnClickFolderRenameBTN() {
    if (!isInputable()) return;
    ZELUtil::setActive(folderPanel.get(), false);
    if (ui::InputField* field = folderRenameIF.get()) field->setText("");
    ZELUtil::setActive(folderRenamePopup.get(), true);
}

// An empty name is refused with a message and the popup stays open for another try. An accepted
// one goes into the folder's cell and the title; it reaches the document with the next
// storeOrderJson, at a refresh or on closing.
void InventoryUI_New::OnFolderRename() {
    if (!isInputable()) return;
    const std::string name = folderRenameIF ? folderRenameIF->text() : std::string();
    if (name.empty()) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("Folder name cannot be empty !", true);
        return;
    }
    // Kept as typed; the order writer escapes it.
    if (InventoryItem* folder = activeFolder.get(); folder && folder->itemData) folder->itemData->folderName = name;
    if (folderTitleText) folderTitleText->setText(name);
    ZELUtil::setActive(folderPanel.get(), true);
    ZELUtil::setActive(folderRenamePopup.get(), false);
}

// Second step of an order change: the cells to move are chosen, and the next tapped cell is the
// target handled by changeOrderHere. Hiding the boxes keeps selectionModeItems, which that method
// reads.
void InventoryUI_New::chooseOrderChangeTarget() {
    showSelectionCheckboxes(false);
    itemsSelectedForOrderChange = true;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showNewMessage("chooseItemToChangeOrderWith", true);
    const engine::Ref<InventoryUI_New> self(this);
    OnOptionButtonOverride = [self] {
        if (self && !self->destroyed) self->exitSelectionMode();
    };
    setOptionButtonText("Cancel");
}

// ---- drags

void InventoryUI_New::OnItemMerge() {
    // Inside a folder cells can only swap, since stacking would make a folder within a folder. In
    // the main grid the player chooses between the two; both handlers then read initialSlot and
    // draggedOnSlot, so these must stay set while the menu is open.
    if (inFolder) {
        OnClickSwap();
        return;
    }
    auto* menu = ZELUtil::instantiate<GenericOptionListUI>();
    if (!menu) return;
    menu->setTitle("Options");
    menu->disableCloseButton = true;
    menu->hidePreviousUI = false;
    menu->isDisablePrevious3DObjects = false;
    const engine::Ref<InventoryUI_New> self(this);
    const engine::Ref<GenericOptionListUI> menuRef(menu);
    menu->getItems = [self, menuRef](engine::Transform& parent) {
        auto add = [&](const char* label, void (InventoryUI_New::*handler)()) {
            auto* button = ZELUtil::instantiate<GenericOptionListButton>(GenericOptionListButton::TEMPLATE);
            if (!button) return;
            button->attachTo(parent);
            button->setLabel(label, [self, menuRef, handler] {
                // The menu is closed before the screen is tested, so it does not stay behind when
                // the screen is already gone.
                if (GenericOptionListUI* m = menuRef.get(); m && !m->destroyed) m->closeAndReOpenPreviousUI();
                if (!self || self->destroyed) return;
                self->onShown();
                (self.get()->*handler)();
                if (ZELUtil* util = ZELUtil::getInstance())
                    util->invokeLater([menuRef] {
                        // The menu may have been destroyed during the delay, so it is checked
                        // again before it is destroyed here.
                        if (GenericOptionListUI* m = menuRef.get(); m && !m->destroyed) m->engine().destroy(&m->gameObject());
                    }, 0.1f);
            });
        };
        add("Swap", &InventoryUI_New::OnClickSwap);
        add("Stack", &InventoryUI_New::OnClickStack);
    };
}

namespace {
// The view actually lying under the holder wins over the recorded one; attachedInventoryItem is
// used when the holder is missing or its first child is no item view.
InventoryItem* viewIn(const engine::Ref<InventoryItemSlot>& slot) {
    InventoryItemSlot* s = slot.get();
    if (!s) return nullptr;
    if (engine::GameObject* holder = s->holder.get(); holder && !holder->transform().children().empty())
        if (auto* v = holder->transform().children().front()->gameObject().getComponent<InventoryItem>()) return v;
    return s->attachedInventoryItem.get();
}
} // namespace

// Exchanges the dragged cell with the one it was dropped on. In a folder this swaps two entries of
// its item list; in the main grid each key gets a new cell with the other's content. An item from
// place 3 dropped on place 1 ends up at 1, and the one from 1 at 3.
void InventoryUI_New::OnClickSwap() {
    if (!isInputable()) return;
    InventoryItem* target = viewIn(draggedOnSlot);
    InventoryItem* source = viewIn(initialSlot);
    // Cleared before the checks below, so a swap that turns out to be impossible does not leave
    // its slots for the next drag.
    initialSlot.reset();
    draggedOnSlot.reset();
    if (!target || !source || target == source || !target->itemData || !source->itemData) return;
    // Both cells are held here, so their content can still be read after the first set has
    // replaced one of them in the list.
    InventoryCell t = target->itemData, s = source->itemData;
    if (inFolder) {
        InventoryItem* folder = activeFolder.get();
        if (!folder || !folder->itemData) return;
        std::vector<engine::Ref<VorlikItem>> items = folder->itemData->folderItems;
        auto at = [&](const VorlikItem* x) {
            return std::find_if(items.begin(), items.end(), [x](const engine::Ref<VorlikItem>& r) { return r.get() == x; });
        };
        auto a = at(t->item.get()), b = at(s->item.get());
        // Swaps only when both items are found in the folder. If one has gone from it, the order
        // stays as it was.
        if (a != items.end() && b != items.end()) std::iter_swap(a, b);
        folder->itemData->folderItems = std::move(items);
    } else {
        source->transform().setLocalPosition({0.0f, 0.0f, 0.0f});
        ZELUtil::setActive(mainPanel.get(), true);
        const bool tFolder = t->type == InventoryItemType::Folder, sFolder = s->type == InventoryItemType::Folder;
        const std::string tKey = target->itemKey, sKey = source->itemKey;
        if (!tFolder && !sFolder) {
            orderList.set(tKey, std::make_shared<InventoryItemData>(s->item.get()));
            orderList.set(sKey, std::make_shared<InventoryItemData>(t->item.get()));
        } else if (tFolder && sFolder) {
            orderList.set(tKey, std::make_shared<InventoryItemData>(s->folderItems, s->folderName));
            orderList.set(sKey, std::make_shared<InventoryItemData>(t->folderItems, t->folderName));
        } else if (!tFolder && sFolder) {
            orderList.set(tKey, std::make_shared<InventoryItemData>(s->folderItems, s->folderName));
            orderList.set(sKey, std::make_shared<InventoryItemData>(t->item.get()));
        }
        // An item dropped on a folder changes nothing.
    }
    refresh();
}

// Joins two cells into one new folder that takes the target's place. Dropping item c on a folder
// with a and b gives a folder with a, b and c; dropping the folder on c gives c, a, b.
void InventoryUI_New::OnClickStack() {
    if (!isInputable()) return;
    InventoryItem* target = viewIn(draggedOnSlot);
    InventoryItem* source = viewIn(initialSlot);
    initialSlot.reset();
    draggedOnSlot.reset();
    if (!target || !source || target == source || !target->itemData || !source->itemData) return;
    // A folder brings its items, so stacking never leaves them outside every folder.
    std::vector<engine::Ref<VorlikItem>> items;
    // The target comes first, so its items keep the front places. An item cell whose item is gone
    // adds nothing.
    for (const InventoryCell& c : {target->itemData, source->itemData}) {
        if (c->type == InventoryItemType::Folder) items.insert(items.end(), c->folderItems.begin(), c->folderItems.end());
        else if (c->item) items.push_back(c->item);
    }
    const std::string tKey = target->itemKey, sKey = source->itemKey;
    // Both old cells are removed before the new one is set, as the folder now holds what they
    // held. The items were collected above, so nothing is read from the list afterwards.
    orderList.erase(tKey);
    orderList.erase(sKey);
    orderList.set(tKey, std::make_shared<InventoryItemData>(std::move(items), "New Folder"));
    refresh();
}

// The counterpart of removeFromFolder for a single cell instead of the selection, with the same
// order: remove, dissolve if one item is left, then rebuild. The drag slots are cleared last, as
// the drag is over.
void InventoryUI_New::removeFromOpenFolder(InventoryItem& cellView) {
    InventoryItem* folder = activeFolder.get();
    if (folder && folder->itemData && cellView.itemData && cellView.itemData->item)
        removeFrom(folder->itemData->folderItems, cellView.itemData->item.get());
    dissolveOpenFolderIfSingle();
    refresh();
    initialSlot.reset();
    draggedOnSlot.reset();
}

// Carries out an order change with the tapped cell as target. Unlike swap and stack it edits the
// saved document, not orderList, and then brings the shown lists in line with it. Nothing happens
// without selected cells, or with an overridden list, whose order is not stored.
void InventoryUI_New::changeOrderHere(InventoryItem& target) {
    if (selectionModeItems.empty() || overrideInventoryList) return;
    std::sort(selectionModeItems.begin(), selectionModeItems.end());
    ZELUtil* util = ZELUtil::getInstance();
    const int targetIndex = SelectedItem::keyToIndex(target.itemKey);
    // Compares the target with the first selected cell after sorting. A match means the cell would
    // move to itself, so the player gets a message and the selection ends.
    if (SelectedItem::keyToIndex(selectionModeItems.front().key) == targetIndex) {
        if (util) util->showNewMessage("OrderChangeWithSameItem", true);
        exitSelectionMode();
        return;
    }
    std::string* doc = orderDocument();
    if (!doc) return;
    // The change works on the stored text, so a player who has no saved order yet first gets the
    // current one written. doc points at that same text and sees it.
    if (doc->empty()) storeOrderJson();
    std::vector<int> selected;
    for (const SelectedItem& s : selectionModeItems) selected.push_back(SelectedItem::keyToIndex(s.key));
    InventoryItem* folder = inFolder ? activeFolder.get() : nullptr;
    std::optional<int> folderIndex;
    // Inside a folder the selected and target numbers are places in that folder, so the folder's
    // own place in the main list is passed along.
    if (folder) folderIndex = SelectedItem::keyToIndex(folder->itemKey);
    ItemRefs folderItems;
    if (inventory_order::changeOrder(*doc, selected, targetIndex, folderIndex, getItems(), &folderItems) !=
        inventory_order::OrderChange::Done) {
        // A refused change tells the player and ends the selection without touching the lists.
        if (util) util->showNewMessage("invalidOrderChange", true);
        exitSelectionMode();
        return;
    }
    if (folder && folder->itemData) {
        // The folder's cell takes the new item order, so that the store in the refresh below
        // writes this order and not the former one.
        folder->itemData->folderItems = std::move(folderItems);
        showFolder();
    } else {
        // Reads the changed document back into orderList. This must happen before the refresh
        // below, which stores orderList first and would otherwise overwrite the new order with the
        // old one.
        reloadMainList();
    }
    exitSelectionMode();
    refresh();
}

// ---- details and actions

void InventoryUI_New::selectItem(VorlikItem& item) {
    if (!isInputable()) return;
    // Without an opener's hook a tap shows the details. With one, the item goes to the hook and
    // neither selectedItem nor the details panel changes.
    if (!onOverridedSelectItem) {
        selectedItem = &item;
        showItemDetails();
        return;
    }
    const bool furniture = item.className() == "FurnitureItem";   // exactly that class, not a subclass
    onOverridedSelectItem(item);
    if (furniture) Close();
}

// Swaps the current grid panel for the details of selectedItem and fills them in. inFolder is left
// alone, which is how returnToList knows which panel to bring back.
void InventoryUI_New::showItemDetails() {
    VorlikItem* item = selectedItem.get();
    if (!item) return;
    ZELUtil::setActive(inFolder ? folderPanel.get() : mainPanel.get(), false);
    ZELUtil::setActive(descriptionPanel.get(), true);
    engine::GameObject* iconRoot = descriptionPanelItemIcon.get();
    if (iconRoot) {
        // Earlier details' placeholders go whole, their previews with them.
        for (engine::Transform* old : iconRoot->transform().children()) engine().destroy(&old->gameObject());
        const std::pair<const char*, float> placeholders[] = {
            {"ObjectPlaceHolder2", 0.0f}, {"ObjectPlaceHolder3", -40.0f}, {"ObjectPlaceHolder", -80.0f}};
        engine::Transform* target = nullptr;
        // All three placeholders are created, each at its own height, but the preview goes to the
        // one named by the item. An item that names none of them gets its texts without a preview.
        for (const auto& [name, y] : placeholders) {
            engine::GameObject& holder = engine().createObject(name, &iconRoot->transform());
            holder.transform().setLocalScale({125.0f, 125.0f, 125.0f});
            holder.transform().setLocalPosition({0.0f, y, 0.0f});
            holder.addComponent<StorePlaceholder>();
            if (!target && item->getPlaceholderName() == name) target = &holder.transform();
        }
        if (target) StorePlaceholder::createItemPreview(*item, *target, UI_ITEM_LAYER);
    }
    if (engine::GameObject* panel = descriptionPanel.get()) {
        if (auto* t = partNamed<ZELText>(*panel, "ItemName")) t->setText(item->getDisplayName());
        if (auto* t = partNamed<ZELText>(*panel, "ItemDescription")) t->setText(item->getInfoText());
        if (auto* t = partNamed<ZELText>(*panel, "InventoryUIUseButton/Text")) t->setText(item->getUseLabel());
    }
    ZELUtil::setActive(upgradeButton.get(), item->canUpgrade());
    if (upgradeButton)
        if (auto* t = partNamed<ZELText>(*upgradeButton, "Text")) t->setText("Upgrade");
    ZELUtil::setActive(fixButton.get(), item->canRepair());
    if (fixButton)
        if (auto* t = partNamed<ZELText>(*fixButton, "Text")) t->setText("Fix");
    PlatformServices::logEvent("INV_ViewItem");
    PlatformServices::trackOnServer("INV_ViewItem: " + item->gameObject().name());
}

// The grid is rebuilt as it comes back, so changes made while the details were open are shown.
void InventoryUI_New::HideDescriptionPanel() {
    if (isInputable()) returnToList();
}

void InventoryUI_New::OnClickUse() {
    if (!isInputable()) return;
    PlatformServices::logEvent("INV_Use");
    if (VorlikItem* item = selectedItem.get()) useItem(*item);
}

void InventoryUI_New::folderStepAfterUseOrDrop() {
    // A folder left with one item becomes that item's cell; the rebuild then shows the main grid.
    InventoryItem* folder = activeFolder.get();
    // Here the list has already lost the used or dropped item, so a folder of two arrives with one
    // entry and is closed. With any other number of entries it stays as it is. The contains test
    // keeps from adding a cell to a list that no longer has the folder.
    if (!folder || !folder->itemData || folder->itemData->folderItems.size() != 1) return;
    if (VorlikItem* only = folder->itemData->folderItems.front().get(); only && orderList.contains(folder->itemKey))
        orderList.set(folder->itemKey, std::make_shared<InventoryItemData>(only));
    activeFolder.reset();
    forcePanel(ViewMode::Root);
}

// Uses the item and, if it is gone afterwards, takes it out of the open folder. The order matters:
// the folder's list is corrected first, then a folder of one is closed, and the last refresh
// stores and shows the result.
void InventoryUI_New::useItem(VorlikItem& item) {
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    // The use may consume the item, so it is held by a Ref that can be tested afterwards instead
    // of through the parameter.
    const engine::Ref<VorlikItem> used(&item);
    // A refused use leaves the details open and the lists untouched.
    if (!item.onInventoryUse(*p)) return;
    returnToList();
    if (inFolder) {
        if (InventoryItem* folder = activeFolder.get(); folder && folder->itemData) {
            // An item counts as gone when it no longer exists or the player no longer has it. One
            // that was merely equipped or switched stays in its folder.
            const bool gone = !used || !contains(p->itemList, used.get());
            if (gone) removeFrom(folder->itemData->folderItems, used.get());
        }
        folderStepAfterUseOrDrop();
    }
    refresh();
}

// The repair is logged only when it succeeded. An item that cannot be repaired leaves the details
// panel as it is.
void InventoryUI_New::OnClickFix() {
    if (!isInputable()) return;
    VorlikItem* item = selectedItem.get();
    if (!item || !item->repair()) return;
    PlatformServices::logEvent("INV_Fix");
    returnToList();
    if (inFolder) showFolder();
    else refresh();
}

void InventoryUI_New::OnClickUpgrade() {
    if (!isInputable()) return;
    PlatformServices::logEvent("INV_Upgrade");
    VorlikItem* item = selectedItem.get();
    if (!item || !item->upgrade()) return;
    if (InventoryItem* folder = inFolder ? activeFolder.get() : nullptr;
        folder && folder->itemData && folder->itemData->folderItems.size() == 1) {
        if (VorlikItem* only = folder->itemData->folderItems.front().get())
            orderList.set(folder->itemKey, std::make_shared<InventoryItemData>(only));
        activeFolder.reset();
        forcePanel(ViewMode::Root);
    }
    refresh();
}

// Only asks; an item that may not be detached never gets as far as the question. The drop itself
// follows in dropConfirmed.
void InventoryUI_New::OnClickDrop() {
    if (!isInputable()) return;
    VorlikItem* item = selectedItem.get();
    if (!item || !item->canBeDetached) return;
    askToDrop(*this);
}

// Runs after the question, so the selection is read again and may be empty. The item is dropped
// first, then removed from the open folder, and the grid is rebuilt from what is left.
void InventoryUI_New::dropConfirmed() {
    VorlikItem* item = selectedItem.get();
    if (!item) return;
    PlatformServices::logEvent("INV_Drop");
    item->drop(true, false);
    returnToList();
    if (inFolder) {
        if (InventoryItem* folder = activeFolder.get(); folder && folder->itemData)
            removeFrom(folder->itemData->folderItems, item);
        // May close the folder and set inFolder to false, which is why inFolder is tested a second
        // time to choose the rebuild.
        folderStepAfterUseOrDrop();
        if (inFolder) showFolder();
        else refresh();
    } else {
        refresh();
    }
    selectedItem.reset();
    // Last, because item is a raw pointer that drop and the folder's removal above still need.
    engine().destroy(&item->gameObject());
}

void InventoryUI_New::OnClickEarn() {
    PlatformServices::logEvent("Inv_Earn_Click");
    if (isInputable()) ZELUtil::showVipShop();
}

// The order is stored before closeAndSave, since that publishes and saves the player, whose data
// includes the order document.
void InventoryUI_New::Close() {
    if (!isInputable()) return;
    storeOrderJson();
    // Copied while the screen still exists and run later, so the trigger no longer depends on this
    // object when it is called.
    std::function<void()> trigger = tutorialInventoryTrigger;
    closeAndSave(true);
    if (trigger)
        if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(trigger));
}

// Publishes and saves only in network mode and with a player present; the screen closes in every
// case. Without an active scene the player is saved without a scene name.
void InventoryUI_New::closeAndSave(bool save) {
    PlayerAttackComponent* p = player.get();
    if (save && NetworkCore::isNetworkMode && p) {
        if (NetworkCore* hub = p->getNetworkCore()) hub->publishPlayerState(*p);
        const engine::Scene* scene = engine().scenes().activeScene();
        p->save(scene ? std::optional<std::string>(scene->name()) : std::nullopt, nullptr);
    }
    closeAndReOpenPreviousUI();
}

// Maps button messages to methods by exact name, so renaming a message in the layout without
// changing it here makes the button do nothing. False tells the sender that the message was not
// handled.
bool InventoryUI_New::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "OnClickUse") OnClickUse();
    else if (message == "OnClickFix") OnClickFix();
    else if (message == "OnClickUpgrade") OnClickUpgrade();
    else if (message == "OnClickDrop") OnClickDrop();
    else if (message == "OnClickEarn") OnClickEarn();
    else if (message == "OnClickOptions") OnClickOptions();
    else if (message == "OnClickListView") OnClickListView();
    else if (message == "HideFolder") HideFolder();
    else if (message == "Close") Close();
    else if (message == "HideDescriptionPanel") HideDescriptionPanel();
    else if (message == "OnClickFolderRenameBTN") OnClickFolderRenameBTN();
    else if (message == "OnFolderRename") OnFolderRename();
    else return false;
    return true;
}

} // namespace game
