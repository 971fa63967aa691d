/*
 * Converts colours between float channels and hex text; parsing accepts six or eight digits
 * without a prefix, while writing leaves out alpha.
 */
#include "ui/Color.h"

#include <cmath>
#include <cstdio>

namespace ui {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamps before rounding, so the result stays within 0 to 255: 0.5 becomes 128, and NaN becomes
// 255 because fmin and fmax prefer the number.
int channel(float v) { return static_cast<int>(std::lround(std::fmax(0.0f, std::fmin(1.0f, v)) * 255.0f)); }

} // namespace

std::optional<Color> Color::fromHex(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha stays 1 when only six digits are given.
    float parts[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string Color::toHex() const {
    // Six digits and the terminator take seven bytes, which holds because channel() never exceeds
    // two hex digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", channel(r), channel(g), channel(b));
    return buf;
}

} // namespace ui
