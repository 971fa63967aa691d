#pragma once

#include "ui/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The toolkit's inline colour markup: "[RRGGBB]" (six hexadecimal digits) starts a colour, "[-]" ends the
// latest one. Any other bracket group is ordinary text. Labels keep the markup in their text and apply it
// when they are drawn; these helpers give what a player would read and in which colour.
namespace markup {

// True for the eight characters "[" + six hex digits + "]" at `pos`.
bool isColourCodeAt(std::string_view text, std::size_t pos);
// True for "[-]" at `pos`.
bool isEndCodeAt(std::string_view text, std::size_t pos);

// The text with its colour codes and end marks removed.
std::string strip(std::string_view text);

struct Run {
    std::string text;
    Color color;
    friend bool operator==(const Run&, const Run&) = default;
};
// The visible text split into runs of one colour; `base` colours text outside any code. Adjacent runs of
// the same colour are merged; an unmatched "[-]" is dropped.
std::vector<Run> runs(std::string_view text, Color base = Color::white());

} // namespace markup
} // namespace ui
