/*
 * Small interface components, each attached to an object of a screen or a menu. Those that measure
 * or look something up do so in start or awake and keep engine references, which the later
 * callbacks test before use, so a lost object ends in an early return. MenuCanvasScript and
 * UITranslate also offer static entry points that other code can call without holding a component.
 * ZEL_DropDown combines its own option template with ZEL_Button and ZELText to build its rows.
 */
#include "ui/SmallComponents.h"

#include "ui/AbstractUI.h"
#include "ui/MessageUI.h"
#include "ui/RichTextTools.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/world/Camera.h>
#include <engine/world/Quality.h>
#include <ui/Canvas.h>
#include <ui/Graphics.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

namespace game {

engine::Ref<MenuCanvasScript> MenuCanvasScript::instance;

void MenuCanvasScript::awake() {
    // A later holder leaves the first one in place, so setHidden keeps acting on one object.
    // resetUiRun empties the reference, after which the next holder to awake takes it.
    if (!instance) instance = this;
}

void MenuCanvasScript::start() {
    const engine::Resolution res = engine::Screen::currentResolution();
    if (auto* rt = getComponent<ui::RectTransform>()) {
        rt->setSizeWithCurrentAnchors(ui::Axis::Horizontal, float(res.width));
        rt->setSizeWithCurrentAnchors(ui::Axis::Vertical, float(res.height));
    }
}

void MenuCanvasScript::setHidden(bool hide) {
    if (instance) instance->gameObject().setActive(!hide);
}

void UITranslate::onEnable() { translateScreen(gameObject()); }

void UITranslate::translateScreen(engine::GameObject& object) {
    for (ui::Text* text : componentsUnder<ui::Text>(object)) {
        // Literal texts hold words that must not be looked up as keys, so they are passed over
        // here.
        if (auto* own = dynamic_cast<ZELText*>(text); own && own->literal) continue;
        text->setText(MessageUI::translate(text->text()));
    }

    for (ui::UILabel* label : componentsUnder<ui::UILabel>(object)) {
        const std::string translated = MessageUI::translate(label->text());
        // Compared before the label is written, because afterwards both sides would hold the
        // translation. Only a label whose text changed goes on to the width fitting below.
        const bool changed = translated != label->text();
        label->setText(translated);
        // Every call steps the label back along its own forward axis, whether its text changed or not.
        engine::Transform& t = label->transform();
        t.setPosition(t.position() - t.forward() * LABEL_STEP_BACK);
        if (!changed) continue;
        engine::Transform* parent = t.parent();
        // Fitting applies only to a label directly under a button object that has exactly one
        // sprite below it; with none or several there is no single width to take.
        if (!parent || !parent->gameObject().getComponent<ui::UIButtonMessage>()) continue;
        const auto sprites = componentsUnder<ui::UISprite>(parent->gameObject());
        if (sprites.size() != 1) continue;
        // The sprite's horizontal scale serves as its width, less 20 for the margins: a scale of
        // 220 allows lines of 200.
        label->maxLineWidth = int(sprites.front()->transform().localScale().x - 20.0f);
        label->shrinkToFit = true;
    }
}

// ---- ZEL_Button

void ZEL_Button::start() {
    ui::RectTransform* rt = getComponent<ui::RectTransform>();
    rectTransform = rt;
    // Measured once, before any hover has changed the size; onHover takes both its growth limit
    // and the size to return to from this value.
    if (rt) restSize = rt->size();
}

void ZEL_Button::onHover(const ui::PointerEvent& e, bool entered) {
    ui::Button::onHover(e, entered);
    ui::RectTransform* rt = rectTransform.get();
    if (!rt) return;
    if (!entered) {
        rt->setSizeWithCurrentAnchors(ui::Axis::Horizontal, restSize.x);
        rt->setSizeWithCurrentAnchors(ui::Axis::Vertical, restSize.y);
        return;
    }
    const ui::Vec2 size = rt->size();
    // The limit is tested before growing, so a step may pass it, and one axis at its limit stops
    // both. With a rest size of 100 x 40, a factor of 1.2 and steps of 10, the limits are 120 and
    // 48: the first entry gives 110 x 50, and another entry without a leave changes nothing
    // because 50 is past 48. A factor of 1 turns growth off.
    if (expendedSize == 1 || size.x >= restSize.x * expendedSize || size.y >= restSize.y * expendedSize) return;
    rt->setSizeWithCurrentAnchors(ui::Axis::Horizontal, size.x + growStep.x);
    rt->setSizeWithCurrentAnchors(ui::Axis::Vertical, size.y + growStep.y);
}

void ZEL_Button::describe(engine::Schema<ZEL_Button>& s) {
    s.inherit<ui::Button>();
    s.field("expendedSize", &ZEL_Button::expendedSize).field("growStep", &ZEL_Button::growStep);
}

// ---- ZEL_DropDown

void ZEL_DropDown::start() {
    // The template only serves as the source of clones, so it stays hidden; AddOptions switches
    // each clone on.
    if (engine::GameObject* t = optionTemplate.get()) t->setActive(false);
}

// A drop-down that was open when its object was disabled comes back closed.
void ZEL_DropDown::onEnable() { setOpen(false); }

void ZEL_DropDown::setOpen(bool open) {
    isOpen = open;
    if (engine::GameObject* c = optionContainer.get()) c->setActive(open);
}

void ZEL_DropDown::ToggleDropDown() { setOpen(!isOpen); }

void ZEL_DropDown::clearOptions() {
    engine::GameObject* container = optionContainer.get();
    if (!container) return;
    // The template may sit in the container; destroying it would leave nothing to clone.
    for (engine::Transform* child : container->transform().children())
        if (&child->gameObject() != optionTemplate.get()) engine().destroy(&child->gameObject());
}

void ZEL_DropDown::AddOptions(const std::vector<std::string>& texts) {
    // The new texts replace the old options rather than extending them. The open state is left as
    // it is.
    clearOptions();
    engine::GameObject* container = optionContainer.get();
    engine::GameObject* original = optionTemplate.get();
    if (!container || !original) {
        engine::Log::warning("drop-down without its option container or template");
        return;
    }
    // The click handler keeps a reference it can test instead of a bare pointer, and its own copy
    // of i. The index is therefore the position in texts even when a clone failed: with three
    // texts and no second clone, the last option still reports 2.
    const engine::Ref<ZEL_DropDown> self(this);
    for (int i = 0; i < int(texts.size()); ++i) {
        engine::GameObject* option = engine().instantiate(*original);
        if (!option) continue;
        RichTextTools::attachAtOrigin(option->transform(), container->transform());
        option->setActive(true);
        if (auto* label = option->getComponentInChildren<ZELText>(true)) label->setText(texts[std::size_t(i)]);
        ZEL_Button* button = option->getComponent<ZEL_Button>();
        // A button on the clone itself is preferred to one below it. A clone without either stays
        // in the list but reports no click.
        if (!button) button = option->getComponentInChildren<ZEL_Button>(true);
        if (!button) continue;
        button->onClick().addListener(engine::Ref<engine::Object>(this), [self, i] {
            ZEL_DropDown* d = self.get();
            if (!d) return;
            // The list is emptied before the owner is told, so options that the owner adds from
            // inside the callback are kept.
            d->clearOptions();
            if (d->OnClickItem) d->OnClickItem(i);
        });
    }
}

bool ZEL_DropDown::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "ToggleDropDown") return false;
    ToggleDropDown();
    return true;
}

// ---- LeftHolder

void LeftHolder::start() {
    if (engine::Transform* marker = transform().find("LeftMarker")) leftMarker = &marker->gameObject();
    engine::GameObject* camObject = camName.empty() ? nullptr : engine().find(camName);
    if (!camObject) {
        engine::Log::warning(NO_CAMERA_LOG);
        engine().destroy(&gameObject());
        return;
    }
    markerCamera = camObject->getComponent<engine::Camera>();
}

void LeftHolder::update() {
    // Counted in updates: a delay of 3 skips three of them, and the fourth takes the first
    // measurement.
    if (delay >= 1) {
        --delay;
        return;
    }
    engine::Camera* cam = markerCamera.get();
    engine::GameObject* marker = leftMarker.get();
    if (!cam || !marker) {
        // Nothing to measure with: stay where it is.
        setEnabled(false);
        return;
    }
    const float x = cam->worldToScreenPoint(marker->transform().position()).x;
    const float w = float(cam->pixelWidth());
    if (!started) {
        // The first measurement fixes the direction for the whole slide. Taken anew each time, it
        // would switch sides as soon as the marker crossed the edge, and the test for arrival
        // would no longer match.
        startedOutside = left ? x < 0 : x > w;
        started = true;
    }
    bool done = false;
    bool moveRight = false;
    if (left) {
        // With left set, a marker starting at -40 moves right until x reaches 0, and one starting
        // at 60 moves left until it does. For the right edge of an 800 pixel view, 850 moves left
        // and 700 moves right until 800 is reached.
        done = startedOutside ? x >= 0 : x <= 0;
        moveRight = startedOutside;
    } else {
        done = startedOutside ? x <= w : x >= w;
        moveRight = !startedOutside;
    }
    if (done) {
        finish();
        return;
    }
    engine::Transform& t = transform();
    t.setPosition(t.position() + (moveRight ? t.right() : t.left()) * STEP);
}

void LeftHolder::finish() {
    // The marker is needed only for measuring, so it goes once the slide ends or is found
    // unnecessary.
    if (engine::GameObject* marker = leftMarker.get()) engine().destroy(marker);
    setEnabled(false);
}

// ---- HideTargetWhenNotVisible

void HideTargetWhenNotVisible::awake() { widget = getComponent<ui::UIWidget>(); }

void HideTargetWhenNotVisible::update() {
    ui::UIPanel* p = panel.get();
    engine::GameObject* t = target.get();
    ui::UIWidget* w = widget.get();
    if (!p || !t || !w) return;
    // The layer to return to is read from this component's own object on each update, so that
    // object must not lie below the target: hiding the target would overwrite it.
    const int layer = p->isVisible(*w) ? gameObject().layer() : engine().layers().nameToLayer(HIDDEN_LAYER);
    // A negative layer number is not applied, and the target then keeps the layer it has.
    if (layer >= 0) t->setLayerRecursively(layer);
}

void HideTargetWhenNotVisible::describe(engine::Schema<HideTargetWhenNotVisible>& s) {
    s.field("target", &HideTargetWhenNotVisible::target).field("panel", &HideTargetWhenNotVisible::panel);
}

} // namespace game
