/*
 * Turns pointer and text events into state changes on the canvas widgets. The click, typing and
 * value-drag handlers check isInteractable() and then mostly go through a public setter, which
 * returns early when nothing changed and otherwise stores the value before it calls the listeners,
 * so these already see the new state. The scroll view moves its content through moveContent(),
 * which clamps, updates the scrollbars and notifies. Scrollbars also drive the scroll view, and
 * the syncing_ flag keeps the two directions from feeding each other.
 */
#include "ui/Controls.h"

#include "EnumJson.h"
#include "ui/Canvas.h"
#include "ui/TextMetrics.h"

#include <engine/Engine.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {

// ---- Selectable

bool Selectable::isInteractable() const {
    // The widget's own flag, its active state and the canvas groups above it must all agree.
    return interactable && isActiveAndEnabled() && CanvasGroup::interactableFor(gameObject());
}

void Selectable::onHover(const PointerEvent&, bool entered) { hovered_ = entered; }
// A press on a blocked widget is not recorded, while a release clears the state in any case.
void Selectable::onPress(const PointerEvent&, bool down) { pressed_ = down && isInteractable(); }

// ---- Button

void Button::onClick(const PointerEvent&) {
    if (isInteractable()) onClick_.invoke();
}

void Button::describe(engine::Schema<Button>& s) {
    selectableFields(s);
    s.field("onClick", &Button::onClick_);
}

// ---- InputField

namespace {

// What a typed text keeps under a content type.
std::string filterTyped(std::string_view typed, InputField::ContentType type, const std::string& current, bool multiLine) {
    // Filters only the newly typed part; setText() from code does not pass through here. With
    // "1.5" in a DecimalNumber field, typing "-2.7" adds "27": the minus is only taken as the very
    // first character, and the field already has its dot.
    std::string out;
    for (char c : typed) {
        // The character tests are undefined for negative values, which the bytes of non-ASCII text
        // can be when char is signed.
        unsigned char u = static_cast<unsigned char>(c);
        if ((c == '\n' || c == '\r') && !multiLine) continue;
        switch (type) {
        case InputField::ContentType::IntegerNumber:
            if (std::isdigit(u) || (c == '-' && current.empty() && out.empty())) out += c;
            break;
        case InputField::ContentType::DecimalNumber:
            if (std::isdigit(u) || (c == '-' && current.empty() && out.empty()) ||
                (c == '.' && current.find('.') == std::string::npos && out.find('.') == std::string::npos))
                out += c;
            break;
        case InputField::ContentType::Pin:
            if (std::isdigit(u)) out += c;
            break;
        case InputField::ContentType::Alphanumeric:
            if (std::isalnum(u)) out += c;
            break;
        // The remaining types keep everything except line breaks in a single-line field.
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

void InputField::awake() {
    // References that are already set win; the children named "Text" and "Placeholder" are only a
    // fallback.
    if (!textComponent) {
        if (auto* t = gameObject().transform().find("Text")) textComponent = engine::Ref<Text>(t->gameObject().getComponent<Text>());
    }
    if (!placeholder) {
        if (auto* t = gameObject().transform().find("Placeholder"))
            placeholder = engine::Ref<Graphic>(t->gameObject().getComponent<Graphic>());
    }
    // The schema binds text_ itself, so the label needs this first refresh to show it.
    refresh();
}

void InputField::setText(std::string value) {
    // The limit comes before the comparison, so input that the limit removes again raises no
    // event.
    value = text::limitCharacters(std::move(value), characterLimit);
    if (value == text_) return;
    text_ = std::move(value);
    refresh();
    onValueChanged_.invoke(text_);
}

std::string InputField::displayText() const {
    // Masks only what the label shows; listeners receive the real text.
    if (contentType == ContentType::Password || contentType == ContentType::Pin)
        return text::masked(text_);
    return text_;
}

void InputField::refresh() {
    if (auto* t = textComponent.get()) t->setText(displayText());
    if (auto* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::onClick(const PointerEvent&) {}

void InputField::onSelect(bool selected) {
    bool was = focused_;
    focused_ = selected && isInteractable();
    // Ending the edit depends on having had the focus, so a deselect after onSubmit(), which
    // clears focused_, does not raise onEndEdit a second time.
    if (was && !focused_) onEndEdit_.invoke(text_);
}

void InputField::onTextInput(std::string_view typed) {
    if (!isInteractable()) return;
    // Typed text goes to the end; there is no caret position.
    setText(text_ + filterTyped(typed, contentType, text_, multiLine));
}

void InputField::onClearText() {
    if (isInteractable()) setText("");
}

void InputField::onSubmit() {
    if (!isInteractable()) return;
    focused_ = false;
    onEndEdit_.invoke(text_);
}

void InputField::describe(engine::Schema<InputField>& s) {
    selectableFields(s);
    s.field("characterLimit", &InputField::characterLimit).field("contentType", &InputField::contentType)
        .field("multiLine", &InputField::multiLine).field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder).field("text", &InputField::text_)
        .field("onValueChanged", &InputField::onValueChanged_).field("onEndEdit", &InputField::onEndEdit_);
}

// ---- Toggle

void Toggle::awake() { refresh(); }

void Toggle::refresh() {
    if (auto* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    // Updates the graphic but raises no event; setIsOn() adds the change check and the event on
    // top.
    isOn_ = on;
    refresh();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    setIsOnWithoutNotify(on);
    onValueChanged_.invoke(on);
}

void Toggle::onClick(const PointerEvent&) {
    if (isInteractable()) setIsOn(!isOn_);
}

void Toggle::describe(engine::Schema<Toggle>& s) {
    selectableFields(s);
    s.field("graphic", &Toggle::graphic).field("isOn", &Toggle::isOn_).field("onValueChanged", &Toggle::onValueChanged_);
}

// ---- Scrollbar

void Scrollbar::setValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Snaps to evenly spaced stops: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. With 1 step or
    // fewer the value stays continuous.
    if (numberOfSteps > 1) v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (v == value_) return;
    value_ = v;
    onValueChanged_.invoke(v);
}

void Scrollbar::onDrag(const PointerEvent& e) {
    if (!isInteractable()) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    // The handle covers the size fraction of the track, so only the rest is travel. A height of
    // 200 with size 0.25 leaves 150, and a drag of 15 changes the value by 0.1.
    float track = (vertical ? r.height : r.width) * (1 - size);
    // A handle that fills the track has no travel, and the division below would fail.
    if (track <= 0) return;
    float d = (vertical ? e.delta.y : e.delta.x) / track;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) d = -d;
    setValue(value_ + d);
}

void Scrollbar::describe(engine::Schema<Scrollbar>& s) {
    selectableFields(s);
    s.field("direction", &Scrollbar::direction).field("size", &Scrollbar::size)
        .field("numberOfSteps", &Scrollbar::numberOfSteps).field("value", &Scrollbar::value_)
        .field("onValueChanged", &Scrollbar::onValueChanged_);
}

// ---- Slider

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::setValue(float v) {
    // The range may be given in either order, but std::clamp needs the lower bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Runs before the unchanged check, so setting the same value again still brings the fill up to
    // date, for example after the range changed. Value 4 in 0 to 10 puts the anchor at 0.4.
    if (auto* f = fillRect.get()) f->setAnchorMax({maxValue == minValue ? 0.0f : (v - minValue) / (maxValue - minValue), f->anchorMax().y});
    if (v == value_) return;
    value_ = v;
    onValueChanged_.invoke(v);
}

void Slider::onDrag(const PointerEvent& e) {
    if (!isInteractable()) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    // The handle follows the finger along the track.
    Rect r = rt->screenRect();
    if (r.width <= 0) return;
    // Takes the absolute pointer position, not the delta. A track at x 100 with width 200 and the
    // pointer at 150 gives 0.25, which is value 2 in a range of 0 to 8; positions outside the
    // track stop at its ends.
    float t = std::clamp((e.position.x - r.x) / r.width, 0.0f, 1.0f);
    setValue(minValue + t * (maxValue - minValue));
}

void Slider::describe(engine::Schema<Slider>& s) {
    selectableFields(s);
    s.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("wholeNumbers", &Slider::wholeNumbers)
        .field("fillRect", &Slider::fillRect).field("value", &Slider::value_).field("onValueChanged", &Slider::onValueChanged_);
}

// ---- Dropdown

void Dropdown::addOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    refresh();
}

void Dropdown::clearOptions() {
    options_.clear();
    // The selection goes back to 0 without an event, and the caption becomes empty.
    value_ = 0;
    refresh();
}

std::string Dropdown::selectedText() const {
    // The index can be out of range, as with an empty list, and then the text is empty.
    return value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[static_cast<std::size_t>(value_)] : std::string();
}

void Dropdown::setValue(int index) {
    // The inner max keeps the clamp bounds valid for an empty list, where the index becomes 0.
    index = std::clamp(index, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    // Closes the list before the unchanged check, so picking the current option closes it too.
    expanded_ = false;
    if (index == value_) return;
    value_ = index;
    refresh();
    onValueChanged_.invoke(index);
}

void Dropdown::refresh() {
    if (auto* t = captionText.get()) t->setText(selectedText());
}

void Dropdown::onClick(const PointerEvent&) {
    if (isInteractable()) expanded_ = !expanded_;
}

void Dropdown::describe(engine::Schema<Dropdown>& s) {
    selectableFields(s);
    s.field("captionText", &Dropdown::captionText).field("options", &Dropdown::options_).field("value", &Dropdown::value_)
        .field("onValueChanged", &Dropdown::onValueChanged_);
}

// ---- ScrollRect

RectTransform* ScrollRect::viewRect() const {
    // Without a viewport the scroll view's own rect is the window.
    if (auto* v = viewport.get()) return v;
    return gameObject().getComponent<RectTransform>();
}

Rect ScrollRect::contentInView() const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return {};
    auto corners = c->worldCorners();
    // worldCorners() has synced the content's chain only; the view needs its own sync before its
    // transform converts the corners. The result is in the view's local space and can be compared
    // with view->rect().
    view->sync();
    Vec2 lo{0}, hi{0};
    for (std::size_t i = 0; i < 4; ++i) {
        glm::vec3 p = view->gameObject().transform().inverseTransformPoint(corners[i]);
        Vec2 q{p.x, p.y};
        lo = i == 0 ? q : glm::min(lo, q);
        hi = i == 0 ? q : glm::max(hi, q);
    }
    return Rect::fromMinMax(lo, hi);
}

Vec2 ScrollRect::normalizedPosition() const {
    RectTransform* view = viewRect();
    if (!view || !content) return {0, 0};
    Rect v = view->rect(), c = contentInView();
    // 0 means the min edges meet and 1 means the max edges meet. A view from -50 with size 100 and
    // content from -150 with size 300 have a range of 200, which gives 0.5. Content that fits
    // reports 0.
    auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
        float range = contentSize - viewSize;
        return range <= 0 ? 0.0f : (viewMin - contentMin) / range;
    };
    return {axis(v.x, v.width, c.x, c.width), axis(v.y, v.height, c.y, c.height)};
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    RectTransform* view = viewRect();
    if (!view || !content) return;
    Rect v = view->rect(), c = contentInView();
    // Inverse of normalizedPosition(): in the same example 0.5 asks for a content min of -50 - 0.5
    // * 200 = -150.
    Vec2 target{v.x - p.x * std::max(0.0f, c.width - v.width), v.y - p.y * std::max(0.0f, c.height - v.height)};
    Vec2 deltaView = target - c.min();
    // An axis on which the content fits has nothing to scroll, so the request is ignored there.
    if (c.width <= v.width) deltaView.x = 0;
    if (c.height <= v.height) deltaView.y = 0;
    // View space to the content's parent space (both are usually unscaled).
    glm::vec3 worldDelta = view->gameObject().transform().transformVector(glm::vec3(deltaView, 0));
    engine::Transform* parent = content->gameObject().transform().parent();
    glm::vec3 local = parent ? parent->inverseTransformVector(worldDelta) : worldDelta;
    moveContent({local.x, local.y});
}

void ScrollRect::moveContent(Vec2 delta) {
    RectTransform* c = content.get();
    RectTransform* view = viewRect();
    if (!c || !view) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    Vec2 before = c->anchoredPosition();
    c->setAnchoredPosition(before + delta);
    if (clamped) {
        Rect v = view->rect(), r = contentInView();
        Vec2 fix{0, 0};
        // Content that fits is aligned to the left here and to the top below. Larger content may
        // leave no gap at either edge: with a view from 0 to 100, content moved to 20 to 320 is
        // pushed back by 20.
        if (r.width <= v.width) fix.x = v.x - r.x;
        else if (r.x > v.x) fix.x = v.x - r.x;
        else if (r.xMax() < v.xMax()) fix.x = v.xMax() - r.xMax();
        if (r.height <= v.height) fix.y = v.yMax() - r.yMax();
        else if (r.y > v.y) fix.y = v.y - r.y;
        else if (r.yMax() < v.yMax()) fix.y = v.yMax() - r.yMax();
        if (!horizontal) fix.x = 0;
        if (!vertical) fix.y = 0;
        if (fix != Vec2(0)) {
            glm::vec3 worldFix = view->gameObject().transform().transformVector(glm::vec3(fix, 0));
            engine::Transform* parent = c->gameObject().transform().parent();
            glm::vec3 local = parent ? parent->inverseTransformVector(worldFix) : worldFix;
            c->setAnchoredPosition(c->anchoredPosition() + Vec2(local.x, local.y));
            // Hitting an edge stops the fling on that axis.
            if (local.x != 0) velocity_.x = 0;
            if (local.y != 0) velocity_.y = 0;
        }
    }
    // Compares with the position before the move, so a move that clamping undid completely
    // notifies nobody.
    if (c->anchoredPosition() != before) {
        updateScrollbars();
        onValueChanged_.invoke(normalizedPosition());
    }
}

void ScrollRect::updateScrollbars() {
    // Setting a bar calls its listeners at once, including those from awake(). Without the flag
    // they would scroll the content again, for instance to a bar's rounded step.
    syncing_ = true;
    Vec2 n = normalizedPosition();
    if (auto* h = horizontalScrollbar.get()) h->setValue(n.x);
    if (auto* v = verticalScrollbar.get()) v->setValue(n.y);
    syncing_ = false;
}

void ScrollRect::awake() {
    engine::Ref<engine::Object> self(this);
    if (auto* h = horizontalScrollbar.get())
        h->onValueChanged().addListener(self, [this](float v) {
            // Each bar replaces its own axis and passes the current position for the other.
            if (!syncing_) setNormalizedPosition({v, normalizedPosition().y});
        });
    if (auto* v = verticalScrollbar.get())
        v->onValueChanged().addListener(self, [this](float value) {
            if (!syncing_) setNormalizedPosition({normalizedPosition().x, value});
        });
}

void ScrollRect::onDragStart(const PointerEvent&) {
    dragging_ = true;
    // A new drag stops a fling that is still running.
    velocity_ = {0, 0};
}

void ScrollRect::onDrag(const PointerEvent& e) {
    if (!content || !enabled()) return;
    engine::Transform* parent = content->gameObject().transform().parent();
    // The anchored position is measured in the parent's space, so the pointer delta is converted
    // to it first.
    glm::vec3 local = parent ? parent->inverseTransformVector(glm::vec3(e.delta, 0)) : glm::vec3(e.delta, 0);
    Vec2 d{horizontal ? local.x : 0, vertical ? local.y : 0};
    float dt = engine().unscaledDeltaTime();
    // Stands in for a missing frame time, which would otherwise divide by zero.
    if (dt <= 0) dt = 1.0f / 60.0f;
    // Set before the move, because moveContent() clears the velocity on an axis that hits an edge.
    velocity_ = d / dt;
    moveContent(d);
}

void ScrollRect::onDragEnd(const PointerEvent&) {
    dragging_ = false;
    if (!inertia) velocity_ = {0, 0};
}

void ScrollRect::lateUpdate() {
    if (dragging_ || velocity_ == Vec2(0)) return;
    float dt = engine().unscaledDeltaTime();
    if (dt <= 0) return;
    Vec2 move = velocity_ * dt;
    // The rate is the share of speed left after one second, whatever the frame rate: with 0.25,
    // two frames of half a second each keep 0.5, which makes 0.25.
    velocity_ *= std::pow(decelerationRate, dt);
    // Exponential decay gets ever closer to zero, so a cut-off ends the fling.
    if (glm::length(velocity_) < 1) velocity_ = {0, 0};
    // Uses the speed from before the decay, and comes last so that an edge hit can still clear the
    // velocity.
    moveContent(move);
}

void ScrollRect::describe(engine::Schema<ScrollRect>& s) {
    s.field("content", &ScrollRect::content).field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal).field("vertical", &ScrollRect::vertical)
        .field("inertia", &ScrollRect::inertia).field("decelerationRate", &ScrollRect::decelerationRate)
        .field("clamped", &ScrollRect::clamped).field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .field("verticalScrollbar", &ScrollRect::verticalScrollbar).field("onValueChanged", &ScrollRect::onValueChanged_);
}


void Selectable::describe(engine::Schema<Selectable>& s) { selectableFields(s); }

} // namespace ui
