#pragma once

// What a canvas draws: texts, images and their effects.

#include "ui/Color.h"
#include "ui/Geometry.h"

#include <engine/Component.h>
#include <engine/Schema.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {

class RectTransform;

// A picture: a named area of a texture, with its pivot.
struct Sprite {
    std::string name;
    std::string texture;
    Rect rect;                    // pixels of the texture
    Vec2 pivot{0.5f, 0.5f};
    // A sprite over a downloaded (or any) texture.
    static std::shared_ptr<Sprite> create(std::string texture, Rect rect, Vec2 pivot, std::string name = {});
};

struct Material {
    std::string name;
    std::string shader;
    Color color = Color::white();
    std::string mainTexture;
    static std::shared_ptr<Material> withShader(std::string shader);
    std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }
};

// Base of what a canvas draws; `raycastTarget` makes it take touches. It adds a RectTransform to its object
// when the object has none.
class Graphic : public engine::Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    std::shared_ptr<Material> material;

    RectTransform* rectTransform() const;
    // Colour alpha with the canvas groups above applied.
    float finalAlpha() const;

    void awake() override;
    static void describe(engine::Schema<Graphic>& s);

protected:
    template <class T>
    static void graphicFields(engine::Schema<T>& s) {
        s.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
    }
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct UIVertex {
    glm::vec3 position{0};
};

// Settings and result of laying a text out in a box.
struct TextGenerationSettings {
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Vec2 extents{0, 0};
    Vec2 pivot{0.5f, 0.5f};
    bool wrap = true;
};

// 4 vertices per character (tags and line breaks included), in the text's local space.
class TextGenerator {
public:
    explicit TextGenerator(int capacity = 0) { vertices_.reserve(static_cast<std::size_t>(capacity) * 4); }
    bool populate(std::string_view text, const TextGenerationSettings& settings);
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int lineCount() const { return lines_; }

private:
    std::vector<UIVertex> vertices_;
    int lines_ = 0;
};

// A text. Rich-text colour tags ("<color=#RRGGBB>...</color>") are kept in the text and not counted as
// visible characters when `supportRichText` is on.
class Text : public Graphic {
public:
    std::string font = "Arial";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10, resizeTextMaxSize = 40;
    bool horizontalOverflow = false;   // true: lines never wrap

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // What a player reads: the text without its rich-text tags.
    std::string visibleText() const;
    // The font size used after best fit (the font size without it).
    int bestFitFontSize() const;
    float preferredWidth() const;
    float preferredHeight() const;
    TextGenerationSettings generationSettings(Vec2 extents) const;
    // A generator populated for the current rectangle (what the engine caches for drawing).
    TextGenerator cachedTextGenerator() const;

    static void describe(engine::Schema<Text>& s);

protected:
    template <class T>
    static void textFields(engine::Schema<T>& s) {
        graphicFields(s);
        s.field("text", &Text::text_).field("font", &Text::font).field("fontSize", &Text::fontSize)
            .field("fontStyle", &Text::fontStyle).field("alignment", &Text::alignment)
            .field("supportRichText", &Text::supportRichText).field("resizeTextForBestFit", &Text::resizeTextForBestFit)
            .field("resizeTextMinSize", &Text::resizeTextMinSize).field("resizeTextMaxSize", &Text::resizeTextMaxSize)
            .field("horizontalOverflow", &Text::horizontalOverflow);
    }

private:
    std::string text_;
};

// Removes "<color=...>" and "</color>" tags (and the other common style tags) from a text.
std::string stripRichText(std::string_view text);

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    std::shared_ptr<Sprite> sprite;
    std::string spriteName;       // from a template: the sprite's name
    Type type = Type::Simple;
    float fillAmount = 1;
    bool fillCenter = true;
    bool preserveAspect = false;

    static void describe(engine::Schema<Image>& s);
};

class RawImage : public Graphic {
public:
    std::string texture;
    Rect uvRect{0, 0, 1, 1};
    static void describe(engine::Schema<RawImage>& s);
};

// A texture drawn straight in screen pixels (no canvas): its rectangle, tint and a hit test.
class ScreenImage : public engine::Component {
public:
    Rect pixelInset{0, 0, 64, 64};
    Color color{0.5f, 0.5f, 0.5f, 0.5f};
    std::string texture;

    // Whether a screen point lies on the image; never while it is disabled or hidden.
    bool hitTest(Vec2 screen) const { return isActiveAndEnabled() && pixelInset.contains(screen); }
    static void describe(engine::Schema<ScreenImage>& s);
};

// A drop shadow of the graphic on the same object, shifted by `effectDistance`.
class Shadow : public engine::Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
    static void describe(engine::Schema<Shadow>& s);

protected:
    template <class T>
    static void shadowFields(engine::Schema<T>& s) {
        s.field("effectColor", &Shadow::effectColor).field("effectDistance", &Shadow::effectDistance)
            .field("useGraphicAlpha", &Shadow::useGraphicAlpha);
    }
};

// Shadows on four sides: an outline.
class Outline : public Shadow {
public:
    static void describe(engine::Schema<Outline>& s);
};

} // namespace ui
