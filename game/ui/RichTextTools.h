#pragma once

#include <ui/Geometry.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Camera;
class Transform;
}

namespace ui {
class RectTransform;
class Text;
}

namespace game {

enum class VerticalAlign { Top, Middle, Bottom };
enum class HorizontalAlign { Left, Center, Right };

// The elements of a list read with two positions exchanged. The list itself is never changed, so a
// reading that stops early leaves nothing exchanged behind.
template <class T>
class SwappedView {
public:
    SwappedView(const std::vector<T>& list, std::size_t index1, std::size_t index2)
        : list_(&list), index1_(index1), index2_(index2) {}

    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const SwappedView* view, std::size_t at) : view_(view), at_(at) {}
        const T& operator*() const { return view_->at(at_); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        const SwappedView* view_ = nullptr;
        std::size_t at_ = 0;
    };

    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, list_->size()}; }
    std::size_t size() const { return list_->size(); }
    const T& at(std::size_t i) const {
        if (i == index1_ && index2_ < list_->size()) return (*list_)[index2_];
        if (i == index2_ && index1_ < list_->size()) return (*list_)[index1_];
        return (*list_)[i];
    }
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

private:
    const std::vector<T>* list_;
    std::size_t index1_, index2_;
};

// Turns the widget toolkit's inline colour codes ("[RRGGBB]" ... "[-]") into the engine canvas's
// rich-text colour tags ("<color=#RRGGBB>" ... "</color>"). Searches are literal, never patterns.
class RichTextTools {
public:
    // An absent text gives the empty text.
    static std::string toRichText(std::optional<std::string_view> text);
    // For a text without end marks: each code colours up to the next code or to the end.
    static std::string convertRuns(std::string text);
    // The leading chain of codes turned into opening tags, without closing tags.
    static std::string convertCodes(std::string text);
    static int countCodes(std::string text);
    // Exactly six characters, none a letter from G to Z (either case).
    static bool isColourCode(std::string_view six);
    // The text is present and 0 <= index < its length.
    static bool isValidIndex(std::optional<std::string_view> text, long index);

    // ---- layout and list helpers
    // Parents the child, keeping its world rotation and scale, and puts it at the parent's origin.
    static void attachAtOrigin(engine::Transform& child, engine::Transform& parent);
    // Every object below the transform, depth first; the transform's own object keeps its layer.
    static void setLayerRecursively(engine::Transform& transform, int layer);
    // All four world corners inside the screen (lower edges included, upper edges excluded).
    static bool isFullyOnScreen(const ui::RectTransform& rect);
    // The screen area of a text, relative to the screen centre.
    static ui::Rect getTextRect(const ui::Text& text, const engine::Camera* camera);
    // Where character n (from 1) of the text lies on screen, relative to the screen centre; (0, 0) when the
    // generated text has no such character.
    static ui::Vec2 getCharPosition(int n, const ui::Text& text, const engine::Camera* camera);
    static void setAlignment(ui::RectTransform& rect, VerticalAlign vertical, HorizontalAlign horizontal);
    // A positive value insets that edge, a negative one pushes it out.
    static void setLeft(ui::RectTransform& rect, float v);
    static void setRight(ui::RectTransform& rect, float v);
    static void setTop(ui::RectTransform& rect, float v);
    static void setBottom(ui::RectTransform& rect, float v);

    template <class T>
    static SwappedView<T> swapped(const std::vector<T>& list, std::size_t index1, std::size_t index2) {
        return SwappedView<T>(list, index1, index2);
    }
    template <class T>
    static void addIfMissing(std::vector<T>& list, const T& value) {
        if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    }
};

} // namespace game
