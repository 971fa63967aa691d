#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

namespace engine {
class GameObject;
}

namespace game {

// The holder of the menu canvas of the current scene; the first one created is the instance.
class MenuCanvasScript : public engine::Component {
public:
    static engine::Ref<MenuCanvasScript> instance;
    // Shows (false) or hides (true) the menu canvas; nothing before one exists.
    static void setHidden(bool hide);
    void awake() override;
};

// Translates the texts of a screen when it is shown.
class UITranslate : public ZELObject {
public:
    static constexpr float LABEL_STEP_BACK = 0.03f;
    static void translateScreen(engine::GameObject& object);
    void onEnable() override;
};

} // namespace game
