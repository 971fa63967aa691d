#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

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
};

} // namespace game
