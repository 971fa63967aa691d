/*
 * Handles inline colour codes in text: "[" plus six hex digits plus "]" opens a colour, and "[-]"
 * closes the latest one. The plain-text path and the coloured-run path advance through the text
 * with the same two tests, so they drop the same characters. Brackets that match neither form stay
 * as ordinary text.
 */
#include "ui/Markup.h"

#include <cctype>

namespace ui::markup {

bool isColourCodeAt(std::string_view text, std::size_t pos) {
    if (pos + 8 > text.size() || text[pos] != '[' || text[pos + 7] != ']') return false;
    for (std::size_t i = pos + 1; i < pos + 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

bool isEndCodeAt(std::string_view text, std::size_t pos) { return text.substr(pos, 3) == "[-]"; }

std::string strip(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (isColourCodeAt(text, i)) {
            i += 8;
        } else if (isEndCodeAt(text, i)) {
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::vector<Run> runs(std::string_view text, Color base) {
    std::vector<Run> out;
    std::vector<Color> stack{base};
    auto append = [&](char c) {
        if (out.empty() || !(out.back().color == stack.back())) out.push_back({{}, stack.back()});
        out.back().text += c;
    };
    for (std::size_t i = 0; i < text.size();) {
        if (isColourCodeAt(text, i)) {
            // The dereference relies on isColourCodeAt having just checked the six hex digits.
            stack.push_back(*Color::fromHex(text.substr(i + 1, 6)));
            i += 8;
        } else if (isEndCodeAt(text, i)) {
            // The base colour stays at the bottom, so a surplus "[-]" is swallowed and
            // stack.back() remains valid.
            if (stack.size() > 1) stack.pop_back();
            i += 3;
        } else {
            append(text[i++]);
        }
    }
    return out;
}

} // namespace ui::markup
