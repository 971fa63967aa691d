/*
 * Implements the drawable UI components and the text layout behind them. Text strips its markup to
 * measure itself, picks a font size and fills TextGenerationSettings, from which
 * TextGenerator::populate breaks lines and places one quad per character. The describe methods
 * register the fields with the engine's schema.
 */
#include "ui/Graphics.h"

#include "EnumJson.h"
#include "ui/Canvas.h"
#include "ui/TextMetrics.h"

#include <engine/GameObject.h>

#include <algorithm>

namespace ui {

std::shared_ptr<Sprite> Sprite::create(std::string texture, Rect rect, Vec2 pivot, std::string name) {
    auto s = std::make_shared<Sprite>();
    // The texture name stands in for an empty name, and must be copied here before the next line
    // moves it away.
    s->name = name.empty() ? texture : std::move(name);
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    return s;
}

std::shared_ptr<Material> Material::withShader(std::string shader) {
    auto m = std::make_shared<Material>();
    // Copied before the move below empties the argument.
    m->name = shader;
    m->shader = std::move(shader);
    return m;
}

// ---- Graphic

void Graphic::awake() {
    // Later code asks for the RectTransform through rectTransform(), so one is added when the
    // object has none.
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

float Graphic::finalAlpha() const { return color.a * CanvasGroup::alphaFor(gameObject()); }

// ---- rich text

std::string stripRichText(std::string_view text) {
    static constexpr std::string_view TAGS[] = {"color", "b", "i", "size", "material", "quad"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
                // The name ends at the equals sign, and a leading slash is already gone, so
                // "<color=red>" and "</color>" both give "color" and are dropped. Unknown tags
                // such as "<x>" stay as text, as does a "<" that is never closed.
                std::string_view name = inner.substr(0, inner.find('='));
                if (std::find(std::begin(TAGS), std::end(TAGS), name) != std::end(TAGS)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// ---- Text

std::string Text::visibleText() const { return supportRichText ? stripRichText(text_) : text_; }

int Text::bestFitFontSize() const {
    if (!resizeTextForBestFit) return fontSize;
    auto* rt = rectTransform();
    Vec2 box = rt ? rt->rect().size() : Vec2(0);
    // The upper limit is raised to the minimum when the two are the wrong way round, so the range
    // is never empty.
    return text::bestFitSize(visibleText(), box, resizeTextMinSize, std::max(resizeTextMinSize, resizeTextMaxSize));
}

float Text::preferredWidth() const { return text::measure(visibleText(), static_cast<float>(fontSize)).x; }

float Text::preferredHeight() const {
    auto* rt = rectTransform();
    // A width of 0 is passed when the text may overflow sideways or has no rectangle.
    float wrapWidth = (!horizontalOverflow && rt) ? rt->rect().width : 0.0f;
    return text::measure(visibleText(), static_cast<float>(fontSize), wrapWidth).y;
}

TextGenerationSettings Text::generationSettings(Vec2 extents) const {
    TextGenerationSettings s;
    s.fontSize = static_cast<float>(bestFitFontSize());
    s.alignment = alignment;
    s.extents = extents;
    auto* rt = rectTransform();
    s.pivot = rt ? rt->pivot() : Vec2(0.5f);
    s.wrap = !horizontalOverflow;
    return s;
}

TextGenerator Text::cachedTextGenerator() const {
    TextGenerator g(static_cast<int>(text_.size()));
    auto* rt = rectTransform();
    g.populate(text_, generationSettings(rt ? rt->rect().size() : Vec2(0)));
    return g;
}

bool TextGenerator::populate(std::string_view textIn, const TextGenerationSettings& s) {
    vertices_.clear();
    std::u32string chars = text::decodeUtf8(textIn);
    // Lines: [start, end) character ranges with their widths.
    struct Line {
        std::size_t start, end;
        float width;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    float w = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == U'\n') {
            // The newline belongs to the line it ends and so gets a quad too, which keeps four
            // vertices for each decoded character; its advance is left out of the width.
            lines.push_back({start, i + 1, w});
            start = i + 1;
            w = 0;
            continue;
        }
        float a = text::advance(chars[i], s.fontSize);
        // Breaks between characters, not words. With a width of 25 and advances of 10, the third
        // character starts a new line. The w > 0 test keeps a character wider than the box on a
        // line of its own instead of adding empty lines before it.
        if (s.wrap && s.extents.x > 0 && w > 0 && w + a > s.extents.x) {
            lines.push_back({start, i, w});
            start = i;
            w = 0;
        }
        w += a;
    }
    // Added even when empty, so empty text counts as one line.
    lines.push_back({start, chars.size(), w});
    lines_ = static_cast<int>(lines.size());

    const float lh = text::lineHeight(s.fontSize);
    const float top = s.extents.y * (1 - s.pivot.y);
    const float left = -s.extents.x * s.pivot.x;
    const float blockH = lh * static_cast<float>(lines.size());
    // y runs upwards with the pivot at 0. For a height of 40, a centred pivot, a middle anchor and
    // two lines of 10, top is 20 and y starts at 20 - (40 - 20) * 0.5 = 10, so the block spans 10
    // to -10.
    float y = top - (s.extents.y - blockH) * anchorYFromTop(s.alignment);
    for (const auto& line : lines) {
        float x = left + (s.extents.x - line.width) * anchorX(s.alignment);
        for (std::size_t i = line.start; i < line.end; ++i) {
            float a = text::advance(chars[i], s.fontSize);
            vertices_.push_back({{x, y, 0}});
            vertices_.push_back({{x + a, y, 0}});
            vertices_.push_back({{x + a, y - lh, 0}});
            vertices_.push_back({{x, y - lh, 0}});
            x += a;
        }
        y -= lh;
    }
    return true;
}

void Image::describe(engine::Schema<Image>& s) {
    graphicFields(s);
    s.field("sprite", &Image::spriteName).field("type", &Image::type).field("fillAmount", &Image::fillAmount)
        .field("fillCenter", &Image::fillCenter).field("preserveAspect", &Image::preserveAspect);
}

void ScreenImage::describe(engine::Schema<ScreenImage>& s) {
    s.field("pixelInset", &ScreenImage::pixelInset).field("color", &ScreenImage::color).field("texture", &ScreenImage::texture);
}

void RawImage::describe(engine::Schema<RawImage>& s) {
    graphicFields(s);
    s.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}


void Graphic::describe(engine::Schema<Graphic>& s) { graphicFields(s); }
void Text::describe(engine::Schema<Text>& s) { textFields(s); }
void Shadow::describe(engine::Schema<Shadow>& s) { shadowFields(s); }
void Outline::describe(engine::Schema<Outline>& s) { shadowFields(s); }

} // namespace ui
