#include "ui/RichTextTools.h"

namespace game {
namespace {

constexpr std::string_view END_MARK = "[-]";
constexpr std::string_view CLOSE_TAG = "</color>";

std::string openTag(std::string_view six) {
    std::string tag = "<color=#";
    tag.append(six);
    tag += '>';
    return tag;
}

void removeAll(std::string& text, std::string_view what) {
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) text.erase(pos, what.size());
}

// The 8 characters of a bracket at `i` whose seventh following character closes it ("[xxxxxx]").
bool closesAt(const std::string& text, std::size_t i) {
    return RichTextTools::isValidIndex(text, long(i) + 7) && text[i + 7] == ']';
}

// Replaces the first occurrence of the 8 characters at `i` (which is the code itself, as `i` is the
// first "[") by the opening tag of its six characters.
void replaceCode(std::string& text, std::size_t i) {
    const std::string code = text.substr(i, 8);
    const std::size_t at = text.find(code);
    text.replace(at, 8, openTag(std::string_view(code).substr(1, 6)));
}

} // namespace

bool RichTextTools::isColourCode(std::string_view six) {
    if (six.size() != 6) return false;
    for (char c : six)
        if ((c >= 'G' && c <= 'Z') || (c >= 'g' && c <= 'z')) return false;
    return true;
}

bool RichTextTools::isValidIndex(std::optional<std::string_view> text, long index) {
    return text && index >= 0 && index < long(text->size());
}

std::string RichTextTools::convertCodes(std::string text) {
    for (;;) {
        const std::size_t i = text.find('[');
        if (i == std::string::npos || !closesAt(text, i)) return text;
        if (!isColourCode(std::string_view(text).substr(i + 1, 6))) return text;
        replaceCode(text, i);
    }
}

int RichTextTools::countCodes(std::string text) {
    int count = 0;
    for (;;) {
        const std::size_t i = text.find('[');
        if (i == std::string::npos || !closesAt(text, i)) return count;
        if (isColourCode(std::string_view(text).substr(i + 1, 6))) ++count;
        // Replaced whatever it is, so the scan moves past it.
        replaceCode(text, i);
    }
}

std::string RichTextTools::convertRuns(std::string text) {
    for (;;) {
        removeAll(text, END_MARK);
        const std::size_t i = text.find('[');
        if (i == std::string::npos || !isValidIndex(text, long(i) + 7)) return text;
        if (!isColourCode(std::string_view(text).substr(i + 1, 6)) || text[i + 7] != ']') return text;
        replaceCode(text, i);
        const std::size_t j = text.find('[');
        if (j != std::string::npos && closesAt(text, j)) text.insert(j, CLOSE_TAG);
        else text.append(CLOSE_TAG);
    }
}

std::string RichTextTools::toRichText(std::optional<std::string_view> text) {
    if (!text) return {};
    if (text->find(END_MARK) == std::string::npos) return convertRuns(std::string(*text));

    std::string result;
    int counter = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text->find(END_MARK, start);
        const std::string piece(text->substr(start, end == std::string::npos ? std::string::npos : end - start));
        std::string converted = convertCodes(piece);
        if (converted == piece) {
            result += piece;
        } else {
            if (const int n = countCodes(piece); n >= 2) counter += n;
            result += converted;
            result += CLOSE_TAG;
        }
        if (end == std::string::npos) break;
        start = end + END_MARK.size();
    }
    for (int k = 1; k < counter; ++k) result += CLOSE_TAG;
    return result;
}

} // namespace game
