#include "ui/SmallComponents.h"

#include "ui/AbstractUI.h"
#include "ui/MessageUI.h"

#include <engine/GameObject.h>
#include <ui/Graphics.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

namespace game {

engine::Ref<MenuCanvasScript> MenuCanvasScript::instance;

void MenuCanvasScript::awake() {
    if (!instance) instance = this;
}

void MenuCanvasScript::setHidden(bool hide) {
    if (instance) instance->gameObject().setActive(!hide);
}

void UITranslate::onEnable() { translateScreen(gameObject()); }

void UITranslate::translateScreen(engine::GameObject& object) {
    for (ui::Text* text : componentsUnder<ui::Text>(object)) text->setText(MessageUI::translate(text->text()));

    for (ui::UILabel* label : componentsUnder<ui::UILabel>(object)) {
        const std::string translated = MessageUI::translate(label->text());
        const bool changed = translated != label->text();
        label->setText(translated);
        // Every call steps the label back along its own forward axis, whether its text changed or not.
        engine::Transform& t = label->transform();
        t.setPosition(t.position() - t.forward() * LABEL_STEP_BACK);
        if (!changed) continue;
        engine::Transform* parent = t.parent();
        if (!parent || !parent->gameObject().getComponent<ui::UIButtonMessage>()) continue;
        const auto sprites = componentsUnder<ui::UISprite>(parent->gameObject());
        if (sprites.size() != 1) continue;
        label->maxLineWidth = int(sprites.front()->transform().localScale().x - 20.0f);
        label->shrinkToFit = true;
    }
}

} // namespace game
