#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Controls.h>
#include <ui/Geometry.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine {
class Camera;
}

namespace ui {
class RectTransform;
class UIPanel;
class UIWidget;
}

namespace game {

// The holder of the menu canvas of the current scene; the first one created is the instance.
class MenuCanvasScript : public engine::Component {
public:
    static engine::Ref<MenuCanvasScript> instance;
    // Shows (false) or hides (true) the menu canvas; nothing before one exists.
    static void setHidden(bool hide);
    void awake() override;
    // Sizes its rectangle to the display's resolution.
    void start() override;
};

// Translates the texts of a screen when it is shown.
class UITranslate : public ZELObject {
public:
    static constexpr float LABEL_STEP_BACK = 0.03f;
    static void translateScreen(engine::GameObject& object);
    void onEnable() override;
};

// A canvas button that grows a step each time the pointer enters it, up to `expendedSize` times its size
// at rest, and takes its rest size back when the pointer leaves.
class ZEL_Button : public ui::Button {
public:
    float expendedSize = 1;
    ui::Vec2 growStep{10, 10};
    ui::Vec2 restSize{0, 0};
    engine::Ref<ui::RectTransform> rectTransform;

    void start() override;
    void onHover(const ui::PointerEvent& e, bool entered) override;
    static void describe(engine::Schema<ZEL_Button>& s);
};

// A drop-down list built from texts: one clone of the option template per text under the container.
// Choosing an option empties the list and reports its index; the owner fills or closes it again.
class ZEL_DropDown : public ZELObject {
public:
    using OptionClicked = std::function<void(int index)>;

    engine::Ref<engine::GameObject> optionContainer;
    engine::Ref<engine::GameObject> optionTemplate;
    OptionClicked OnClickItem;
    bool isOpen = false;

    void AddOptions(const std::vector<std::string>& texts);
    void clearOptions();
    void setOpen(bool open);
    void ToggleDropDown();

    void start() override;
    void onEnable() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ZEL_DropDown>& s) {
        s.field("optionContainer", &ZEL_DropDown::optionContainer).field("optionTemplate", &ZEL_DropDown::optionTemplate);
    }
};

// Slides its object along its own right or left axis until the child "LeftMarker" reaches the left (or
// right) edge of the screen as the camera on `camName` sees it, then stays there.
class LeftHolder : public ZELObject {
public:
    static constexpr float STEP = 0.1f;
    static constexpr const char* NO_CAMERA_LOG = "left marker self destructed";

    bool left = true;
    std::string camName;
    int delay = 0;
    engine::Ref<engine::GameObject> leftMarker;
    engine::Ref<engine::Camera> markerCamera;
    bool started = false;
    bool startedOutside = false;

    void start() override;
    void update() override;
    static void describe(engine::Schema<LeftHolder>& s) {
        s.field("left", &LeftHolder::left).field("camName", &LeftHolder::camName).field("delay", &LeftHolder::delay);
    }

private:
    void finish();
};

// Moves `target` to the layer "hidden" while the toolkit widget on its own object is clipped away by
// `panel`, and back to its own object's layer while it shows.
class HideTargetWhenNotVisible : public engine::Component {
public:
    static constexpr const char* HIDDEN_LAYER = "hidden";
    engine::Ref<engine::GameObject> target;
    engine::Ref<ui::UIPanel> panel;
    engine::Ref<ui::UIWidget> widget;

    void awake() override;
    void update() override;
    static void describe(engine::Schema<HideTargetWhenNotVisible>& s);
};

// Marks objects in templates; nothing acts on it.
class IgnoreResize : public engine::Component {};

} // namespace game
