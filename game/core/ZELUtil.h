#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct BadWordLists {
    std::vector<std::string> whole;  // matched as whole words
    std::vector<std::string> inside; // matched anywhere inside a word
    std::vector<std::string> prefix; // matched at the start of a word
};

class ZELUtil {
public:
    // ---- in-memory value form ----
    static std::string getFillerChar();
    static std::string padValue(std::string_view text);
    // "0" for a missing or empty value.
    static std::string unpadValue(const std::optional<std::string>& stored);
    // Tests pin the filler (none: draw again on next use); the game always draws it.
    static void forceFiller(std::optional<char> filler);

    // ---- text filters and layout ----
    static bool isAllowedText(std::string_view text);
    static bool containsBadWords(std::string_view text);
    // Empty list (and an error in the log) for a length below 1; every real result holds a piece.
    static std::vector<std::string> splitText(std::string_view text, int length, bool breakAtBlank = false);
    // Wraps for the localisation component's current language.
    static std::string wrapText(std::string_view text, int width);
    static std::string wrapText(std::string_view text, int width, std::string_view languageCode);

    static const std::string allowedChars;
    static const std::string specialChars;
    static const std::string fillerPool;
    static const BadWordLists& badWords();

    // Reads the three lists from their content text (JSON with "whole", "inside", "prefix").
    static std::optional<BadWordLists> parseBadWords(std::string_view json);

private:
    static std::optional<std::string> filler;
    static std::string currentLanguageCode();
    static void logSplitLengthError(int length);
    static void logWrapWidthError(int width);
};

} // namespace game
