/*
 * The hash decodes UTF-8 into UTF-16 code units, then feeds units at even positions to one running
 * value and those at odd positions to another before mixing the two. Decoding is part of the
 * result: a change in how broken bytes are replaced would change the hashes of such texts.
 */
#include "core/TextHash.h"

#include <cstdint>
#include <string>

namespace game {

namespace {
// UTF-8 to UTF-16 code units; a broken sequence counts as U+FFFD.
std::u16string utf16(std::string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6) len = 2, cp = c & 0x1F;
        else if ((c >> 4) == 0xE) len = 3, cp = c & 0x0F;
        else if ((c >> 3) == 0x1E) len = 4, cp = c & 0x07;
        else len = 0;
        // A bad lead byte or a cut-off sequence uses up one byte only, so the next byte gets its
        // own chance to start a character.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}
} // namespace

std::int32_t stringHash32(std::string_view text) {
    const std::u16string chars = utf16(text);
    std::uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < chars.size(); i += 2) {
        // For "a", h1 becomes 177573 ^ 97 = 177604 and h2 stays 5381. The unsigned type matters,
        // as overflow must wrap.
        h1 = (h1 * 33u) ^ chars[i];
        if (i + 1 < chars.size()) h2 = (h2 * 33u) ^ chars[i + 1];
    }
    return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

} // namespace game
