#pragma once

#include <cstdint>

// The widget toolkit: screens drawn as trees of widgets under a root, hit-tested by event cameras.
// Nothing is drawn; widgets keep the state the game reads and sets.

#include "ui/Color.h"
#include "ui/Geometry.h"

#include <engine/Component.h>
#include <engine/Ref.h>
#include <engine/Schema.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class UIPanel;

// The top of a toolkit tree. Its local space is in virtual units with the origin at the screen centre;
// `manualHeight` virtual units span the screen height.
class UIRoot : public engine::Component {
public:
    static constexpr int DEFAULT_MANUAL_HEIGHT = 447;
    int manualHeight = DEFAULT_MANUAL_HEIGHT;

    // Screen pixels per virtual unit.
    float pixelsPerUnit() const;
    // A point in this root's local space to screen pixels, and back.
    Vec2 toScreen(Vec2 local) const;
    Vec2 fromScreen(Vec2 pixels) const;

    static UIRoot* of(const engine::GameObject& object);   // on the object or its parents
    static void describe(engine::Schema<UIRoot>& s);
};

// An event camera: it does the hit testing for the widgets below its object. Switching it off (the
// component's enabled flag) leaves those widgets without input.
class UICamera : public engine::Component {
public:
    // Cameras with a higher depth are asked first.
    int depth = 0;
    // The layers it draws and takes touches for (bit n: layer n); objects on other layers are neither
    // seen nor touched through it.
    std::uint32_t eventMask = 0xFFFFFFFFu;
    bool servesLayer(int layer) const { return layer >= 0 && layer < 32 && (eventMask >> layer) & 1u; }
    // For widgets in the world (outside a toolkit root): world point to screen pixels, none when behind
    // the camera. Unset, the engine camera on the same object projects; without either such widgets
    // cannot be touched.
    std::function<std::optional<Vec2>(const glm::vec3&)> worldToScreen;
    bool canProject() const;
    std::optional<Vec2> project(const glm::vec3& world) const;
    // The object whose draggable camera scrolls what this camera serves (a list's own view): its content
    // shows, and takes touches, moved against that camera's travel from where it rested. Unset: fixed.
    engine::Ref<engine::GameObject> scrolledBy;
    // How far, in screen pixels, the served content shows from its unscrolled place.
    Vec2 scrollPixels() const;
    // False while that scrolling camera is off: nothing it would show can be seen or touched.
    bool viewShown() const;

    // The camera that serves an object: the nearest one on it or its parents; for an object in the world
    // (under no camera and no root), the world camera.
    static UICamera* of(const engine::GameObject& object);
    // The enabled camera with a projection and the highest depth: it serves the widgets in the world.
    static UICamera* worldCamera(engine::Engine& engine);
    static void describe(engine::Schema<UICamera>& s);
};

enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
Vec2 pivotOffset(Pivot p);   // (0..1, 0..1) from the lower-left corner

// Base of everything the toolkit draws.
class UIWidget : public engine::Component {
public:
    int depth = 0;
    Pivot pivot = Pivot::Center;

    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }
    // Alpha with the panels above applied.
    float finalAlpha() const;

    // Size in the object's own units before its scale; a plain widget keeps width and height.
    virtual Vec2 localSize() const { return size_; }
    void setSize(Vec2 size) { size_ = size; }
    // Size after the object's own scale.
    float width() const;
    float height() const;

    // The widget's box in its object's local space (pivot at the origin).
    Rect localRect() const;
    // Corners in the root's virtual units (lower-left, upper-left, upper-right, lower-right).
    std::array<Vec2, 4> rootCorners() const;
    // Box in screen pixels; none outside a toolkit root.
    std::optional<Rect> screenRect() const;

    UIPanel* panel() const;   // the nearest panel on the object or its parents
    // Active, enabled, not faded out and not clipped away by its panel.
    bool isVisible() const;

    static void describe(engine::Schema<UIWidget>& s);

protected:
    template <class T>
    static void widgetFields(engine::Schema<T>& s) {
        s.field("depth", &UIWidget::depth).field("pivot", &UIWidget::pivot).field("color", &UIWidget::color_)
            .field("size", &UIWidget::size_);
    }

    Color color_ = Color::white();
    Vec2 size_{100, 100};
};

enum class LabelOverflow { Wrap, ShrinkContent };

// Text with colour markup kept as written: "[RRGGBB]" starts a colour, "[-]" ends it. The text is what the
// game set; `visibleText` is what a player reads.
class UILabel : public UIWidget {
public:
    int fontSize = 20;
    // 0: no limit. Wider lines wrap, or, with shrinkToFit, the label shrinks until its widest line fits.
    int maxLineWidth = 0;
    bool shrinkToFit = false;
    bool multiLine = true;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    std::string visibleText() const;
    std::vector<std::string> lines() const;
    // 1 unless shrinking was needed.
    float shrinkScale() const;
    Vec2 printedSize() const;
    Vec2 localSize() const override { return printedSize(); }

    static void describe(engine::Schema<UILabel>& s);

private:
    std::string text_;
};

enum class SpriteType { Simple, Sliced, Tiled, Filled };

// A picture from an atlas. As the toolkit has it, a sprite's size is its object's local scale.
class UISprite : public UIWidget {
public:
    std::string spriteName;
    SpriteType type = SpriteType::Simple;
    float fillAmount = 1;

    Vec2 localSize() const override { return {1, 1}; }
    void setWidth(float w);
    void setHeight(float h);

    static void describe(engine::Schema<UISprite>& s);

protected:
    template <class T>
    static void spriteFields(engine::Schema<T>& s) {
        widgetFields(s);
        s.field("spriteName", &UISprite::spriteName).field("type", &UISprite::type).field("fillAmount", &UISprite::fillAmount);
    }
};

class UISlicedSprite : public UISprite {
public:
    UISlicedSprite() { type = SpriteType::Sliced; }
    static void describe(engine::Schema<UISlicedSprite>& s);
};

enum class Clipping { None, AlphaClip, SoftClip };

// Groups widgets; with clipping on, only what overlaps its clip range shows (and can be touched).
class UIPanel : public engine::Component {
public:
    float alpha = 1;
    Clipping clipping = Clipping::None;
    // Centre and size in the panel's local space.
    Vec2 clipCenter{0, 0};
    Vec2 clipSize{0, 0};

    // Whether the widget shows through this panel's clip range.
    bool isVisible(const UIWidget& widget) const;
    float finalAlpha() const;

    static UIPanel* of(const engine::GameObject& object);
    static void describe(engine::Schema<UIPanel>& s);
};

// The box the toolkit hit-tests on an object. A zero size takes the bounds of the widgets on the object
// and below it. An object with a collider and no handlers still takes the touch (a blocking background).
class UICollider : public engine::Component {
public:
    Vec2 size{0, 0};
    Vec2 center{0, 0};

    static void describe(engine::Schema<UICollider>& s);
};

} // namespace ui
