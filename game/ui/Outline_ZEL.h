#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Canvas.h>
#include <ui/Color.h>
#include <ui/Graphics.h>

#include <memory>

namespace game {

// The coloured outline or frame put around a canvas element (template "Marrowby/OutlineObject"). An outline
// takes over the element's own outline effect, when it has one, and gives it back on remove.
class Outline_ZEL : public ZELObject {
public:
    static constexpr const char* TEMPLATE_PATH = "Marrowby/OutlineObject";
    static constexpr const char* OUTLINE_SHADER = "GUI/Text Shader";
    static constexpr float FRAME_MARGIN = 10;

    engine::Ref<ui::RectTransform> outlineRect;
    bool reusedOutline = false;
    std::shared_ptr<ui::Material> savedMaterial;
    bool restoreMaterial = false;
    ui::Color savedEffectColor;
    ui::Vec2 savedEffectDistance{0, 0};

    static Outline_ZEL* create(ui::RectTransform& target, float width, const ui::Color& colour);
    static Outline_ZEL* createFrame(ui::RectTransform& target, const ui::Color& colour);
    void remove();

    static void describe(engine::Schema<Outline_ZEL>& s) { (void)s; }
};

} // namespace game
