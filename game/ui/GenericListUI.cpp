/*
 * Runs a paged list screen whose rows come from a provider callback, getItems. Opening or paging
 * goes through request, which numbers each call; the answer, immediate or late, reaches showItems
 * if its number is still the latest. showItems replaces the rows, updates the paging buttons and
 * settles the panel as a two-column grid or a single column. Rows handed over belong to the list,
 * so those it turns down are destroyed. The provider has to be set before loadFirstPage.
 */
#include "ui/GenericListUI.h"

#include "core/ZELUtil.h"
#include "economy/StorePlaceholder.h"
#include "items/VorlikItem.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/world/Camera.h>
#include <ui/Controls.h>
#include <ui/Layout.h>

namespace game {

namespace {

constexpr float GRID_SPACING = 40;
constexpr float LIST_SPACING = 40;
constexpr float LIST_PADDING = 15;
constexpr ui::Vec2 DEFAULT_CELL{1000, 100};

template <class T>
T* bound(engine::GameObject& root, const char* path) {
    // A path that finds nothing gives null, like a missing component, so a template may leave a
    // widget out: the setters below check their reference first.
    engine::Transform* t = root.transform().find(path);
    return t ? t->gameObject().getComponent<T>() : nullptr;
}

ZELText* boundText(engine::GameObject& root, const char* path) { return bound<ZELText>(root, path); }

void setShown(const engine::Ref<ui::Button>& button, bool on) {
    if (ui::Button* b = button.get()) b->gameObject().setActive(on);
}

// Rows handed over but never put on the panel: they would stay behind as loose objects in the scene.
void discard(const std::vector<GenericListItem*>& rows) {
    // The parent test spares rows that already hang under another object.
    for (GenericListItem* row : rows)
        if (row && !row->gameObject().transform().parent()) row->engine().destroy(&row->gameObject());
}

} // namespace

// ---- ButtonListItem

void ButtonListItem::awake() {
    engine::GameObject& o = gameObject();
    mainLabel = boundText(o, "Background/ButtonListItemLabel");
    // Unlike the main label, these two keep the reference they already hold when the path finds
    // nothing.
    if (ZELText* t = boundText(o, "Background/ButtonListItemLabel2")) secondLabel = t;
    if (ZELText* t = boundText(o, "IconBG/CountLabel")) countLabel = t;
}

// The callback is stored even when the row has no label, so such a row still answers clicks.
void ButtonListItem::setLabel(std::string_view text, Action callback) {
    onClickEvent = std::move(callback);
    if (ZELText* l = mainLabel.get()) l->setText(MessageUI::translate(std::string(text)));
}

void ButtonListItem::setSecondLabel(std::string_view text) {
    if (ZELText* l = secondLabel.get()) l->setText(MessageUI::translate(std::string(text)));
}

void ButtonListItem::setCount(std::string_view text) {
    if (ZELText* l = countLabel.get()) l->setText(MessageUI::translate(std::string(text)));
}

// Returns the preview copy placed in the row, not the item passed in. Without a holder for the
// item's placeholder name the result is null and iconItem keeps its earlier value; a failed copy
// sets iconItem to null.
VorlikItem* ButtonListItem::setIconItem(VorlikItem& item) {
    const std::string path = "IconBG/" + item.getPlaceholderName();
    engine::Transform* holder = transform().find(path);
    if (!holder) {
        engine::Log::warning("list row without " + path);
        return nullptr;
    }
    engine::GameObject* copy = StorePlaceholder::createItemPreview(item, *holder, ICON_LAYER);
    VorlikItem* shown = copy ? copy->getComponent<VorlikItem>() : nullptr;
    iconItem = shown;
    return shown;
}

void ButtonListItem::onClick() {
    if (!acceptsClick()) return;
    if (onClickEvent) onClickEvent();
}

bool ButtonListItem::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "onClick") return false;
    onClick();
    return true;
}

// ---- GenericListUI

void GenericListUI::awake() {
    AbstractUI::awake();
    engine::GameObject& o = gameObject();
    titleLabel = boundText(o, TITLE_PATH);
    moreButton = bound<ui::Button>(o, MORE_PATH);
    lessButton = bound<ui::Button>(o, LESS_PATH);
    actionButton = bound<ui::Button>(o, ACTION_PATH);
    closeButton = bound<ui::Button>(o, CLOSE_PATH);
    scrollbar = o.getComponentInChildren<ui::Scrollbar>(true);
}

void GenericListUI::onEnable() {
    AbstractUI::onEnable();
    if (engine::Camera* cam = itemCamera.get()) {
        cam->setEnabled(false);
        cam->setEnabled(true);
    }
}

// The action callback and disableCloseButton have to be set before this call, because the buttons
// are hidden here and setActionButton does not show a hidden one again.
void GenericListUI::loadFirstPage() {
    if (!actionCallback) setShown(actionButton, false);
    if (disableCloseButton) setShown(closeButton, false);
    pageNumber = 0;
    setShown(lessButton, false);
    ZELUtil::setPlayerControlsEnabled(false);
    // The old rows must go before the request: a provider may answer inside the call, and clearing
    // afterwards would take the new rows too.
    if (engine::GameObject* panel = draggablePanel.get()) engine().destroyChildren(*panel);
    if (ui::Scrollbar* bar = scrollbar.get()) bar->setValue(1);
    request(0);
}

void GenericListUI::request(int page) {
    if (!getItems) {
        engine::Log::warning("list screen without an item provider");
        return;
    }
    // Numbered before the provider runs, as it may answer at once. If Next is pressed twice and
    // the calls get numbers 2 and 3, the answer to 2 finds 3 as the latest and is dropped. A
    // provider that answers one request twice has both answers shown while no newer request
    // exists.
    const std::uint64_t asked = ++lastRequest_;
    getItems(
        [self = engine::Ref<GenericListUI>(this), asked](const std::vector<GenericListItem*>& rows) {
            GenericListUI* list = self.get();
            // A late answer would show a page the screen no longer stands at.
            if (!list || list->destroyed || asked != list->lastRequest_) {
                engine::Log::info("list page answer dropped: not the latest request");
                discard(rows);
                return;
            }
            list->showItems(rows);
        },
        page, this);
}

// The page number moves before the answer is known, and there is no upper limit here: the end of
// the list shows itself as an empty answer, on which showItems steps the number back.
void GenericListUI::onNextClicked() {
    if (!isInputable()) return;
    ++pageNumber;
    request(pageNumber);
}

void GenericListUI::onBackClicked() {
    if (!isInputable() || pageNumber <= 0) return;
    --pageNumber;
    request(pageNumber);
}

void GenericListUI::onActionClicked() {
    if (isInputable() && actionCallback) actionCallback();
}

// The override takes the place of the standard close; the close event follows in either case.
void GenericListUI::onCloseClicked() {
    if (onOverrideCloseClickedEvent) onOverrideCloseClickedEvent();
    else closeAndReOpenPreviousUI();
    if (onCloseClickedEvent) onCloseClickedEvent();
}

void GenericListUI::setTitle(std::string_view text) {
    if (ZELText* t = titleLabel.get()) t->setText(MessageUI::translate(std::string(text)));
}

void GenericListUI::setActionButton(std::string_view label, Callback callback) {
    actionCallback = std::move(callback);
    ui::Button* b = actionButton.get();
    if (ui::Text* t = b ? b->gameObject().getComponentInChildren<ui::Text>(true) : nullptr) t->setText(std::string(label));
}

// Decides which rows call for the grid. Apart from the underscore prefix the match is exact, so a
// row named "ButtonListItem2" does not count and a page of such rows alone does not ask for two
// columns.
bool GenericListUI::isButtonRowName(std::string_view name) {
    return name == "ButtonListItem4" || name == "ButtonListItem3" || name == "ButtonListItem" || name.starts_with("ButtonListItem_");
}

// Null rows are dropped, and a lone header counts as empty. An empty answer leaves the panel's
// present rows in place: one press of Next on page 2 asks for page 3, and an empty answer sets the
// number back to 2, hides the more button and keeps the less button.
void GenericListUI::showItems(const std::vector<GenericListItem*>& given) {
    std::vector<GenericListItem*> rows;
    for (GenericListItem* r : given)
        if (r) rows.push_back(r);
    const bool empty = rows.empty() || (rows.size() == 1 && rows.front()->isHeader);
    engine::GameObject* panel = draggablePanel.get();
    if (empty) {
        setShown(moreButton, false);
        if (pageNumber > 0) --pageNumber;
        // A lone header has no page to head.
        discard(rows);
    } else {
        setShown(moreButton, true);
        // Has to come before the new rows are attached below, or they would be destroyed with the
        // old ones.
        if (panel) engine().destroyChildren(*panel);
        if (ui::Scrollbar* bar = scrollbar.get()) bar->setValue(1);
    }
    setShown(lessButton, pageNumber > 0);
    if (!empty) {
        for (GenericListItem* row : rows) {
            // Nothing here clears the flag again, so once a button row has been shown, later pages
            // keep the grid.
            if (isButtonRowName(row->gameObject().name())) hasButtonRows = true;
            row->transform().setParent(panel ? &panel->transform() : &transform());
        }
    }

    // A panel holding one kind of layout passes through both setups when there are no button rows:
    // it becomes a grid, then a freshly added column, and so ends with the padding and spacing
    // from setColumns rather than the template's.
    setColumns(2);
    setXSpacing(GRID_SPACING);
    setYPadding(GRID_SPACING);
    setChildAlignment(ui::TextAnchor::MiddleCenter);
    setItemScale(1);
    if (!hasButtonRows) {
        setColumns(1);
        setXSpacing(0);
        setYPadding(20);
        setChildAlignment(ui::TextAnchor::MiddleCenter);
        setItemScale(1);
    }
    // Needs the rows attached and the final layout chosen; on a column it does nothing.
    fitGridCells();
    // Comes after the paging buttons were set above, so that it overrides them.
    if (disablePaging) {
        setShown(moreButton, false);
        setShown(lessButton, false);
    }
    if (panel) {
        // Done last, so that the panel becomes active again with its rows and layout components in
        // place.
        panel->setActive(false);
        panel->setActive(true);
    }
}

std::vector<GenericListItem*> GenericListUI::rows() const {
    std::vector<GenericListItem*> out;
    const engine::GameObject* panel = draggablePanel.get();
    if (!panel) return out;
    for (engine::Transform* t : panel->transform().children()) {
        // Rows of a replaced page can still be children while their destruction is pending.
        if (t->gameObject().isDestroying()) continue;
        if (auto* row = t->gameObject().getComponent<GenericListItem>()) out.push_back(row);
    }
    return out;
}

// ---- layout

void GenericListUI::setColumns(int count) {
    engine::GameObject* panel = draggablePanel.get();
    if (!panel) return;
    auto* grid = panel->getComponent<ui::GridLayoutGroup>();
    auto* list = panel->getComponent<ui::VerticalLayoutGroup>();
    if (count != 1) {
        if (list && !grid) {
            engine().destroy(list);   // gone for every lookup from now on
            grid = &panel->addComponent<ui::GridLayoutGroup>();
            grid->constraint = ui::GridConstraint::FixedColumnCount;
        }
        if (grid) {
            grid->constraintCount = count;
            grid->spacing = {GRID_SPACING, GRID_SPACING};
        }
        return;
    }
    if (grid && !list) {
        engine().destroy(grid);
        auto& added = panel->addComponent<ui::VerticalLayoutGroup>();
        added.childForceExpandWidth = false;
        added.childControlWidth = false;
        added.childControlHeight = false;
        added.padding = {LIST_PADDING, LIST_PADDING, LIST_PADDING, LIST_PADDING};
        added.spacing = LIST_SPACING;
    }
}

// The flag is set even if no grid is found, and calls made while it is set do nothing.
void GenericListUI::setXSpacing(float x) {
    if (xSpacingSet) return;
    xSpacingSet = true;
    if (auto* grid = gameObject().getComponentInChildren<ui::GridLayoutGroup>(true)) grid->spacing.x = x;
}

// Grid or column is looked up when the delayed step runs, not at the call, since showItems may
// swap the layout in between. Each kind has its own flag, and a step that finds it set leaves the
// spacing alone.
void GenericListUI::setYPadding(float y) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->invokeLater(
        [self = engine::Ref<GenericListUI>(this), y] {
            GenericListUI* list = self.get();
            if (!list) return;
            if (auto* grid = list->gameObject().getComponentInChildren<ui::GridLayoutGroup>(true)) {
                if (list->gridYSpacingSet) return;
                grid->spacing.y = y;
                list->gridYSpacingSet = true;
            } else if (!list->listYSpacingSet) {
                if (auto* column = list->gameObject().getComponentInChildren<ui::VerticalLayoutGroup>(true))
                    column->spacing = y;
                list->listYSpacingSet = true;
            }
        },
        Y_PADDING_DELAY);
}

// Acts on the layout component present now, so it has to follow setColumns: a component added
// there does not carry over the alignment of the one it replaced.
void GenericListUI::setChildAlignment(ui::TextAnchor alignment) {
    engine::GameObject* panel = draggablePanel.get();
    if (!panel) return;
    if (auto* grid = panel->getComponent<ui::GridLayoutGroup>()) grid->childAlignment = alignment;
    else if (auto* list = panel->getComponent<ui::VerticalLayoutGroup>()) list->childAlignment = alignment;
}

void GenericListUI::setItemScale(float scale) {
    engine::GameObject* panel = draggablePanel.get();
    if (!panel) return;
    for (engine::Transform* child : panel->transform().children()) child->setLocalScale({scale, scale, scale});
}

// A grid has one cell size for all its rows, taken from the first button row not being destroyed.
// If that row says 500 by 120 and the next 1000 by 100, each cell is 500 by 120; with no button
// row it is 1000 by 100.
void GenericListUI::fitGridCells() {
    engine::GameObject* panel = draggablePanel.get();
    auto* grid = panel ? panel->getComponent<ui::GridLayoutGroup>() : nullptr;
    if (!grid) return;
    ui::Vec2 cell = DEFAULT_CELL;
    for (ButtonListItem* row : panel->getComponentsInChildren<ButtonListItem>()) {
        if (row->gameObject().isDestroying()) continue;
        cell = row->cellSize;
        break;
    }
    grid->cellSize = cell;
}

// True means the message name was known, not that the click had an effect: Back on page 0 is
// ignored and still returns true.
bool GenericListUI::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "onNextClicked") onNextClicked();
    else if (message == "onBackClicked") onBackClicked();
    else if (message == "onActionClicked") onActionClicked();
    else if (message == "onCloseClicked") onCloseClicked();
    else return false;
    return true;
}

} // namespace game
