/*
 * Checks and reshapes text: which characters are allowed, whether it holds a listed bad word, and
 * how it is cut into pieces or wrapped into lines. Cutting and wrapping turn the UTF-8 input into
 * code points first and back at the end, so lengths count characters and no multi-byte character
 * is split. The character checks can work on bytes, because the characters they look for are all
 * ASCII.
 */
#include "core/TextUnits.h"
#include "core/ZELUtil.h"
#include "engine/Log.h"

#include <algorithm>

namespace game {

// Must stay above allowedChars, which is built from it; objects in one source file are initialised
// in the order of their definitions.
const std::string ZELUtil::specialChars = "!@#$%^&*()_-=+~:;.,?'{}[]<>\"";
const std::string ZELUtil::allowedChars = std::string(" ") + "abcdefghijklmnopqrstuvwxyz" +
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + "1234567890" + specialChars;

bool ZELUtil::isAllowedText(std::string_view text) {
    if (text.empty())
        return false;
    // Every allowed character is ASCII, so any byte of a multi-byte character fails the test.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return allowedChars.find(c) != std::string::npos; });
}

namespace {

// Includes the no-break space and the wide ideographic space, so wrapping may break at those too.
bool isWhite(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Only ASCII letters are lowered, so an accented capital stays as it is and matches only a list
// entry written the same way.
std::string lowerTrimmed(std::string_view word) {
    std::u32string cps = toCodePoints(word);
    size_t b = 0, e = cps.size();
    while (b < e && isWhite(cps[b]))
        ++b;
    while (e > b && isWhite(cps[e - 1]))
        --e;
    std::string out = fromCodePoints(std::u32string_view(cps).substr(b, e - b));
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace

// Special characters become blanks first, so "hey,you" is tested as "hey" and "you". An entry
// "cat" in the whole list matches only "cat", in the prefix list also "cats", and in the inside
// list even "bobcats".
bool ZELUtil::containsBadWords(std::string_view text) {
    std::string cleaned(text);
    for (char& c : cleaned) {
        if (specialChars.find(c) != std::string::npos)
            c = ' ';
    }
    // Entries have to be in lower case to match, and must not be empty: an empty entry in the
    // inside or prefix list would match every word.
    const BadWordLists& lists = badWords();
    size_t start = 0;
    while (start <= cleaned.size()) {
        size_t end = cleaned.find(' ', start);
        if (end == std::string::npos)
            end = cleaned.size();
        const std::string word = lowerTrimmed(std::string_view(cleaned).substr(start, end - start));
        if (!word.empty()) {
            for (const auto& w : lists.whole)
                if (word == w)
                    return true;
            for (const auto& w : lists.inside)
                if (word.find(w) != std::string::npos)
                    return true;
            for (const auto& w : lists.prefix)
                if (word.rfind(w, 0) == 0)
                    return true;
        }
        start = end + 1;
    }
    return false;
}

// Joining the pieces gives the text back, blanks included. With length 8 and breakAtBlank, "hello
// big world" becomes "hello", " big" and " world": the blank at a cut opens the next piece.
std::vector<std::string> ZELUtil::splitText(std::string_view text, int length, bool breakAtBlank) {
    if (length < 1) {
        engine::Log::errorf("splitText: length {} is below 1", length);
        return {};
    }
    const std::u32string cps = toCodePoints(text);
    const size_t len = static_cast<size_t>(length);
    if (len >= cps.size())
        return {std::string(text)};

    std::vector<std::string> pieces;
    std::u32string_view rest(cps);
    while (len < rest.size()) {
        size_t cut = len;
        if (breakAtBlank) {
            // Starts at len, one past a full piece, so a piece that ends right before a blank
            // keeps its whole length. It stops at 1 because a cut of 0 would remove nothing and
            // loop forever.
            for (size_t i = len; i >= 1; --i) {
                if (rest[i] == U' ') {
                    cut = i;
                    break;
                }
            }
        }
        pieces.push_back(fromCodePoints(rest.substr(0, cut)));
        rest.remove_prefix(cut);
    }
    pieces.push_back(fromCodePoints(rest));
    return pieces;
}

namespace {

// Compares the whole code regardless of case: "ko" matches, a code with a region such as "zh-CN"
// does not.
bool isBlankSpacedLanguage(std::string_view code) {
    std::string up(code);
    for (char& c : up) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return up == "KO" || up == "ZH" || up == "JA" || up == "ZA";
}

// Length of the line piece that starts at pos: up to the last word end before the break, or the
// whole width when the piece holds no white space (the word is cut).
size_t findLineBreak(std::u32string_view text, size_t pos, size_t width) {
    // Reads the character just past the width, so the caller must make sure that more than width
    // characters remain. For "hello world" and width 8 it walks back from index 8 to the blank at
    // 5 and returns 5. The result is 0 when only white space precedes the break; the caller then
    // skips that white space and so still moves on.
    size_t i = pos + width;
    while (!isWhite(text[i])) {
        if (i == pos)
            return width;
        --i;
    }
    while (i > pos && isWhite(text[i - 1]))
        --i;
    return i - pos;
}

} // namespace

// Every line of the result ends in a newline, the last one too: "hello world" at width 8 gives
// "hello\nworld\n". Empty text stays empty.
std::string ZELUtil::wrapText(std::string_view text, int width, std::string_view languageCode) {
    if (width < 1) {
        engine::Log::errorf("wrapText: width {} is below 1", width);
        return std::string(text);
    }
    std::u32string cps = toCodePoints(text);
    // The added blanks count towards the width: "ABCDE" becomes "A B C D E", and width 5 then
    // holds "A B C", which ends up as "ABC" once the blanks are taken out again.
    const bool spaced = isBlankSpacedLanguage(languageCode);
    if (spaced && cps.size() > 1) {
        // A blank between every two characters lets the wrap break anywhere in these scripts.
        std::u32string withBlanks;
        withBlanks.reserve(cps.size() * 2);
        for (size_t i = 0; i < cps.size(); ++i) {
            if (i > 0)
                withBlanks.push_back(U' ');
            withBlanks.push_back(cps[i]);
        }
        cps = std::move(withBlanks);
    }

    const size_t w = static_cast<size_t>(width);
    std::u32string_view all(cps);
    std::u32string out;
    size_t lineStart = 0;
    while (lineStart < all.size()) {
        size_t lineEnd = all.find(U'\n', lineStart);
        if (lineEnd == std::u32string_view::npos)
            lineEnd = all.size();
        if (lineEnd == lineStart) {
            out.push_back(U'\n');
        } else {
            size_t pos = lineStart;
            while (pos < lineEnd) {
                const size_t rest = lineEnd - pos;
                const size_t piece = rest > w ? findLineBreak(all, pos, w) : rest;
                out.append(all.substr(pos, piece));
                out.push_back(U'\n');
                pos += piece;
                // White space at a break is dropped so that the next line starts with a word.
                while (pos < lineEnd && isWhite(all[pos]))
                    ++pos;
            }
        }
        lineStart = lineEnd + 1;
    }

    if (spaced)
        std::erase(out, U' ');
    return fromCodePoints(out);
}

} // namespace game
