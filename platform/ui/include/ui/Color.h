#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Linear 0..1 colour with alpha.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // "RRGGBB" or "RRGGBBAA" hexadecimal; none when the text is not exactly that.
    static std::optional<Color> fromHex(std::string_view hex);
    // "RRGGBB" upper case.
    std::string toHex() const;

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace ui
