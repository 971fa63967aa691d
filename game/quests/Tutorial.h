#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Routine.h>
#include <engine/Schema.h>
#include <ui/Color.h>
#include <ui/Geometry.h>

#include <functional>
#include <string>

namespace ui {
class Button;
class Canvas;
class CanvasGroup;
class GraphicRaycaster;
class Image;
class Outline;
class RectTransform;
}

namespace game {

class Outline_ZEL;
class ZELText;

enum class TutorialAnchor {
    Auto = 0,
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    Middleleft = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
};

// One step: the element pointed at, its message and what answers it.
struct TutorialSettings {
    std::string message;
    engine::Ref<ui::RectTransform> requiredItem;
    TutorialAnchor anchor = TutorialAnchor::Auto;
    std::function<void()> onClick;
    engine::Ref<ui::Button> button;   // none: the element's own button (added for the step when it has none)
    bool tapAnywhere = false;
    int fontSize = 25;
};

// The overlay of one tutorial step ("Marrowby/Tutorial"): the screen dimmed, the element outlined and still
// touchable, a message box with an arrow beside it. Answering the step puts the screen back as it was.
class Tutorial : public ZELObject {
public:
    static constexpr const char* TEMPLATE_PATH = "Marrowby/Tutorial";
    static constexpr int WRAP_WIDTH = 45;
    static constexpr int FONT_STEP = 5;
    // Below this the text stops shrinking and the last placement stays.
    static constexpr int MIN_FONT_SIZE = 10;

    enum class ElementKind { Image = 0, Text = 1, NonGraphic = 2 };

    // The overlay shown now (the last one enabled).
    static engine::Ref<Tutorial> current;

    ui::Color itemBorderColor{1, 0.85f, 0.2f, 1};
    float itemBorderThickness = 10;
    engine::Ref<ZELText> messageText;
    engine::Ref<ui::RectTransform> messageBox;
    engine::Ref<ui::RectTransform> messageArrowPivot;
    engine::Ref<engine::GameObject> messagePanel;   // faded through its canvas group
    engine::Ref<ui::Button> interactableLayer;

    // Starts a step and returns at once; the step runs as a routine on the utility service's object.
    static void ShowTutorial(TutorialSettings settings);
    // When a tutorial overlay is current, its message panel is hidden (true) or shown (false).
    static void setMessageHidden(bool hidden);
    static ui::Canvas* findCanvas(ui::RectTransform& element);
    static std::string getMessageText(const std::string& key);
    // Puts back everything the step changed on the element and its screen, and removes the overlay.
    void finish();

    // ---- what a shown step keeps (read by tests and the UI dump)
    ElementKind kind = ElementKind::NonGraphic;
    TutorialSettings settings;
    int fontSizeInUse = 0;
    TutorialAnchor placedAnchor = TutorialAnchor::Auto;
    bool wired = false;

    void onEnable() override { current = this; }
    void onDestroy() override;
    static void describe(engine::Schema<Tutorial>& s);

private:
    static engine::Routine stepRoutine(engine::Ref<Tutorial> self);
    bool placeAt(TutorialAnchor anchor);
    void matchScaler();
    void wire();

    // What the step changed, with the old values.
    engine::Ref<ui::CanvasGroup> rootGroup;
    bool rootGroupAdded = false;
    float oldRootAlpha = 1;
    bool oldRootBlocks = true;
    engine::Ref<ui::CanvasGroup> elementGroup;
    bool elementGroupAdded = false;
    bool oldIgnoreParents = false;
    engine::Ref<ui::Button> answerButton;
    bool buttonAdded = false;
    int onClickId = 0, finishId = 0, layerClickId = 0, layerFinishId = 0;
    engine::Ref<ui::Outline> ownOutline;
    bool ownOutlineWasEnabled = false;
    engine::Ref<ui::Outline> textOutline;
    bool textOutlineAdded = false;
    ui::Color oldOutlineColor;
    ui::Vec2 oldOutlineDistance{0, 0};
    engine::Ref<Outline_ZEL> outlineObject;
    engine::Ref<engine::GameObject> darkLayer;
    engine::Ref<ui::Canvas> elementSortCanvas;
    bool sortCanvasAdded = false;
    int oldSortingOrder = 0;
    bool oldOverrideSorting = false;
    engine::Ref<ui::GraphicRaycaster> raycaster;
    bool raycasterAdded = false;
    engine::Ref<ui::Canvas> elementCanvas;
    bool finished = false;
};

} // namespace game
