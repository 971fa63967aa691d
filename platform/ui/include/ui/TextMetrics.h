#pragma once

#include "ui/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui::text {

// The stand-in font: a narrow character is half the font size wide, a wide one (CJK, Hangul, kana, full
// width forms) the full size; a line is one font size high. Deterministic, so layouts can be asserted.
float advance(char32_t c, float fontSize);
float lineHeight(float fontSize);

std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);
// The first `limit` characters (not bytes); the whole text when limit <= 0.
std::string limitCharacters(std::string text, int limit);
// One "*" a character, as a password field shows its text.
std::string masked(std::string_view text);

float lineWidth(std::string_view line, float fontSize);
// Lines at each "\n"; with maxWidth > 0 each line also wraps at the last blank that fits, or inside a
// word that alone is wider than the limit.
std::vector<std::string> wrap(std::string_view text, float fontSize, float maxWidth = 0);
// Width of the widest line and height of all lines.
Vec2 measure(std::string_view text, float fontSize, float maxWidth = 0);
// The largest integer size in [minSize, maxSize] whose wrapped text fits the box (minSize when none does).
int bestFitSize(std::string_view text, Vec2 box, int minSize, int maxSize);

} // namespace ui::text
