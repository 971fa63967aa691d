/*
 * Estimates text size without font data: a character is either a full or a half font size wide,
 * and a line is one font size high. Text is decoded from UTF-8 to code points first, so that
 * widths, limits and cuts count characters and not bytes. Wrapping feeds measuring, and measuring
 * feeds the search for the best fitting size.
 */
#include "ui/TextMetrics.h"

#include <algorithm>

namespace ui::text {

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

float width(std::u32string_view s, float fontSize) {
    float w = 0;
    for (char32_t c : s) w += advance(c, fontSize);
    return w;
}

} // namespace

float advance(char32_t c, float fontSize) {
    // Line breaks take no room, so they do not affect the width of a line.
    if (c == U'\n' || c == U'\r') return 0;
    return isWide(c) ? fontSize : fontSize * 0.5f;
}

float lineHeight(float fontSize) { return fontSize; }

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell how many bytes follow: 0xC3 gives 1, 0xE2 gives 2,
        // 0xF0 gives 3. A continuation byte in lead position gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            // A stray or truncated byte reads as the replacement character.
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; the loop then shifts in six bits per following
        // byte. For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            // Moves on by one byte, not by the whole sequence, so a valid character right after a
            // broken lead byte is still read.
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string limitCharacters(std::string text, int limit) {
    // Zero or a negative limit means no limit.
    if (limit <= 0) return text;
    auto chars = decodeUtf8(text);
    if (static_cast<int>(chars.size()) <= limit) return text;
    chars.resize(static_cast<std::size_t>(limit));
    return encodeUtf8(chars);
}

// One star per decoded character, so a two-byte letter shows as one star.
std::string masked(std::string_view text) { return std::string(decodeUtf8(text).size(), '*'); }

float lineWidth(std::string_view line, float fontSize) { return width(decodeUtf8(line), fontSize); }

std::vector<std::string> wrap(std::string_view text, float fontSize, float maxWidth) {
    std::vector<std::string> lines;
    std::u32string all = decodeUtf8(text);
    std::size_t start = 0;
    while (true) {
        std::size_t end = all.find(U'\n', start);
        // The view points into `all`, which stays unchanged while paragraphs are cut from it.
        // Empty text and a trailing line break both yield an empty paragraph, so the result has at
        // least one line.
        std::u32string_view para(all.data() + start, (end == std::u32string::npos ? all.size() : end) - start);
        if (maxWidth <= 0 || width(para, fontSize) <= maxWidth) {
            lines.push_back(encodeUtf8(para));
        } else {
            while (!para.empty()) {
                float w = 0;
                std::size_t fit = 0, lastBlank = std::u32string_view::npos;
                // Takes characters while they fit and remembers the last blank among them as a
                // place to break.
                while (fit < para.size() && w + advance(para[fit], fontSize) <= maxWidth) {
                    if (para[fit] == U' ') lastBlank = fit;
                    w += advance(para[fit], fontSize);
                    ++fit;
                }
                if (fit == para.size()) {
                    lines.push_back(encodeUtf8(para));
                    break;
                }
                std::size_t cut = fit;
                // Breaks at the blank that follows the fitting part, else at the last blank inside
                // it, else in mid-word. At font size 10 and width 20, "ab cd" fits four
                // characters, so the cut goes back to the blank at 2 and gives "ab" and "cd".
                if (para[fit] == U' ') cut = fit;
                else if (lastBlank != std::u32string_view::npos && lastBlank > 0) cut = lastBlank;
                if (cut == 0) cut = 1; // one character wider than the line still goes somewhere
                lines.push_back(encodeUtf8(para.substr(0, cut)));
                // The blanks at the break belong to neither line.
                para.remove_prefix(cut);
                while (!para.empty() && para.front() == U' ') para.remove_prefix(1);
            }
        }
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

Vec2 measure(std::string_view text, float fontSize, float maxWidth) {
    auto lines = wrap(text, fontSize, maxWidth);
    float w = 0;
    for (const auto& l : lines) w = std::max(w, lineWidth(l, fontSize));
    return {w, lineHeight(fontSize) * static_cast<float>(lines.size())};
}

int bestFitSize(std::string_view text, Vec2 box, int minSize, int maxSize) {
    // Tries sizes from large to small and returns the first that fits. minSize is returned
    // untested, so text may still overflow the box at that size.
    for (int size = maxSize; size > minSize; --size) {
        Vec2 m = measure(text, static_cast<float>(size), box.x);
        if (m.x <= box.x && m.y <= box.y) return size;
    }
    return minSize;
}

} // namespace ui::text
