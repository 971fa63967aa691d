#pragma once

// The engine's own canvas UI: rectangles laid out by anchors inside their parent, on a canvas that maps
// them to the screen. On a screen-space canvas world units are screen pixels.

#include "ui/Color.h"
#include "ui/Geometry.h"

#include <engine/Component.h>
#include <engine/Schema.h>

#include <array>

namespace ui {

class Canvas;

// Anchors (parent fractions), pivot (own fractions), anchored position and size delta, as the layout of
// a canvas element is written. It drives its object's local position (x and y) from these.
class RectTransform : public engine::Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setPivot(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    void setSizeDelta(Vec2 v);

    // Lower-left corner's offset from the lower-left anchor; upper-right corner's from the upper-right.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // The box in local space (pivot at the origin).
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // Sets the size on one axis, keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);

    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec3, 4> worldCorners() const;
    // Box in screen pixels, from the world corners.
    Rect screenRect() const;

    RectTransform* parentRect() const;
    Canvas* canvas() const;   // the nearest canvas on the object or its parents

    // Writes the local position of this rectangle and its ancestors from their layout values.
    void sync() const;

    void awake() override;
    static void describe(engine::Schema<RectTransform>& s);

private:
    friend class Canvas;
    void apply() const;
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0}, sizeDelta_{100, 100};
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a canvas tree. A screen-space root sits at the screen centre, scaled by `scaleFactor`, with
// the size of the screen in canvas units.
class Canvas : public engine::Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;   // a nested canvas sorts by its own order

    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float f);
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The order its hits are tested in: its own when root or overriding, else its root's.
    int effectiveSortingOrder() const;

    // Places the root rectangle on the screen.
    void syncRoot();
    // Lays out every canvas tree now (the engine does it once a frame).
    static void forceUpdateCanvases(engine::Engine& engine);

    void awake() override;
    void lateUpdate() override;
    static void describe(engine::Schema<Canvas>& s);

private:
    float scaleFactor_ = 1;
};

// Sets its canvas's scale factor from the screen size.
class CanvasScaler : public engine::Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{800, 600};
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0;

    float computeScaleFactor() const;
    void apply();
    void awake() override;
    void update() override;
    static void describe(engine::Schema<CanvasScaler>& s);
};

// Alpha, interaction and hit blocking for a subtree.
class CanvasGroup : public engine::Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The groups above `object` combined (stopping at one that ignores its parents).
    static float alphaFor(const engine::GameObject& object);
    static bool interactableFor(const engine::GameObject& object);
    static bool blocksRaycastsFor(const engine::GameObject& object);
    static void describe(engine::Schema<CanvasGroup>& s);
};

// Lets its canvas take touches; switched off, the canvas's widgets get none.
class GraphicRaycaster : public engine::Component {};

} // namespace ui
