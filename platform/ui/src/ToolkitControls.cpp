/*
 * Implements the interactive controls and the layout helpers of the widget family. Pointer,
 * selection and text events arrive in the on... handlers, which check the enabled state where it
 * matters and pass changes to a setter. The value setters return early when nothing changes, then
 * store the value, update what is shown and invoke their callback, so listeners see finished
 * state. Descriptions bind the stored members directly, bypassing those setters, and awake then
 * brings labels and check marks in line. Grids and tables place their children on start and again
 * when repositionNow is set.
 */
#include "ui/ToolkitControls.h"

#include "EnumJson.h"
#include "ui/EventSystem.h"
#include "ui/TextMetrics.h"

#include <engine/Engine.h>

#include <algorithm>
#include <cmath>

namespace ui {

// ---- UIButton

void UIButton::onClick(const PointerEvent&) {
    // Both the button's own flag and the component's enabled state must allow the click.
    if (!isEnabled || !enabled()) return;
    onClick_.invoke();
}

// Hover and press are recorded even while the button is disabled, so the state is current when it
// is enabled again.
void UIButton::onHover(const PointerEvent&, bool entered) { hovered_ = entered; }
void UIButton::onPress(const PointerEvent&, bool down) { pressed_ = down; }

UILabel* UIButton::label() const {
    // A direct child named "Label" comes first; without one, or when it has no UILabel, the search
    // covers the children in general.
    if (auto* t = gameObject().transform().find("Label"))
        if (auto* l = t->gameObject().getComponent<UILabel>()) return l;
    return gameObject().getComponentInChildren<UILabel>();
}

void UIButton::describe(engine::Schema<UIButton>& s) {
    s.field("isEnabled", &UIButton::isEnabled).field("onClick", &UIButton::onClick_);
}

// ---- UIButtonMessage

void UIButtonMessage::send() {
    if (functionName.empty()) return;
    // Without a target the message goes to the button's own object.
    engine::GameObject* to = target ? target.get() : &gameObject();
    // The argument is a reference to the sending object, not to the target. A receiver has to
    // std::any_cast to exactly engine::Ref<engine::GameObject>, as other types do not match.
    if (includeChildren) to->broadcastMessage(functionName, std::any(engine::Ref<engine::GameObject>(gameObject())));
    else to->sendMessage(functionName, std::any(engine::Ref<engine::GameObject>(gameObject())));
}

void UIButtonMessage::onClick(const PointerEvent&) {
    if (enabled() && trigger == MessageTrigger::OnClick) send();
}

void UIButtonMessage::onPress(const PointerEvent&, bool down) {
    if (!enabled()) return;
    // Press and release arrive through the same handler, so the direction has to agree with the
    // configured trigger.
    if ((down && trigger == MessageTrigger::OnPress) || (!down && trigger == MessageTrigger::OnRelease)) send();
}

void UIButtonMessage::onHover(const PointerEvent&, bool entered) {
    if (!enabled()) return;
    if ((entered && trigger == MessageTrigger::OnMouseOver) || (!entered && trigger == MessageTrigger::OnMouseOut)) send();
}

void UIButtonMessage::describe(engine::Schema<UIButtonMessage>& s) {
    s.field("target", &UIButtonMessage::target).field("functionName", &UIButtonMessage::functionName)
        .field("trigger", &UIButtonMessage::trigger).field("includeChildren", &UIButtonMessage::includeChildren);
}

// ---- UIInput

void UIInput::awake() {
    // A label that was assigned beforehand is kept.
    if (!label) label = engine::Ref<UILabel>(gameObject().getComponentInChildren<UILabel>(true));
    refreshLabel();
}

void UIInput::setValue(std::string value) {
    // Cut to the limit before the comparison: with limit 3 and value "abc", typing "d" yields
    // "abc" again, so neither the label nor the listeners are disturbed.
    value = text::limitCharacters(std::move(value), characterLimit);
    if (value == value_) return;
    value_ = std::move(value);
    refreshLabel();
    onChange_.invoke(value_);
}

void UIInput::refreshLabel() {
    UILabel* l = label.get();
    if (!l) return;
    // The default text appears while the field is empty and not selected, and it is shown unmasked
    // even in a password field.
    if (value_.empty() && !selected_) l->setText(defaultText);
    else if (isPassword) l->setText(text::masked(value_));
    else l->setText(value_);
}

void UIInput::onClick(const PointerEvent&) {}

void UIInput::onSelect(bool selected) {
    // A field that is not interactable does not count as selected, so it goes on showing its
    // default text.
    selected_ = selected && interactable;
    refreshLabel();
}

void UIInput::onTextInput(std::string_view typed) {
    if (!interactable || !enabled()) return;
    // Typed text goes to the end of the value; there is no caret position.
    setValue(value_ + std::string(typed));
}

void UIInput::onClearText() {
    // Goes through setValue, so listeners hear about the clearing if there was text.
    if (interactable && enabled()) setValue("");
}

void UIInput::onSubmit() {
    if (!interactable || !enabled()) return;
    // Submitting reports the value and leaves it in the field.
    onSubmit_.invoke(value_);
}

void UIInput::describe(engine::Schema<UIInput>& s) {
    s.field("characterLimit", &UIInput::characterLimit).field("isPassword", &UIInput::isPassword)
        .field("interactable", &UIInput::interactable).field("defaultText", &UIInput::defaultText)
        .field("label", &UIInput::label).field("value", &UIInput::value_);
}

// ---- UIToggle

void UIToggle::awake() {
    // A value loaded into value_ has not passed through setValue, so the check mark is set here,
    // without invoking onChange.
    if (auto* w = checkMark.get()) w->setEnabled(value_);
}

void UIToggle::setValue(bool on) {
    // Besides avoiding repeated events, this return lets a listener set the same value again
    // without looping.
    if (on == value_) return;
    value_ = on;
    if (auto* w = checkMark.get()) w->setEnabled(on);
    // Group 0 means no group. Switching off does not touch the others, so a group can end up with
    // none on when set from code.
    if (on && group != 0) {
        // The others of the group go off.
        engine::Transform* parent = gameObject().transform().parent();
        // The search covers the whole tree below the parent, so toggles nested deeper with the
        // same group number are switched off as well. A toggle without a parent has no group
        // partners.
        if (parent)
            for (auto* sibling : parent->gameObject().getComponentsInChildren<UIToggle>(true))
                if (sibling != this && sibling->group == group) sibling->setValue(false);
    }
    // Called after the others have gone off. If A is on and B is tapped, A reports false first and
    // B then reports true.
    onChange_.invoke(on);
}

void UIToggle::onClick(const PointerEvent&) {
    if (!interactable || !enabled()) return;
    // A radio button that is on stays on when tapped.
    if (group != 0 && value_) return;
    setValue(!value_);
}

void UIToggle::describe(engine::Schema<UIToggle>& s) {
    s.field("checkMark", &UIToggle::checkMark).field("interactable", &UIToggle::interactable)
        .field("group", &UIToggle::group).field("value", &UIToggle::value_).field("onChange", &UIToggle::onChange_);
}

// ---- UIPopupList

void UIPopupList::awake() {
    if (auto* l = textLabel.get()) l->setText(value_);
}

int UIPopupList::selectedIndex() const {
    // The index is derived from the value: -1 when the value is not among the items, and the first
    // match when items repeat.
    auto it = std::find(items.begin(), items.end(), value_);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void UIPopupList::setValue(std::string value) {
    // The value is not checked against the items, so code may show a text that is not in the list.
    if (value == value_) return;
    value_ = std::move(value);
    if (auto* l = textLabel.get()) l->setText(value_);
    onChange_.invoke(value_);
}

void UIPopupList::select(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    // The list closes before the value changes, so listeners see a closed popup. setValue receives
    // its own copy of the string, so a listener may clear the items.
    setOpen(false);
    setValue(items[static_cast<std::size_t>(index)]);
}

void UIPopupList::clear() {
    // Closing first removes the rows, whose indices refer to the old items. The value and its
    // label stay.
    setOpen(false);
    items.clear();
}

void UIPopupList::setOpen(bool open) {
    // Rows are built on the change to open, so items altered while the list is open appear after
    // it is closed and opened again.
    if (open == open_) return;
    open_ = open;
    if (open) buildRows();
    else dropRows();
}

void UIPopupList::onClick(const PointerEvent&) {
    if (!interactable || !enabled()) return;
    setOpen(!open_);
}

// The rows lie in a list object beside the popup (its name and "List"), which takes the popup's place and
// scale, so they are one popup height apart in the popup's own units (its scale is its size); a row's label
// undoes that scale so its text keeps its font size.
void UIPopupList::buildRows() {
    // Removes a previous list, so there is at most one holder per popup.
    dropRows();
    engine::Engine& e = engine();
    int depth = 0;
    std::string sprite;
    // The rows borrow the popup's look: the first sprite name that is not empty, and the greatest
    // depth among its widgets, with 0 as the minimum.
    for (UIWidget* w : gameObject().getComponents<UIWidget>()) {
        depth = std::max(depth, w->depth);
        if (auto* s = dynamic_cast<UISprite*>(w); s && sprite.empty()) sprite = s->spriteName;
    }
    engine::GameObject& holder = e.createObject(gameObject().name() + "List", transform().parent());
    holder.setLayer(gameObject().layer());
    holder.transform().setLocalPosition(transform().localPosition());
    holder.transform().setLocalRotation(transform().localRotation());
    const glm::vec3 size = transform().localScale();
    holder.transform().setLocalScale(size);
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::GameObject& row = e.createObject(items[i], &holder.transform());
        row.setLayer(gameObject().layer());
        // The holder carries the popup's scale, so with a scale of (200, 30) the first row lies 30
        // units below the popup and the second 60.
        row.transform().setLocalPosition({0, -static_cast<float>(i + 1), 0});
        auto& back = row.addComponent<UISlicedSprite>();
        back.spriteName = sprite;
        // Lifts the rows above the popup's own widgets; the label goes one step higher still, so
        // it is drawn over its row.
        back.depth = depth + ROW_DEPTH;
        // One unit in the holder's scale, so the collider is as large as the popup.
        row.addComponent<UICollider>().size = {1, 1};
        auto& handler = row.addComponent<UIPopupListRow>();
        handler.list = engine::Ref<UIPopupList>(this);
        // The position in items at build time, the kind of index UIPopupList::select expects.
        handler.index = static_cast<int>(i);
        engine::GameObject& text = e.createObject("Label", &row.transform());
        text.setLayer(gameObject().layer());
        // The inverse cancels the inherited scale: 200 times 1/200 is 1. A zero scale has no
        // inverse, so 1 is used.
        text.transform().setLocalScale({size.x != 0 ? 1 / size.x : 1, size.y != 0 ? 1 / size.y : 1, 1});
        auto& label = text.addComponent<UILabel>();
        label.setText(items[i]);
        label.depth = depth + ROW_DEPTH + 1;
    }
    // Kept so that dropRows can destroy the holder, and the rows with it.
    list_ = engine::Ref<engine::GameObject>(&holder);
}

void UIPopupList::dropRows() {
    if (engine::GameObject* o = list_.get()) engine().destroy(o);
    list_ = {};
}

void UIPopupList::describe(engine::Schema<UIPopupList>& s) {
    s.field("items", &UIPopupList::items).field("textLabel", &UIPopupList::textLabel)
        .field("interactable", &UIPopupList::interactable).field("value", &UIPopupList::value_)
        .field("onChange", &UIPopupList::onChange_);
}

// ---- UIScrollBar

void UIScrollBar::setValue(float v) {
    // Clamped before the comparison, so dragging on past either end raises no further events.
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value_) return;
    value_ = v;
    onChange_.invoke(v);
}

void UIScrollBar::onDrag(const PointerEvent& e) {
    if (!enabled()) return;
    UIWidget* track = background.get();
    if (!track) return;
    auto r = track->screenRect();
    if (!r) return;
    // A vertical bar runs from the top (0) down; a horizontal one from the left.
    bool vertical = r->height >= r->width;
    // The thumb takes up barSize of the track and the rest is its travel. On a 200 pixel track
    // with barSize 0.25 the travel is 150 pixels, so a drag of 15 changes the value by 0.1.
    float length = (vertical ? r->height : r->width) * (1 - barSize);
    // A thumb as long as the track has no travel, and dividing by it must be avoided.
    if (length <= 0) return;
    // Screen y grows upwards, so dragging down has a negative delta and raises the value.
    setValue(value_ + (vertical ? -e.delta.y : e.delta.x) / length);
}

void UIScrollBar::describe(engine::Schema<UIScrollBar>& s) {
    s.field("barSize", &UIScrollBar::barSize).field("background", &UIScrollBar::background)
        .field("value", &UIScrollBar::value_).field("onChange", &UIScrollBar::onChange_);
}

// ---- UIDraggableCamera / UIDragCamera

void UIDraggableCamera::drag(Vec2 pixels) {
    if (!isActiveAndEnabled()) return;
    const UIRoot* root = UIRoot::of(gameObject());
    float ppu = root ? root->pixelsPerUnit() : 1.0f;
    // The camera moves against the pointer so that the content follows it: 20 pixels to the right
    // at 2 pixels per unit and scale 1 moves it 10 units left. A scale of 0 locks that axis.
    Vec2 move = -pixels / ppu * scale;
    auto& t = gameObject().transform();
    glm::vec3 p = t.localPosition() + glm::vec3(move, 0);
    // Keep the camera over the bounds of the content it looks at.
    if (auto* bounds = rootForBounds.get()) {
        Vec2 lo{0}, hi{0};
        bool any = false;
        for (auto* w : bounds->getComponentsInChildren<UIWidget>()) {
            for (auto c : w->rootCorners()) {
                // The first corner replaces the zero start values, so the origin is not counted as
                // content.
                lo = any ? glm::min(lo, c) : c;
                hi = any ? glm::max(hi, c) : c;
                any = true;
            }
        }
        // Without widgets there is no box to hold to, and the move stays unlimited. A locked axis
        // is left where it is, even when it lies outside the box.
        if (any) {
            if (scale.x != 0) p.x = std::clamp(p.x, lo.x, std::max(lo.x, hi.x));
            if (scale.y != 0) p.y = std::clamp(p.y, std::min(lo.y, hi.y), hi.y);
        }
    }
    t.setLocalPosition(p);
}

void UIDraggableCamera::awake() {
    const glm::vec3 p = gameObject().transform().localPosition();
    // The position at awake is the zero point for scrolled(), which UICamera::scrollPixels turns
    // into a pixel offset. Moving the camera before awake therefore does not count as scrolling.
    rest_ = {p.x, p.y};
}

Vec2 UIDraggableCamera::scrolled() const {
    const glm::vec3 p = gameObject().transform().localPosition();
    return Vec2{p.x, p.y} - rest_;
}

void UIDraggableCamera::describe(engine::Schema<UIDraggableCamera>& s) {
    s.field("rootForBounds", &UIDraggableCamera::rootForBounds).field("scale", &UIDraggableCamera::scale);
}

void UIDragCamera::onDrag(const PointerEvent& e) {
    if (auto* cam = draggableCamera.get(); cam && enabled()) cam->drag(e.delta);
}

void UIDragCamera::describe(engine::Schema<UIDragCamera>& s) { s.field("draggableCamera", &UIDragCamera::draggableCamera); }

// ---- UIGrid / UITable

namespace {

std::vector<engine::Transform*> layoutChildren(const engine::GameObject& object, bool hideInactive, bool sorted) {
    std::vector<engine::Transform*> out;
    // Looks at the child's own active flag, so a layout under an inactive parent still places its
    // children.
    for (auto* c : object.transform().children())
        if (!hideInactive || c->gameObject().activeSelf()) out.push_back(c);
    // Names compare character by character, so "Item10" comes before "Item2". The stable sort
    // keeps children with equal names in hierarchy order.
    if (sorted)
        std::stable_sort(out.begin(), out.end(),
                         [](auto* a, auto* b) { return a->gameObject().name() < b->gameObject().name(); });
    return out;
}

// The box of the widgets of a child tree in the child's parent space.
Rect childBounds(engine::Transform& child) {
    engine::Transform* parent = child.parent();
    Vec2 lo{0}, hi{0};
    bool any = false;
    for (auto* w : child.gameObject().getComponentsInChildren<UIWidget>()) {
        for (auto c : w->localRect().corners()) {
            glm::vec3 world = w->gameObject().transform().transformPoint(glm::vec3(c, 0));
            glm::vec3 p = parent ? parent->inverseTransformPoint(world) : world;
            Vec2 q{p.x, p.y};
            lo = any ? glm::min(lo, q) : q;
            hi = any ? glm::max(hi, q) : q;
            any = true;
        }
    }
    // A child without widgets gets an empty box at its own position, so it still takes a cell but
    // adds no size.
    if (!any) return {child.localPosition().x, child.localPosition().y, 0, 0};
    return Rect::fromMinMax(lo, hi);
}

} // namespace

void UIGrid::reposition() {
    // x counts within a line and y counts lines; the arrangement decides which of them runs
    // across. With maxPerLine 3 and cells of 100x50, the sixth child has x 2 and y 1: (200, -50)
    // when horizontal, (100, -100) when vertical.
    int x = 0, y = 0;
    for (auto* t : layoutChildren(gameObject(), hideInactive, sorted)) {
        float z = t->localPosition().z;
        t->setLocalPosition(arrangement == Arrangement::Horizontal ? glm::vec3(cellWidth * x, -cellHeight * y, z)
                                                                   : glm::vec3(cellWidth * y, -cellHeight * x, z));
        // With maxPerLine 0 the line does not wrap, and the children form one row or column.
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
}

void UIGrid::start() { reposition(); }

void UIGrid::lateUpdate() {
    if (repositionNow) {
        // Cleared before the work, so several requests within a frame lead to one layout pass.
        repositionNow = false;
        reposition();
    }
}

void UIGrid::describe(engine::Schema<UIGrid>& s) {
    s.field("arrangement", &UIGrid::arrangement).field("maxPerLine", &UIGrid::maxPerLine)
        .field("cellWidth", &UIGrid::cellWidth).field("cellHeight", &UIGrid::cellHeight).field("sorted", &UIGrid::sorted)
        .field("hideInactive", &UIGrid::hideInactive);
}

void UITable::reposition() {
    auto kids = layoutChildren(gameObject(), hideInactive, sorted);
    // Also keeps cols above zero, which the divisions below need.
    if (kids.empty()) return;
    const int cols = columns > 0 ? columns : static_cast<int>(kids.size());
    // Rounds up, so 7 children in 3 columns make 3 rows.
    const int rows = (static_cast<int>(kids.size()) + cols - 1) / cols;
    std::vector<Rect> bounds;
    for (auto* t : kids) {
        // Boxes are measured before a child is moved, because the column and row sizes depend on
        // the whole set.
        Rect b = childBounds(*t);
        // Relative to the child's own position, so moving it moves its box.
        b.x -= t->localPosition().x;
        b.y -= t->localPosition().y;
        bounds.push_back(b);
    }
    std::vector<float> colWidth(static_cast<std::size_t>(cols), 0), rowHeight(static_cast<std::size_t>(rows), 0);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // A column is as wide as its widest box and a row as high as its highest, so differing
        // children still line up.
        colWidth[i % static_cast<std::size_t>(cols)] = std::max(colWidth[i % static_cast<std::size_t>(cols)], bounds[i].width);
        rowHeight[i / static_cast<std::size_t>(cols)] = std::max(rowHeight[i / static_cast<std::size_t>(cols)], bounds[i].height);
    }
    float y = 0;
    for (int r = 0; r < rows; ++r) {
        float x = 0;
        for (int c = 0; c < cols; ++c) {
            std::size_t i = static_cast<std::size_t>(r * cols + c);
            // The last row may be shorter than the others.
            if (i >= kids.size()) break;
            // The child's box starts at (x, y) going right and down (or up).
            float px = x + padding.x - bounds[i].x;
            // Downwards the top edge of the box is aligned, upwards its bottom edge. With y 0,
            // padding 5 and a box from -10 to 10, Down gives -15, which puts the top edge at -5.
            float py = direction == Direction::Down ? -(y + padding.y) - bounds[i].yMax() : y + padding.y - bounds[i].y;
            kids[i]->setLocalPosition({px, py, kids[i]->localPosition().z});
            // Padding applies on both sides of a cell, so neighbouring cells are two paddings
            // apart.
            x += colWidth[static_cast<std::size_t>(c)] + padding.x * 2;
        }
        y += rowHeight[static_cast<std::size_t>(r)] + padding.y * 2;
    }
}

void UITable::start() { reposition(); }

void UITable::lateUpdate() {
    if (repositionNow) {
        // Reset first, as in UIGrid, so a request made later is handled by the next lateUpdate.
        repositionNow = false;
        reposition();
    }
}

void UITable::describe(engine::Schema<UITable>& s) {
    s.field("columns", &UITable::columns).field("direction", &UITable::direction).field("padding", &UITable::padding)
        .field("sorted", &UITable::sorted).field("hideInactive", &UITable::hideInactive);
}

} // namespace ui
