/*
 * Turns bracketed colour codes such as "[FF0000]" into rich-text colour tags, and places and
 * measures canvas elements and text. toRichText chooses between two conversions: without any
 * "[-]", convertRuns lets a new code end the colour before it; with one, the text is cut at the
 * marks and colours can nest. The converters work on their own copies and share no state.
 */
#include "ui/RichTextTools.h"

#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <engine/world/Camera.h>
#include <ui/Canvas.h>
#include <ui/Graphics.h>
#include <ui/Screen.h>

namespace game {
namespace {

constexpr std::string_view END_MARK = "[-]";
constexpr std::string_view CLOSE_TAG = "</color>";

std::string openTag(std::string_view six) {
    std::string tag = "<color=#";
    tag.append(six);
    tag += '>';
    return tag;
}

void removeAll(std::string& text, std::string_view what) {
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) text.erase(pos, what.size());
}

// The 8 characters of a bracket at `i` whose seventh following character closes it ("[xxxxxx]").
bool closesAt(const std::string& text, std::size_t i) {
    return RichTextTools::isValidIndex(text, long(i) + 7) && text[i + 7] == ']';
}

// Replaces the first occurrence of the 8 characters at `i` (which is the code itself, as `i` is the
// first "[") by the opening tag of its six characters.
void replaceCode(std::string& text, std::size_t i) {
    const std::string code = text.substr(i, 8);
    const std::size_t at = text.find(code);
    // The tag adds no "[" of its own, so each replacement leaves one bracket fewer and the
    // scanning loops come to an end.
    text.replace(at, 8, openTag(std::string_view(code).substr(1, 6)));
}

} // namespace

bool RichTextTools::isColourCode(std::string_view six) {
    if (six.size() != 6) return false;
    // Only the letters beyond F disqualify: "12-34." passes, "Player" does not.
    for (char c : six)
        if ((c >= 'G' && c <= 'Z') || (c >= 'g' && c <= 'z')) return false;
    return true;
}

bool RichTextTools::isValidIndex(std::optional<std::string_view> text, long index) {
    return text && index >= 0 && index < long(text->size());
}

std::string RichTextTools::convertCodes(std::string text) {
    for (;;) {
        const std::size_t i = text.find('[');
        // The scan ends at the first "[" that opens no code, and everything after it stays as
        // written.
        if (i == std::string::npos || !closesAt(text, i)) return text;
        if (!isColourCode(std::string_view(text).substr(i + 1, 6))) return text;
        replaceCode(text, i);
    }
}

int RichTextTools::countCodes(std::string text) {
    int count = 0;
    for (;;) {
        const std::size_t i = text.find('[');
        if (i == std::string::npos || !closesAt(text, i)) return count;
        if (isColourCode(std::string_view(text).substr(i + 1, 6))) ++count;
        // Replaced whatever it is, so the scan moves past it.
        replaceCode(text, i);
    }
}

std::string RichTextTools::convertRuns(std::string text) {
    for (;;) {
        removeAll(text, END_MARK);
        const std::size_t i = text.find('[');
        if (i == std::string::npos || !isValidIndex(text, long(i) + 7)) return text;
        if (!isColourCode(std::string_view(text).substr(i + 1, 6)) || text[i + 7] != ']') return text;
        replaceCode(text, i);
        const std::size_t j = text.find('[');
        // The run is closed before the next code: in "[FF0000]a[00FF00]b" the first colour closes
        // after a, the second at the end of the text.
        if (j != std::string::npos && closesAt(text, j)) text.insert(j, CLOSE_TAG);
        else text.append(CLOSE_TAG);
    }
}

std::string RichTextTools::toRichText(std::optional<std::string_view> text) {
    if (!text) return {};
    if (text->find(END_MARK) == std::string::npos) return convertRuns(std::string(*text));

    std::string result;
    int counter = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text->find(END_MARK, start);
        const std::string piece(text->substr(start, end == std::string::npos ? std::string::npos : end - start));
        std::string converted = convertCodes(piece);
        // A piece left unchanged opened no colour and gets no closing tag; the empty piece after a
        // final "[-]" ends up here too.
        if (converted == piece) {
            result += piece;
        } else {
            if (const int n = countCodes(piece); n >= 2) counter += n;
            result += converted;
            result += CLOSE_TAG;
        }
        if (end == std::string::npos) break;
        start = end + END_MARK.size();
    }
    // Starts at 1 because a piece has already closed one of its colours: "[FF0000]a[00FF00]b[-]c"
    // counts 2, so the inner colour closes after b and the outer one after c.
    for (int k = 1; k < counter; ++k) result += CLOSE_TAG;
    return result;
}

// ---- layout and list helpers

void RichTextTools::attachAtOrigin(engine::Transform& child, engine::Transform& parent) {
    child.setParent(&parent, true);
    // A canvas element's position follows its anchored position, so that is what moves it to the origin.
    if (auto* rt = child.gameObject().getComponent<ui::RectTransform>()) {
        rt->sync();
        const glm::vec3 at = child.localPosition();
        // Local (30, -5) with anchored (10, 20) gives anchored (-20, 25), a shift of (-30, 5) onto
        // the parent's origin.
        rt->setAnchoredPosition(rt->anchoredPosition() - ui::Vec2(at.x, at.y));
    }
    child.setLocalPosition({0, 0, 0});
}

void RichTextTools::setLayerRecursively(engine::Transform& transform, int layer) {
    // Only the descendants change; the given transform's own object keeps its layer.
    for (engine::Transform* c : transform.children()) {
        c->gameObject().setLayer(layer);
        setLayerRecursively(*c, layer);
    }
}

bool RichTextTools::isFullyOnScreen(const ui::RectTransform& rect) {
    const ui::Vec2 screen = ui::screenSize();
    // Corners are compared directly with pixels and the far edges are exclusive: on a screen 1920
    // wide, x = 1919 is inside and 1920 is not.
    for (const glm::vec3& c : rect.worldCorners())
        if (c.x < 0 || c.x >= screen.x || c.y < 0 || c.y >= screen.y) return false;
    return true;
}

ui::Vec2 RichTextTools::getCharPosition(int n, const ui::Text& text, const engine::Camera* camera) {
    const std::string& s = text.text();
    ui::TextGenerator generator(int(s.size()));
    const ui::RectTransform* rt = text.rectTransform();
    generator.populate(s, text.generationSettings(rt ? rt->rect().size() : ui::Vec2(0)));
    const int shown = std::clamp(n, 0, int(s.size()));
    const int lines = 1 + int(std::count(s.begin(), s.begin() + shown, '\n'));
    const long b = 4L * n + 4L * lines - 8;
    if (n > int(s.size()) || b < 0 || b >= generator.vertexCount()) return {0, 0};
    glm::vec3 mean{0};
    for (long k = b; k < b + 4; ++k) mean += generator.vertices()[std::size_t(k)].position;
    glm::vec3 world = text.transform().transformPoint(mean / 4.0f);
    if (camera) world = camera->worldToScreenPoint(world);
    const ui::Vec2 screen = ui::screenSize();
    return {world.x - float(int(screen.x) / 2), world.y - float(int(screen.y) / 2)};
}

ui::Rect RichTextTools::getTextRect(const ui::Text& text, const engine::Camera* camera) {
    const int length = int(text.text().size());
    // For an empty text all three lookups give (0, 0), and the result is a rectangle 50 wide at
    // (0, 25).
    const ui::Vec2 mid = getCharPosition((length + 1) / 2, text, camera);
    const ui::Vec2 first = getCharPosition(1, text, camera);
    const ui::Vec2 last = getCharPosition(length, text, camera);
    return {mid.x, mid.y + 25, std::abs(first.x - last.x) + 50, float(text.fontSize) + 25};
}

void RichTextTools::setAlignment(ui::RectTransform& rect, VerticalAlign vertical, HorizontalAlign horizontal) {
    const float x = horizontal == HorizontalAlign::Left ? 0.0f : horizontal == HorizontalAlign::Center ? 0.5f : 1.0f;
    const float y = vertical == VerticalAlign::Top ? 1.0f : vertical == VerticalAlign::Middle ? 0.5f : 0.0f;
    // Anchors and pivot share one point, so a zero position lays that corner, edge or centre flush
    // on the parent's; top right is (1, 1).
    rect.setAnchorMin({x, y});
    rect.setAnchorMax({x, y});
    rect.setPivot({x, y});
    rect.setAnchoredPosition({0, 0});
}

// All four setters take insets and keep the other axis. Right and top are negated because
// offsetMax grows outward: setRight with 10 stores -10.
void RichTextTools::setLeft(ui::RectTransform& rect, float v) { rect.setOffsetMin({v, rect.offsetMin().y}); }
void RichTextTools::setRight(ui::RectTransform& rect, float v) { rect.setOffsetMax({-v, rect.offsetMax().y}); }
void RichTextTools::setTop(ui::RectTransform& rect, float v) { rect.setOffsetMax({rect.offsetMax().x, -v}); }
void RichTextTools::setBottom(ui::RectTransform& rect, float v) { rect.setOffsetMin({rect.offsetMin().x, v}); }

} // namespace game
