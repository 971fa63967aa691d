/*
 * Declares an inventory grid whose data runs downward: the screen holds the order lists, a pooled
 * slot is shown with a key, a cell and a position, and the slot's cell view takes that same key
 * and cell. Taps travel the other way, since a view holds no pointer to its screen and has the
 * static getScreen() to reach it. The main grid and the open folder keep parallel lists, pools and
 * scroll rows, and inFolder decides which set the inline accessors return. Because slots are
 * recycled, a view stands for a cell only until it is next filled, so the order lists, not the
 * views, are the model.
 */
#pragma once

#include "inventory/InventoryOrder.h"
#include "items/SelectedItem.h"
#include "ui/AbstractUI.h"
#include "ui/ZELText.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <glm/vec3.hpp>
#include <ui/Canvas.h>
#include <ui/Controls.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Declared by name only, which is enough for the Ref members below; a source file that calls into
// these types needs their own headers.
class GenericOptionListUI;
// Needed ahead of its definition because InventoryItem::getScreen() returns a pointer to it.
class InventoryUI_New;
class PlayerAttackComponent;

// The view of one grid cell: an item with its preview and labels, or a folder with its name. Its parts are
// found by name under its object when it wakes.
class InventoryItem : public ZELObject {
public:
    // A cell is either an item or a folder, so a recycled view that changes from one to the other
    // has to switch both looks; leaving the old one on would draw the two over each other.
    engine::Ref<engine::GameObject> itemLook;
    engine::Ref<engine::GameObject> folderLook;
    engine::Ref<engine::GameObject> icon;         // its children are the placeholders named by items
    engine::Ref<ZELText> titleLable;
    engine::Ref<ZELText> statusLable;
    engine::Ref<ZELText> priceLable;
    engine::Ref<ZELText> countLable;
    engine::Ref<engine::GameObject> checkBox;
    engine::Ref<engine::GameObject> itemCheckbox;  // the tick mark
    engine::Ref<ZELText> folderNameText;
    bool isTicked = false;
    // The key and the cell arrive together through setData(). Changing one without the other would
    // make an action look up a different cell from the one on screen.
    std::string itemKey;
    InventoryCell itemData;
    int previewsMade = 0;   // counts preview builds (the recycling keeps it low)
    engine::Ref<engine::GameObject> preview;
    // Tells which item the current preview belongs to. The two have to change together, or a
    // recycled view would show one item's look beside another item's labels.
    engine::Ref<VorlikItem> previewOf;

    void setData(const std::string& key, InventoryCell cell);
    void setTicked(bool value);
    void showCheckbox(bool show);
    void OnClickItem();
    void OnItemToggle();
    static InventoryUI_New* getScreen();

    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<InventoryItem>&) {}
};

// A pooled grid slot; its child "Holder" carries the cell view.
class InventoryItemSlot : public ZELObject {
public:
    // Row and column make up the slot's key, so giving a recycled slot a new place in the grid
    // also changes what key() returns.
    int rowID = 0;
    int columnID = 0;
    engine::Ref<engine::GameObject> holder;
    engine::Ref<InventoryItem> attachedInventoryItem;

    void show(const std::string& key, InventoryCell cell, glm::vec3 position);
    // Built afresh on each call from the current indices, row first: row 2, column 3 gives "2:3".
    // The colon keeps row 1, column 12 ("1:12") apart from row 11, column 2 ("11:2").
    std::string key() const { return std::to_string(rowID) + ":" + std::to_string(columnID); }

    void awake() override;
    static void describe(engine::Schema<InventoryItemSlot>&) {}
};

// The inventory screen: the local player's items on a scrolling five-wide grid of recycled slots, their
// details and the actions on them. Other features open it, replace what it lists and take over the tap on an
// item to let the player pick one.
class InventoryUI_New : public AbstractUI {
public:
    // The values combine two choices: 2 stands for an open folder and 1 for selection mode, so a
    // folder in selection mode is 2 + 1 = 3. Keep the numbers if the names are ever reordered.
    enum class ViewMode : std::int32_t { Root = 0, RootWithSelectionMode = 1, Folder = 2, FolderWithSelectionMode = 3 };
    using InventoryListOverride = std::function<std::vector<engine::Ref<VorlikItem>>()>;
    using SelectItemOverride = std::function<void(VorlikItem& item)>;
    using OptionButtonOverride = std::function<void()>;

    static constexpr const char* UI_ITEM_LAYER = "uiItem";

    // ---- class-wide
    static inline engine::Ref<InventoryUI_New> instance;
    // Like the other class-wide members, this is one value shared by all screens and not reset
    // when a new screen object is constructed.
    static inline engine::Ref<ui::Canvas> canvas;
    static inline engine::Ref<engine::GameObject> screenTransform;
    static inline float dragFactor = 1.0f;
    static inline engine::Ref<InventoryItem> activeFolder;

    // ---- hooks other features set
    InventoryListOverride overrideInventoryList;
    // The hooks start out empty, and calling an empty std::function throws std::bad_function_call,
    // so each needs a test before its call.
    SelectItemOverride onOverridedSelectItem;
    OptionButtonOverride OnOptionButtonOverride;
    std::function<void()> tutorialInventoryTrigger;
    // Independent of the hooks above: assigning or clearing one of them does not change this flag.
    bool inOverrideMode = false;

    // ---- template values
    int itemHorizontalSpacing = 20;
    int itemVerticalSpacing = 16;
    engine::Ref<engine::GameObject> mainItemsParent;
    engine::Ref<engine::GameObject> folderItemsParent;
    engine::Ref<engine::GameObject> mainPanel;
    engine::Ref<engine::GameObject> folderPanel;
    engine::Ref<engine::GameObject> descriptionPanel;
    engine::Ref<engine::GameObject> descriptionPanelItemIcon;
    engine::Ref<engine::GameObject> fixButton;
    engine::Ref<engine::GameObject> upgradeButton;
    engine::Ref<ZELText> folderTitleText;
    engine::Ref<engine::GameObject> mainOptionButton;
    engine::Ref<engine::GameObject> raycastMask;
    engine::Ref<engine::GameObject> folderRenamePopup;
    engine::Ref<ui::InputField> folderRenameIF;
    engine::Ref<ui::RectTransform> slotTemplate;
    engine::Ref<ui::ScrollRect> mainScrollRect;
    engine::Ref<ui::ScrollRect> folderScrollRect;
    // The two slot vectors are the only members of this group that describe() does not register,
    // so they are filled by code and not through the schema.
    std::vector<engine::Ref<InventoryItemSlot>> inventorySlots;
    std::vector<engine::Ref<InventoryItemSlot>> inventorySlots_Folder;

    // ---- defaults
    float itemDragFactor = 0.8f;
    float referenceResolutionWidth = 1920;
    float itemBorderOffset = 12.5f;
    float itemTapThreshold = 20;
    // At five cells per row, 20 slots cover four rows; a taller visible area would need more slots
    // to leave no gaps.
    int recyclableSlotCount = 20;
    int scrollOffset = 100;
    int folderScrollOffset = 100;

    // ---- model
    InventoryOrderList orderList;
    // The open folder has a list of its own, so code that edits cells must pick the right one;
    // currentOrderList() does so from inFolder.
    InventoryOrderList orderList_Folder;
    int folderCount = 0;
    std::vector<SelectedItem> selectionModeItems;

    // ---- slot pools
    std::vector<engine::Ref<InventoryItemSlot>> availableSlots, usedSlots;
    std::vector<engine::Ref<InventoryItemSlot>> availableSlots_Folder, usedSlots_Folder;
    int topVisibleRowID = 0;
    int topVisibleRowID_Folder = 0;
    int rowCount = 0;
    int rowCount_Folder = 0;
    int contentHeight = 0;
    int itemWidth = 0;
    int itemHeight = 0;
    bool isScrolling = false;
    glm::vec3 parentPosition{0.0f};
    glm::vec3 lastParentPosition{0.0f};

    // ---- state
    bool inFolder = false;
    ViewMode viewMode = ViewMode::Root;
    bool isSelectionMode = false;
    bool selectAllItemsOfSameKind = false;
    bool selectAllItemsOfSameClass = false;
    bool changeOrderOfItems = false;
    bool itemsSelectedForOrderChange = false;
    bool movingIntoFolder = false;
    engine::Ref<InventoryItem> folderInSelectionMode;
    // The merge, swap and stack handlers below take no arguments, so the cells of a drag have to
    // be recorded in members like these before they run.
    engine::Ref<InventoryItemSlot> initialSlot;
    engine::Ref<InventoryItemSlot> draggedOnSlot;
    engine::Ref<GenericOptionListUI> optionList;   // the open options menu
    engine::Ref<PlayerAttackComponent> player;
    engine::Ref<VorlikItem> selectedItem;

    // ---- the model against the player
    std::vector<engine::Ref<VorlikItem>> getItems();
    VorlikItem* findItemBySn(std::string_view sn);
    void storeOrderJson();
    void buildOrderList();
    std::string* orderDocument();   // the player's stored document; none without a player

    // ---- rebuilds
    void initialLoad();
    void reloadMainList();
    void refresh();
    void returnToList();
    void forcePanel(ViewMode mode);
    void showFolder();

    // ---- slots
    void setContentSize(int cellCount);
    void layoutSlots(bool reset);
    void fillMainSlots(bool force);
    void fillFolderSlots(bool force);
    void onMainScroll();
    void onFolderScroll();
    void setTopVisibleRow(int row);
    void setTopVisibleFolderRow(int row);
    ui::ScrollRect* getCurrentScrollRect() const;
    // Each grid keeps its own row: with the main grid at 3 and the folder at 0, this returns 0
    // while inFolder is set and 3 once it is cleared.
    int getTopVisibleRow() const { return inFolder ? topVisibleRowID_Folder : topVisibleRowID; }
    glm::vec3 cellPosition(int row, int column) const;
    static std::string getOwnedText(const VorlikItem& item);

    // ---- options
    void buildOptions(engine::Transform& buttonParent);
    void hideRaycastMask();
    void setOptionButtonText(const std::string& text);
    void onSelectItemsOption();
    void onSelectSameKindOption();
    void onSelectSameClassOption();
    void onChangeOrderOption();
    void onMoveToFolderOption();
    void onGroupItemsOption();
    void onOrderChangeOption();
    void onCancelSelectionOption();
    void onRenameFolderOption();
    void onRemoveFromFolderOption();
    void onMoveToOtherFolderOption();

    // ---- selection, folders and order
    void enterSelectionMode(bool sameKind, bool sameClass);
    void exitSelectionMode();
    void showSelectionCheckboxes(bool show);
    void toggleCell(InventoryItem& view);
    // Being const, this only reports matches and leaves the screen's own members alone; ticking
    // them is a separate step, for which applyCheck() takes one such pair. The list is a
    // parameter, so the same search serves the main grid and a folder.
    std::vector<SelectedItem> findSameKind(const InventoryOrderList& list, const VorlikItem& item) const;
    std::vector<SelectedItem> findSameClass(const InventoryOrderList& list, const VorlikItem& item) const;
    void applyCheck(bool ticked, const SelectedItem& pair);
    std::vector<engine::Ref<VorlikItem>> getSelectedItems() const;
    void groupSelectedItems();
    void startMovingIntoFolder();
    // The view is a recycled one: refilling the slots can give it another cell, so whatever is
    // needed from its key or data must be read before a rebuild.
    void moveIntoFolder(InventoryItem& folderView);
    void moveBetweenFolders(InventoryItem& folderView);
    void removeFromFolder();
    void OnClickFolderRenameBTN();
    void OnFolderRename();
    void chooseOrderChangeTarget();
    void openFolder(InventoryItem& folderView);
    void changeOrderHere(InventoryItem& target);
    // Returns a reference to the member chosen at the moment of the call. One kept across a change
    // of inFolder still points to the earlier list, so call again after opening or leaving a
    // folder.
    InventoryOrderList& currentOrderList() { return inFolder ? orderList_Folder : orderList; }

    // ---- drags of one cell onto another
    void OnItemMerge();
    void OnClickSwap();
    void OnClickStack();
    void removeFromOpenFolder(InventoryItem& cellView);

    // ---- details and actions
    void selectItem(VorlikItem& item);
    void showItemDetails();
    void HideDescriptionPanel();
    void OnClickUse();
    void useItem(VorlikItem& item);
    void OnClickFix();
    void OnClickUpgrade();
    void OnClickDrop();
    // Takes no item, so what is dropped depends on the screen's state when the confirmation
    // arrives, not when the drop button was pressed.
    void dropConfirmed();
    void OnClickEarn();
    void OnClickOptions();
    // Swaps the grid for the plain item list, which shows the same items and runs the same closing action.
    void OnClickListView();
    void HideFolder();
    void Close();
    void closeAndSave(bool save);

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDestroy() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    // Ties template names to members, with the base screen's fields registered first. The strings
    // are separate from the member names, so renaming a member leaves its template name as it was,
    // while changing a string breaks the match with existing templates.
    static void describe(engine::Schema<InventoryUI_New>& s) {
        describeScreen(s);
        s.field("itemHorizontalSpacing", &InventoryUI_New::itemHorizontalSpacing)
            .field("itemVerticalSpacing", &InventoryUI_New::itemVerticalSpacing)
            .field("mainItemsParent", &InventoryUI_New::mainItemsParent)
            .field("folderItemsParent", &InventoryUI_New::folderItemsParent)
            .field("mainPanel", &InventoryUI_New::mainPanel)
            .field("folderPanel", &InventoryUI_New::folderPanel)
            .field("descriptionPanel", &InventoryUI_New::descriptionPanel)
            .field("descriptionPanelItemIcon", &InventoryUI_New::descriptionPanelItemIcon)
            .field("fixButton", &InventoryUI_New::fixButton)
            .field("upgradeButton", &InventoryUI_New::upgradeButton)
            .field("folderTitleText", &InventoryUI_New::folderTitleText)
            .field("mainOptionButton", &InventoryUI_New::mainOptionButton)
            .field("raycastMask", &InventoryUI_New::raycastMask)
            .field("folderRenamePopup", &InventoryUI_New::folderRenamePopup)
            .field("folderRenameIF", &InventoryUI_New::folderRenameIF)
            .field("slotTemplate", &InventoryUI_New::slotTemplate)
            .field("mainScrollRect", &InventoryUI_New::mainScrollRect)
            .field("folderScrollRect", &InventoryUI_New::folderScrollRect);
    }

private:
    // The list, pools, top row and row count are all parameters so that one routine serves both
    // grids. They must all come from the same grid, or slots would pass from one pool to the
    // other.
    void fillSlots(InventoryOrderList& list, std::vector<engine::Ref<InventoryItemSlot>>& available,
                   std::vector<engine::Ref<InventoryItemSlot>>& used, int top, int rows, bool force);
    // The top row is passed by reference, so a change is written straight to the caller's
    // variable, either topVisibleRowID or topVisibleRowID_Folder. The list and pools have to
    // belong to that same grid.
    void setTopRow(int row, int& top, InventoryOrderList& list, std::vector<engine::Ref<InventoryItemSlot>>& available,
                   std::vector<engine::Ref<InventoryItemSlot>>& used);
    void folderStepAfterUseOrDrop();
    bool dissolveOpenFolderIfSingle();
    void setCheckboxesShown(bool show);
    std::string movingFromFolderKey;   // the source folder's key while its items move to another folder
    // An empty optional means that no listener is held, which leaves 0 usable as a real listener
    // number.
    std::optional<int> mainScrollListener, folderScrollListener;
};

} // namespace game
