#pragma once

// Interactive toolkit components: buttons and their messages, text inputs, check boxes, pop-up lists,
// the draggable list camera, and grid and table layouts.

#include "ui/Event.h"
#include "ui/Events.h"
#include "ui/Toolkit.h"

#include <engine/Component.h>
#include <engine/Ref.h>

#include <string>
#include <vector>

namespace ui {

class UILabel;

// A tappable object. Its handlers run in order: the template's message calls, then code handlers.
class UIButton : public engine::Component, public ClickHandler, public HoverHandler, public PressHandler {
public:
    bool isEnabled = true;       // a disabled button ignores taps

    Event<>& onClickEvent() { return onClick_; }
    void onClick(const PointerEvent& e) override;
    void onHover(const PointerEvent& e, bool entered) override;
    void onPress(const PointerEvent& e, bool down) override;
    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }

    // The label of a child "Label", or the first label under the button.
    UILabel* label() const;

    static void describe(engine::Schema<UIButton>& s);

private:
    Event<> onClick_;
    bool hovered_ = false, pressed_ = false;
};

enum class MessageTrigger { OnClick, OnMouseOver, OnMouseOut, OnPress, OnRelease, OnDoubleClick };

// Sends the message `functionName` to `target` (this object when none) when its trigger fires.
class UIButtonMessage : public engine::Component, public ClickHandler, public PressHandler, public HoverHandler {
public:
    engine::Ref<engine::GameObject> target;
    std::string functionName;
    MessageTrigger trigger = MessageTrigger::OnClick;
    bool includeChildren = false;   // broadcast to the target's descendants too

    void onClick(const PointerEvent& e) override;
    void onPress(const PointerEvent& e, bool down) override;
    void onHover(const PointerEvent& e, bool entered) override;
    void send();

    static void describe(engine::Schema<UIButtonMessage>& s);
};

// A one-line (or multi-line) text input. The value shows in its label (masked for passwords).
class UIInput : public engine::Component, public ClickHandler, public TextInputHandler {
public:
    int characterLimit = 0;   // 0: none
    bool isPassword = false;
    bool interactable = true;
    std::string defaultText;  // shown while the value is empty
    engine::Ref<UILabel> label;

    const std::string& value() const { return value_; }
    // Cut to the character limit; the label follows; the change event fires when the value changed.
    void setValue(std::string value);
    bool isSelected() const { return selected_; }

    Event<const std::string&>& onChange() { return onChange_; }
    Event<const std::string&>& onSubmitEvent() { return onSubmit_; }

    void onClick(const PointerEvent& e) override;
    void onSelect(bool selected) override;
    void onTextInput(std::string_view text) override;
    void onClearText() override;
    void onSubmit() override;

    void awake() override;
    static void describe(engine::Schema<UIInput>& s);

private:
    void refreshLabel();
    std::string value_;
    bool selected_ = false;
    Event<const std::string&> onChange_, onSubmit_;
};

// A check box: a tap flips it; its check mark widget shows while it is on.
class UIToggle : public engine::Component, public ClickHandler {
public:
    engine::Ref<UIWidget> checkMark;
    bool interactable = true;
    // Toggles of one group (non-zero) behave as radio buttons.
    int group = 0;

    bool value() const { return value_; }
    void setValue(bool on);
    Event<bool>& onChange() { return onChange_; }

    void onClick(const PointerEvent& e) override;
    void awake() override;
    static void describe(engine::Schema<UIToggle>& s);

private:
    bool value_ = false;
    Event<bool> onChange_;
};

// A drop-down list of texts: a tap opens it, choosing an item sets the selection and closes it. Open, it
// shows one row per item below itself, each named by its item's text under the object "<popup>List" beside
// it; a tap on a row chooses its item.
class UIPopupList : public engine::Component, public ClickHandler {
public:
    // Rows lie this far above the popup's own widgets, over the screen's other widgets.
    static constexpr int ROW_DEPTH = 20;

    std::vector<std::string> items;
    engine::Ref<UILabel> textLabel;   // shows the selection
    bool interactable = true;

    const std::string& value() const { return value_; }
    int selectedIndex() const;
    // Sets the selection (an item's text); fires the change event when it changed.
    void setValue(std::string value);
    void select(int index);
    void clear();
    bool isOpen() const { return open_; }
    void setOpen(bool open);

    Event<const std::string&>& onChange() { return onChange_; }
    void onClick(const PointerEvent& e) override;
    void awake() override;
    void onDisable() override { setOpen(false); }
    void onDestroy() override { setOpen(false); }
    static void describe(engine::Schema<UIPopupList>& s);

private:
    void buildRows();
    void dropRows();

    std::string value_;
    bool open_ = false;
    engine::Ref<engine::GameObject> list_;
    Event<const std::string&> onChange_;
};

// One row of an open popup list.
class UIPopupListRow : public engine::Component, public ClickHandler {
public:
    engine::Ref<UIPopupList> list;
    int index = 0;

    void onClick(const PointerEvent&) override {
        if (UIPopupList* l = list.get(); l && enabled()) l->select(index);
    }
};

// A scroll bar of the toolkit: a value 0..1 (0 is the start) and the size of its thumb.
class UIScrollBar : public engine::Component, public DragHandler {
public:
    float barSize = 0.2f;
    engine::Ref<UIWidget> background;   // the track; drags move the value along it

    float value() const { return value_; }
    void setValue(float v);
    Event<float>& onChange() { return onChange_; }
    void onDrag(const PointerEvent& e) override;
    static void describe(engine::Schema<UIScrollBar>& s);

private:
    float value_ = 0;
    Event<float> onChange_;
};

// Moves its object (the list's camera) by drags, in virtual units, kept inside the bounds of `rootForBounds`.
class UIDraggableCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> rootForBounds;
    Vec2 scale{0, 1};          // which axes move

    // A drag of `pixels`; the content seems to follow the finger, so the camera moves the other way.
    void drag(Vec2 pixels);
    // How far it has moved from where it was made, in its parent's units.
    Vec2 scrolled() const;
    void awake() override;
    static void describe(engine::Schema<UIDraggableCamera>& s);

private:
    Vec2 rest_{0};
};

// Forwards drags on its object to a draggable camera.
class UIDragCamera : public engine::Component, public DragHandler {
public:
    engine::Ref<UIDraggableCamera> draggableCamera;
    void onDrag(const PointerEvent& e) override;
    static void describe(engine::Schema<UIDragCamera>& s);
};

// Lays its active children out in cells, in child order (or by name).
class UIGrid : public engine::Component {
public:
    enum class Arrangement { Horizontal, Vertical };
    Arrangement arrangement = Arrangement::Horizontal;
    int maxPerLine = 0;        // 0: a single line
    float cellWidth = 200, cellHeight = 200;
    bool sorted = false;       // by object name
    bool hideInactive = true;
    bool repositionNow = false;

    void reposition();
    void start() override;
    void lateUpdate() override;
    static void describe(engine::Schema<UIGrid>& s);
};

// Rows and columns sized to their widest and tallest cells.
class UITable : public engine::Component {
public:
    enum class Direction { Down, Up };
    int columns = 0;           // 0: one row
    Direction direction = Direction::Down;
    Vec2 padding{0, 0};
    bool sorted = false;
    bool hideInactive = true;
    bool repositionNow = false;

    void reposition();
    void start() override;
    void lateUpdate() override;
    static void describe(engine::Schema<UITable>& s);
};

} // namespace ui
