// The overlay of one tutorial step: placing its message box beside the element, wiring the answer and
// putting the screen back afterwards.

#include "quests/Tutorial.h"

#include "core/ZELUtil.h"
#include "quests/tutorial/RectAnchor.h"
#include "quests/ZELTutorialManager.h"
#include "ui/AbstractUI.h"
#include "ui/MessageUI.h"
#include "ui/Outline_ZEL.h"
#include "ui/RichTextTools.h"
#include "ui/SmallComponents.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>
#include <ui/Json.h>
#include <ui/Screen.h>

#include <algorithm>
#include <utility>

namespace game {

namespace {

// boxOffset leads to the box's centre in screen pixels. arrowHolder names the side or corner of
// the box that faces the element, and arrowRotation is in degrees about z.
struct Placement {
    ui::Vec2 boxOffset;
    RectAnchor arrowHolder;
    ui::Vec2 arrowPosition;
    float arrowRotation;
};

// Offsets from the element's top-left corner, y up.
Placement placementFor(TutorialAnchor anchor, ui::Vec2 box, ui::Vec2 item, float b) {
    using V = VerticalAlign;
    using H = HorizontalAlign;
    const float bw = box.x / 2, bh = box.y / 2;
    switch (anchor) {
    // The corner placements leave out b: here the box's bottom right corner lands exactly on the
    // element's top left corner.
    case TutorialAnchor::TopLeft: return {{-bw, bh}, {V::Bottom, H::Right}, {25, -25}, 225};
    case TutorialAnchor::TopCenter: return {{item.x / 2, bh + b}, {V::Bottom, H::Center}, {0, -45}, 180};
    case TutorialAnchor::TopRight: return {{item.x + bw, bh}, {V::Bottom, H::Left}, {-25, -25}, 135};
    case TutorialAnchor::Middleleft: return {{-bw - b, -item.y / 2}, {V::Middle, H::Right}, {45, 0}, 270};
    case TutorialAnchor::MiddleRight: return {{item.x + bw + b, -item.y / 2}, {V::Middle, H::Left}, {-45, 0}, 90};
    case TutorialAnchor::BottomLeft: return {{-bw, -item.y - bh}, {V::Top, H::Right}, {25, 25}, 315};
    // With a 200 by 100 box, an 80 by 40 element and b = 5 this gives (40, -95). The box's top
    // edge is then at -45, 5 below the element's bottom edge at -40.
    case TutorialAnchor::BottomCenter: return {{item.x / 2, -item.y - bh - b}, {V::Top, H::Center}, {0, 45}, 0};
    case TutorialAnchor::BottomRight:
    case TutorialAnchor::Auto: break;
    }
    return {{item.x + bw, -item.y - bh}, {V::Top, H::Left}, {-25, 25}, 45};
}

// A text is placed from the rectangle around its characters (centre-relative), not from its box.
ui::Vec2 textOffsetFor(TutorialAnchor anchor, ui::Vec2 box, ui::Vec2 text) {
    // These offsets run from the centre of the text to the centre of the box, with fixed gaps in
    // place of the border thickness. For a text 30 high and a box 100 high, BottomCenter gives y =
    // -15 - 50 - 40 = -105, which leaves 40 between them.
    const float tw = text.x / 2, th = text.y / 2, bw = box.x / 2, bh = box.y / 2;
    switch (anchor) {
    case TutorialAnchor::TopLeft: return {-tw - bw - 20, th + bh};
    case TutorialAnchor::TopCenter: return {0, th + bh + 20};
    case TutorialAnchor::TopRight: return {tw + bw + 20, th + bh};
    case TutorialAnchor::Middleleft: return {-tw - bw - 20, -20};
    case TutorialAnchor::MiddleRight: return {tw + bw + 20, -20};
    case TutorialAnchor::BottomLeft: return {-tw - bw - 20, -th - bh - 20};
    case TutorialAnchor::BottomCenter: return {0, -th - bh - 40};
    case TutorialAnchor::BottomRight:
    case TutorialAnchor::Auto: break;
    }
    return {tw + bw + 20, -th - bh - 20};
}

template <class T>
T& ownOrAdded(engine::GameObject& o, bool& added) {
    // The added flag decides the clean-up: finish() destroys a component the step added, but gives
    // one that was already there its old values back.
    if (T* own = o.getComponent<T>()) {
        added = false;
        return *own;
    }
    added = true;
    return o.addComponent<T>();
}

} // namespace

ui::Canvas* Tutorial::findCanvas(ui::RectTransform& element) {
    // The root's canvas wins over nested ones. Otherwise the search starts at the parent, so a
    // canvas on the element itself counts only when the element is the root.
    engine::Transform& root = element.transform().root();
    if (auto* c = root.gameObject().getComponent<ui::Canvas>()) return c;
    for (engine::Transform* t = element.transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<ui::Canvas>()) return c;
    engine::Log::error("Canvas not found in parent of " + element.gameObject().name());
    return nullptr;
}

std::string Tutorial::getMessageText(const std::string& key) {
    std::string text = ZELUtil::wrapText(MessageUI::translateWithArg(key, std::nullopt), WRAP_WIDTH);
    // A closing line break would only make the box a line taller.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void Tutorial::ShowTutorial(TutorialSettings settings) {
    ZELUtil* util = ZELUtil::getInstance();
    engine::Engine* eng = engine::Engine::currentOrNull();
    if (!util || !eng) return;
    // An instance without the overlay component is destroyed again before returning, so a bad
    // template leaves nothing behind in the scene.
    engine::GameObject* o = eng->instantiate(TEMPLATE_PATH);
    Tutorial* overlay = o ? o->getComponent<Tutorial>() : nullptr;
    if (!overlay) {
        engine::Log::error(std::string("no tutorial overlay in ") + TEMPLATE_PATH);
        if (o) eng->destroy(o);
        return;
    }
    current = overlay;
    overlay->settings = std::move(settings);
    // Kept apart from the settings because the step routine lowers it until the box fits.
    overlay->fontSizeInUse = overlay->settings.fontSize;
    if (ui::RectTransform* element = overlay->settings.requiredItem.get()) overlay->elementCanvas = findCanvas(*element);
    if (auto* panel = overlay->messagePanel.get()) {
        bool added = false;
        ownOrAdded<ui::CanvasGroup>(*panel, added).alpha = 0;   // hidden until placed
    }
    // The routine is started on the utility object and holds the overlay only through a Ref, so it
    // has to check after each wait whether the overlay still exists.
    util->startRoutine(stepRoutine(overlay));
}

// Works in screen pixels up to the final conversion and reports whether the box ended up fully on
// screen. It can be called again with another anchor, as each call sets the whole placement anew.
bool Tutorial::placeAt(TutorialAnchor anchor) {
    ui::RectTransform* box = messageBox.get();
    ui::RectTransform* element = settings.requiredItem.get();
    if (!box || !element) return false;
    placedAnchor = anchor;
    engine::Engine& eng = engine();
    // The label and box size may just have changed, so the canvases are brought up to date before
    // any size is read.
    ui::Canvas::forceUpdateCanvases(eng);

    ui::Canvas* own = getComponent<ui::Canvas>();
    const float scale = own ? own->scaleFactor() : 1.0f;
    const ui::Vec2 boxSize = box->size() * scale;
    const ui::Rect item = element->screenRect();
    const ui::Vec2 screenCentre = ui::screenSize() * 0.5f;
    ui::Vec2 centre;
    Placement p = placementFor(anchor, boxSize, item.size(), itemBorderThickness);
    // The dereference below relies on kind: stepRoutine sets it to Text only after finding a
    // ui::Text on the element, and does so before the first placement.
    if (kind == ElementKind::Text) {
        const ui::Rect textRect = RichTextTools::getTextRect(*element->gameObject().getComponent<ui::Text>(), nullptr);
        centre = screenCentre + ui::Vec2{textRect.x, textRect.y} + textOffsetFor(anchor, boxSize, textRect.size());
    } else {
        centre = ui::Vec2{item.xMin(), item.yMax()} + p.boxOffset;
    }
    // With anchors and pivot all in the middle, the anchored position is the distance between the
    // two centres, which is what the next conversion yields.
    box->setAnchorMin({0.5f, 0.5f});
    box->setAnchorMax({0.5f, 0.5f});
    box->setPivot({0.5f, 0.5f});
    // Pixels become canvas units here. On a 1920 by 1080 screen at scale 2, a centre of (1160,
    // 340) is (200, -200) from the middle and is stored as (100, -100).
    box->setAnchoredPosition((centre - screenCentre) / scale);
    if (ui::RectTransform* pivot = messageArrowPivot.get()) {
        // The pivot object moves to the side of the box facing the element; its first child is the
        // arrow, which is then shifted and turned.
        RichTextTools::setAlignment(*pivot, p.arrowHolder.verticalAlign, p.arrowHolder.horizontalAlign);
        if (pivot->transform().childCount() > 0) {
            engine::Transform* arrow = pivot->transform().child(0);
            if (auto* r = arrow->gameObject().getComponent<ui::RectTransform>()) r->setAnchoredPosition(p.arrowPosition);
            arrow->setLocalEulerAngles({0, 0, p.arrowRotation});
        }
    }
    // Updated a second time so that the on-screen test sees the new position and not the last one.
    ui::Canvas::forceUpdateCanvases(eng);
    return RichTextTools::isFullyOnScreen(*box);
}

// On a camera or world canvas the overlay's scaler follows the element's, so the box lands in the same units.
void Tutorial::matchScaler() {
    ui::Canvas* canvas = elementCanvas.get();
    auto* mine = getComponent<ui::CanvasScaler>();
    if (!canvas || !mine || canvas->renderMode == ui::RenderMode::ScreenSpaceOverlay) return;
    if (canvas->renderMode == ui::RenderMode::ScreenSpaceCamera) {
        auto* theirs = canvas->getComponent<ui::CanvasScaler>();
        if (!theirs) return;
        const float xScale = canvas->transform().localScale().x;
        // Only the axis the element's canvas mainly matches is carried over. With a match of 0.2,
        // a reference width of 1920 and an x scale of 0.5, the overlay gets width 960 and match 0,
        // and its height stays.
        if (theirs->matchWidthOrHeight < 0.5f) {
            mine->referenceResolution = {theirs->referenceResolution.x * xScale, mine->referenceResolution.y};
            mine->matchWidthOrHeight = 0;
        } else {
            mine->referenceResolution = {mine->referenceResolution.x, mine->referenceResolution.y * xScale};
            mine->matchWidthOrHeight = 1;
        }
        return;
    }
    // Here the reference width follows the screen's shape: 1920 by 1080 gives 1920 / 1080 * 1155,
    // about 2053.
    const ui::Vec2 screen = ui::screenSize();
    mine->referenceResolution = {screen.x / screen.y * 1155, mine->referenceResolution.y};
}

// Each outer pass tries one font size and each inner pass one anchor, until the box fits or the
// font can shrink no further; only then is the step wired. The overlay or its element can vanish
// during any co_await, so both are looked up again afterwards.
engine::Routine Tutorial::stepRoutine(engine::Ref<Tutorial> self) {
    int anchoringForAutoAdjust = 0;
    bool correctPositionFound = false;
    for (;;) {
        Tutorial* t = self.get();
        if (!t || !t->settings.requiredItem) co_return;
        if (ZELText* label = t->messageText.get()) {
            label->fontSize = t->fontSizeInUse;
            label->setText(getMessageText(t->settings.message));
            // The box follows its text, so a smaller font makes a smaller box.
            if (ui::RectTransform* box = t->messageBox.get()) box->setSizeDelta({label->preferredWidth() + 40, label->preferredHeight() + 40});
        }
        engine::GameObject& el = t->settings.requiredItem->gameObject();
        // Decides how the element is framed and, for text, how the box is placed. An image
        // component takes precedence over a text.
        t->kind = (el.getComponent<ui::Image>() || el.getComponent<ui::RawImage>()) ? ElementKind::Image
                  : el.getComponent<ui::Text>()                                       ? ElementKind::Text
                                                                                      : ElementKind::NonGraphic;
        co_await engine::endOfFrame();
        if (Tutorial* s = self.get()) s->matchScaler();

        // Every font size starts over with the requested anchor and a fresh count.
        anchoringForAutoAdjust = 0;
        TutorialAnchor anchor = self.get() ? self->settings.anchor : TutorialAnchor::Auto;
        bool shrink = false;
        while (!correctPositionFound && !shrink) {
            Tutorial* s = self.get();
            if (!s || !s->settings.requiredItem) co_return;
            // Auto is never placed as such: it is replaced by the next enum value, counting from
            // 1.
            if (anchor == TutorialAnchor::Auto) anchor = static_cast<TutorialAnchor>(++anchoringForAutoAdjust);
            const bool fits = s->placeAt(anchor);
            co_await engine::nextFixedStep();
            if (!self.get() || !self->settings.requiredItem) co_return;
            // A miss at BottomRight ends the pass for this font size, whether that anchor was
            // requested or reached by counting. A miss anywhere else hands the choice to the
            // count.
            if (fits) {
                correctPositionFound = true;
            } else if (anchor == TutorialAnchor::BottomRight) {
                // Shrinking stops before the size would drop below MIN_FONT_SIZE. The box then
                // stays at its last place even though it does not fit, so the loop always comes to
                // an end.
                if (self->fontSizeInUse - FONT_STEP < MIN_FONT_SIZE) correctPositionFound = true;   // keep the last try
                else shrink = true;
            } else {
                // Starting again after 8 keeps the cast above within 1 to 8.
                if (anchoringForAutoAdjust >= 8) anchoringForAutoAdjust = 0;
                anchor = TutorialAnchor::Auto;
            }
        }
        if (correctPositionFound) break;
        // No wait lies between the last check of self and this line, so the overlay still exists.
        self->fontSizeInUse -= FONT_STEP;
    }

    Tutorial* t = self.get();
    if (!t) co_return;
    ui::RectTransform* element = t->settings.requiredItem.get();
    // An inactive element could not be answered, so the step is given up and the story moves on.
    // Nothing has been wired yet, hence the overlay is destroyed directly and finish() has nothing
    // to undo.
    if (!element || !element->gameObject().activeInHierarchy()) {
        engine::Log::error("Tutorial required item not found!  Skipping tutorial to prevent lockup");
        AbstractUI::backToInteractionUI();
        t->finished = true;
        t->engine().destroy(&t->gameObject());
        ZELTutorialManager::endRun();
        ZELTutorialManager::fromStory.moveOn();
        co_return;
    }
    t->wire();
}

// Turns the placed box into a live step. Each value is saved before it is overwritten and each
// component is marked as added or found, because finish() relies on those records. The caller must
// have checked that the element exists.
void Tutorial::wire() {
    ui::RectTransform* element = settings.requiredItem.get();
    engine::GameObject& el = element->gameObject();
    engine::Ref<Tutorial> self(this);

    if (auto* outline = el.getComponent<ui::Outline>()) {
        ownOutline = outline;
        ownOutlineWasEnabled = outline->enabled();
    }
    if (ui::Button* given = settings.button.get()) {
        answerButton = given;
        // A button that was handed in belongs to the scene, so finish() must not destroy it.
        buttonAdded = false;
    } else {
        answerButton = &ownOrAdded<ui::Button>(el, buttonAdded);
    }
    // The follow-up runs first; the overlay then removes itself.
    if (settings.onClick) onClickId = answerButton->onClick().addListener(settings.onClick);
    // The listener holds a Ref because the button can outlive the overlay; a click after that does
    // nothing.
    finishId = answerButton->onClick().addListener([self] {
        if (Tutorial* t = self.get()) t->finish();
    });
    if (ui::Button* layer = interactableLayer.get()) {
        // Without tapAnywhere the layer is switched off and only the element's button answers.
        // With it, the layer gets the same pair of listeners in the same order.
        layer->gameObject().setActive(settings.tapAnywhere);
        if (settings.tapAnywhere) {
            if (settings.onClick) layerClickId = layer->onClick().addListener(settings.onClick);
            layerFinishId = layer->onClick().addListener([self] {
                if (Tutorial* t = self.get()) t->finish();
            });
        }
    }

    engine::GameObject& root = el.transform().root().gameObject();
    ui::CanvasGroup& rg = ownOrAdded<ui::CanvasGroup>(root, rootGroupAdded);
    rootGroup = &rg;
    oldRootAlpha = rg.alpha;
    oldRootBlocks = rg.blocksRaycasts;
    // The whole tree under the root is dimmed and stops taking clicks. The element then opts out
    // through a group that ignores its parents, which keeps it bright and the one part of that
    // tree that can be pressed.
    rg.alpha = 0.5f;
    rg.blocksRaycasts = false;
    ui::CanvasGroup& eg = ownOrAdded<ui::CanvasGroup>(el, elementGroupAdded);
    elementGroup = &eg;
    oldIgnoreParents = eg.ignoreParentGroups;
    eg.ignoreParentGroups = true;

    switch (kind) {
    case ElementKind::Image: outlineObject = Outline_ZEL::create(*element, itemBorderThickness, itemBorderColor); break;
    case ElementKind::Text: {
        // A text is framed with the outline effect itself, perhaps one it already had, so the old
        // colour and distance are kept. The other two kinds get a separate outline object that is
        // simply removed later.
        ui::Outline& o = ownOrAdded<ui::Outline>(el, textOutlineAdded);
        textOutline = &o;
        oldOutlineColor = o.effectColor;
        oldOutlineDistance = o.effectDistance;
        o.effectColor = itemBorderColor;
        o.effectDistance = {5, -5};
        break;
    }
    case ElementKind::NonGraphic: outlineObject = Outline_ZEL::createFrame(*element, itemBorderColor); break;
    }

    ui::Canvas* canvas = elementCanvas.get();
    if (canvas) {
        // A black sheet over everything else on the canvas, large enough to reach past the screen
        // edges. It lies under the dimmed root and so shows at half strength, and as it is no
        // raycast target it swallows no clicks. Without a canvas there is no sheet.
        engine::GameObject& dark = engine().createObject("darkLayer", &canvas->transform());
        auto& dr = dark.addComponent<ui::RectTransform>();
        auto& image = dark.addComponent<ui::Image>();
        dark.addComponent<ZEL_Button>();
        image.color = ui::Color::black();
        image.raycastTarget = false;
        dark.transform().setAsLastSibling();
        dark.transform().setLocalScale({1, 1, 1});
        dr.setAnchoredPosition({0, 0});
        dr.setSizeDelta({10000, 10000});
        darkLayer = &dark;
    }

    ui::Canvas& sc = ownOrAdded<ui::Canvas>(el, sortCanvasAdded);
    elementSortCanvas = &sc;
    oldSortingOrder = sc.sortingOrder;
    oldOverrideSorting = sc.overrideSorting;
    // Lifts the element above the dark sheet, which is drawn with the canvas: if that has order 3,
    // the element gets 4.
    sc.overrideSorting = true;
    sc.sortingOrder = (canvas ? canvas->sortingOrder : 0) + 1;

    if (auto* mine = getComponent<ui::CanvasScaler>(); mine && canvas) {
        // matchScaler() leaves overlay canvases alone, so their reference resolution is taken over
        // here.
        if (canvas->renderMode == ui::RenderMode::ScreenSpaceOverlay) {
            if (auto* theirs = canvas->getComponent<ui::CanvasScaler>()) mine->referenceResolution = theirs->referenceResolution;
        } else if (kind == ElementKind::Text) {
            mine->referenceResolution = ui::screenSize();
        }
    }
    // With a canvas of its own the element also needs its own raycaster, or clicks would not reach
    // it.
    raycaster = &ownOrAdded<ui::GraphicRaycaster>(el, raycasterAdded);

    ZELUtil::setPlayerControlsEnabled(false);
    if (!el.activeSelf()) el.setActive(true);
    // The box was kept invisible while anchors and sizes were tried, and appears only now.
    if (auto* panel = messagePanel.get())
        if (auto* g = panel->getComponent<ui::CanvasGroup>()) g->alpha = 1;
    wired = true;
}

// Undoes what wire() did and removes the overlay. Both the button and the tap layer can call it,
// so the flag lets only the first call through. Every object is fetched through its reference and
// tested, as parts of the scene may have gone while the step was showing.
void Tutorial::finish() {
    if (finished) return;
    finished = true;
    engine::Engine& eng = engine();
    if (ui::CanvasGroup* g = rootGroup.get()) {
        if (rootGroupAdded) {
            // The values are reset before the destroy, so that nothing stays dim or blocked should
            // the component last a little longer.
            g->alpha = 1;
            g->blocksRaycasts = true;
            eng.destroy(g);
        } else {
            g->alpha = oldRootAlpha;
            g->blocksRaycasts = oldRootBlocks;
        }
    }
    if (ui::CanvasGroup* g = elementGroup.get()) {
        if (elementGroupAdded) {
            g->ignoreParentGroups = false;
            eng.destroy(g);
        } else {
            g->ignoreParentGroups = oldIgnoreParents;
        }
    }
    if (ui::Button* b = answerButton.get()) {
        // Listeners are removed by id, which leaves the button's other ones in place.
        b->onClick().removeListener(onClickId);
        b->onClick().removeListener(finishId);
        if (buttonAdded) eng.destroy(b);
    }
    if (ui::Button* layer = interactableLayer.get()) {
        layer->onClick().removeListener(layerClickId);
        layer->onClick().removeListener(layerFinishId);
    }
    if (ui::Outline* o = ownOutline.get()) o->setEnabled(true);
    if (ui::Outline* o = textOutline.get()) {
        if (textOutlineAdded) {
            eng.destroy(o);
        } else {
            o->effectColor = oldOutlineColor;
            o->effectDistance = oldOutlineDistance;
        }
    }
    if (Outline_ZEL* o = outlineObject.get()) o->remove();
    if (engine::GameObject* dark = darkLayer.get()) eng.destroy(dark);
    // The raycaster depends on the canvas, so it goes first.
    if (ui::GraphicRaycaster* r = raycaster.get(); r && raycasterAdded) eng.destroy(r);
    if (ui::Canvas* c = elementSortCanvas.get()) {
        if (sortCanvasAdded) {
            c->overrideSorting = false;
            eng.destroy(c);
        } else {
            c->sortingOrder = oldSortingOrder;
            c->overrideSorting = oldOverrideSorting;
        }
    }
    ZELUtil::setPlayerControlsEnabled(true);
    // A follow-up may already have shown a newer step; current is cleared only while it still
    // points here.
    if (current.get() == this) current = nullptr;
    eng.destroy(&gameObject());
}

// Only the registration is dropped here. Putting the element and controls back is the work of
// finish(), so a wired overlay should be closed through that.
void Tutorial::onDestroy() {
    if (current.get() == this) current = nullptr;
}

} // namespace game

namespace game {

void Tutorial::describe(engine::Schema<Tutorial>& s) {
    // Lists the parts that come with the template; the settings and saved values are filled in at
    // run time by ShowTutorial and wire().
    s.field("messagePanel", &Tutorial::messagePanel)
        .field("itemBorderColor", &Tutorial::itemBorderColor)
        .field("itemBorderThickness", &Tutorial::itemBorderThickness)
        .field("messageText", &Tutorial::messageText)
        .field("messageBox", &Tutorial::messageBox)
        .field("messageArrowPivot", &Tutorial::messageArrowPivot)
        .field("interactableLayer", &Tutorial::interactableLayer);
}

} // namespace game
