/*
 * Outlines a canvas element, or frames it, with an object made from a template and parented to the
 * element. For an outline, the effect and shader go onto the element itself while the new object
 * keeps the settings they replaced. Removal finds the element as the object's parent, so the
 * object must stay its child until then.
 */
#include "ui/Outline_ZEL.h"

#include "ui/RichTextTools.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <ui/Layout.h>

namespace game {

namespace {

// Gives null after a warning when the template or its component is missing; an object without the
// component is destroyed here, so none is left behind.
Outline_ZEL* makeOutlineObject(engine::Engine& eng) {
    engine::GameObject* o = eng.instantiate(Outline_ZEL::TEMPLATE_PATH);
    Outline_ZEL* outline = o ? o->getComponent<Outline_ZEL>() : nullptr;
    if (!outline) {
        engine::Log::warning(std::string("no outline in ") + Outline_ZEL::TEMPLATE_PATH);
        if (o) eng.destroy(o);
    }
    return outline;
}

// The edge is an inset on all four sides; a negative value reaches beyond the parent.
void coverExactly(ui::RectTransform& rect, float edge) {
    RichTextTools::setLeft(rect, edge);
    RichTextTools::setRight(rect, edge);
    RichTextTools::setTop(rect, edge);
    RichTextTools::setBottom(rect, edge);
}

} // namespace

Outline_ZEL* Outline_ZEL::create(ui::RectTransform& target, float width, const ui::Color& colour) {
    Outline_ZEL* outline = makeOutlineObject(target.engine());
    if (!outline) return nullptr;
    ui::RectTransform* rect = outline->getComponent<ui::RectTransform>();
    outline->outlineRect = rect;
    engine::Transform& t = outline->transform();
    t.setParent(&target.transform(), true);
    t.setAsFirstSibling();
    t.setLocalScale({1, 1, 1});
    if (rect) {
        rect->setAnchorMin({0, 0});
        rect->setAnchorMax({1, 1});
        rect->setPivot({0.5f, 0.5f});
        coverExactly(*rect, 0);
    }

    engine::GameObject& targetObject = target.gameObject();
    ui::Image* targetImage = targetObject.getComponent<ui::Image>();
    if (targetImage) {
        // The child takes the element's sprite and type, so it has the same shape, but its colour
        // is opaque even when the element's is translucent.
        if (auto* own = outline->getComponent<ui::Image>()) {
            own->sprite = targetImage->sprite;
            own->spriteName = targetImage->spriteName;
            own->type = targetImage->type;
            own->color = targetImage->color.withAlpha(1);
        }
    }
    ui::Outline* effect = targetObject.getComponent<ui::Outline>();
    if (!effect) {
        effect = &targetObject.addComponent<ui::Outline>();
        outline->reusedOutline = false;
    } else {
        // An effect already on the element is borrowed: its colour and distance are saved before
        // being overwritten, and the flag tells remove to keep the component.
        outline->reusedOutline = true;
        outline->savedEffectColor = effect->effectColor;
        outline->savedEffectDistance = effect->effectDistance;
    }
    effect->effectDistance = {width, -width};
    effect->effectColor = colour;
    effect->useGraphicAlpha = false;
    if (targetImage) {
        // restoreMaterial stays false when the element had no material, and remove then puts null
        // back.
        if (targetImage->material) {
            outline->savedMaterial = targetImage->material;
            outline->restoreMaterial = true;
        }
        targetImage->material = ui::Material::withShader(OUTLINE_SHADER);
    }
    return outline;
}

void Outline_ZEL::remove() {
    if (engine::Transform* parent = transform().parent()) {
        engine::GameObject& target = parent->gameObject();
        if (ui::Outline* effect = target.getComponent<ui::Outline>()) {
            if (reusedOutline) {
                effect->effectColor = savedEffectColor;
                effect->effectDistance = savedEffectDistance;
            } else {
                engine().destroy(effect);
            }
        }
        if (ui::Image* image = target.getComponent<ui::Image>())
            image->material = restoreMaterial ? savedMaterial : nullptr;
    }
    engine().destroy(&gameObject());
}

Outline_ZEL* Outline_ZEL::createFrame(ui::RectTransform& target, const ui::Color& colour) {
    Outline_ZEL* frame = makeOutlineObject(target.engine());
    if (!frame) return nullptr;
    // Keeps a layout group on the element from placing the frame like ordinary content.
    frame->gameObject().addComponent<ui::LayoutElement>().ignoreLayout = true;
    engine::Transform& t = frame->transform();
    t.setParent(&target.transform(), true);
    // A margin of 10 gives offsets (-10, -10) and (10, 10), so between stretched anchors the frame
    // is 20 units wider and taller than the element.
    if (auto* rect = frame->getComponent<ui::RectTransform>()) coverExactly(*rect, -FRAME_MARGIN);
    t.setLocalScale({1, 1, 1});
    if (auto* image = frame->getComponent<ui::Image>()) {
        image->fillCenter = false;
        image->color = colour;
    }
    return frame;
}

} // namespace game
