#pragma once

// Interactive canvas widgets.

#include "ui/Event.h"
#include "ui/Events.h"
#include "ui/Graphics.h"

#include <engine/Component.h>
#include <engine/Ref.h>

#include <string>
#include <vector>

namespace ui {

class RectTransform;

// Base of the interactive widgets: `interactable` and the canvas groups above decide whether it reacts.
class Selectable : public engine::Component, public HoverHandler, public PressHandler {
public:
    bool interactable = true;
    engine::Ref<Graphic> targetGraphic;

    bool isInteractable() const;
    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }
    void onHover(const PointerEvent& e, bool entered) override;
    void onPress(const PointerEvent& e, bool down) override;

    static void describe(engine::Schema<Selectable>& s);

protected:
    template <class T>
    static void selectableFields(engine::Schema<T>& s) {
        s.field("interactable", &Selectable::interactable).field("targetGraphic", &Selectable::targetGraphic);
    }
    bool hovered_ = false, pressed_ = false;
};

// Its click listeners run in the order they were added (template calls first).
class Button : public Selectable, public ClickHandler {
public:
    Event<>& onClick() { return onClick_; }
    void onClick(const PointerEvent& e) override;
    static void describe(engine::Schema<Button>& s);

private:
    Event<> onClick_;
};

class InputField : public Selectable, public ClickHandler, public TextInputHandler {
public:
    enum class ContentType { Standard, Alphanumeric, IntegerNumber, DecimalNumber, EmailAddress, Password, Pin };
    int characterLimit = 0;   // 0: none
    ContentType contentType = ContentType::Standard;
    bool multiLine = false;
    engine::Ref<Text> textComponent;
    engine::Ref<Graphic> placeholder;

    const std::string& text() const { return text_; }
    // Cut to the character limit; the shown text follows; the change event fires when the text changed.
    void setText(std::string text);
    // What the text component shows: the text, or one "*" a character for a password.
    std::string displayText() const;
    bool isFocused() const { return focused_; }

    Event<const std::string&>& onValueChanged() { return onValueChanged_; }
    Event<const std::string&>& onEndEdit() { return onEndEdit_; }

    void onClick(const PointerEvent& e) override;
    void onSelect(bool selected) override;
    void onTextInput(std::string_view text) override;
    void onClearText() override;
    void onSubmit() override;
    void awake() override;
    static void describe(engine::Schema<InputField>& s);

private:
    void refresh();
    std::string text_;
    bool focused_ = false;
    Event<const std::string&> onValueChanged_, onEndEdit_;
};

class Toggle : public Selectable, public ClickHandler {
public:
    engine::Ref<Graphic> graphic;   // the check mark, shown while on

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    // Without the change event.
    void setIsOnWithoutNotify(bool on);
    Event<bool>& onValueChanged() { return onValueChanged_; }
    void onClick(const PointerEvent& e) override;
    void awake() override;
    static void describe(engine::Schema<Toggle>& s);

private:
    void refresh();
    bool isOn_ = false;
    Event<bool> onValueChanged_;
};

// A value 0..1 along a track, dragged by its handle.
class Scrollbar : public Selectable, public DragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::BottomToTop;
    float size = 0.2f;
    int numberOfSteps = 0;

    float value() const { return value_; }
    void setValue(float v);
    Event<float>& onValueChanged() { return onValueChanged_; }
    void onDrag(const PointerEvent& e) override;
    static void describe(engine::Schema<Scrollbar>& s);

private:
    float value_ = 0;
    Event<float> onValueChanged_;
};

class Slider : public Selectable, public DragHandler {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    engine::Ref<RectTransform> fillRect;

    float value() const { return value_; }
    void setValue(float v);
    float normalizedValue() const;
    Event<float>& onValueChanged() { return onValueChanged_; }
    void onDrag(const PointerEvent& e) override;
    static void describe(engine::Schema<Slider>& s);

private:
    float value_ = 0;
    Event<float> onValueChanged_;
};

// A list of text options; a tap opens it, choosing one sets the value and closes it.
class Dropdown : public Selectable, public ClickHandler {
public:
    engine::Ref<Text> captionText;

    const std::vector<std::string>& options() const { return options_; }
    void addOptions(const std::vector<std::string>& options);
    void clearOptions();
    int value() const { return value_; }
    void setValue(int index);
    std::string selectedText() const;
    bool isExpanded() const { return expanded_; }
    void show() { expanded_ = true; }
    void hide() { expanded_ = false; }
    Event<int>& onValueChanged() { return onValueChanged_; }
    void onClick(const PointerEvent& e) override;
    static void describe(engine::Schema<Dropdown>& s);

private:
    void refresh();
    std::vector<std::string> options_;
    int value_ = 0;
    bool expanded_ = false;
    Event<int> onValueChanged_;
};

// A viewport over larger content: drags move the content, which keeps moving (and slowing) after release.
class ScrollRect : public engine::Component, public DragHandler {
public:
    engine::Ref<RectTransform> content;
    engine::Ref<RectTransform> viewport;    // its own rectangle when none
    bool horizontal = true, vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;        // velocity kept per second
    bool clamped = true;                    // content stays inside the viewport's range
    engine::Ref<Scrollbar> horizontalScrollbar, verticalScrollbar;

    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    // 0..1 per axis; vertical 1 is the top.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    void stopMovement() { velocity_ = {0, 0}; }
    Event<Vec2>& onValueChanged() { return onValueChanged_; }

    void onDragStart(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onDragEnd(const PointerEvent& e) override;
    void awake() override;
    void lateUpdate() override;
    static void describe(engine::Schema<ScrollRect>& s);

private:
    RectTransform* viewRect() const;
    // The content's box in the view's local space.
    Rect contentInView() const;
    // Moves the content by `delta` (content parent units), clamped; fires the change event when it moved.
    void moveContent(Vec2 delta);
    void updateScrollbars();
    Vec2 velocity_{0, 0};
    bool dragging_ = false;
    bool syncing_ = false;
    Event<Vec2> onValueChanged_;
};

} // namespace ui
