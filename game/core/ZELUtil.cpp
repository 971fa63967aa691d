#include "core/ZELUtil.h"

#include "l10n/Localization.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace game {

std::optional<BadWordLists> ZELUtil::parseBadWords(std::string_view json) {
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    BadWordLists lists;
    auto read = [&](const char* key, std::vector<std::string>& into) {
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_array())
            return false;
        for (const auto& w : *it) {
            if (!w.is_string() || w.get<std::string>().empty())
                return false;
            into.push_back(w.get<std::string>());
        }
        return true;
    };
    if (!read("whole", lists.whole) || !read("inside", lists.inside) || !read("prefix", lists.prefix))
        return std::nullopt;
    return lists;
}

// Until the engine log is in: temporary plumbing.
std::string ZELUtil::currentLanguageCode() { return l10n::Localization::shared().language(); }
void ZELUtil::logSplitLengthError(int length) { std::fprintf(stderr, "splitText: length %d below 1\n", length); }
void ZELUtil::logWrapWidthError(int width) { std::fprintf(stderr, "wrapText: width %d below 1\n", width); }
const BadWordLists& ZELUtil::badWords() {
    static BadWordLists lists;
    return lists;
}
std::string ZELUtil::wrapText(std::string_view text, int width) {
    return wrapText(text, width, currentLanguageCode());
}

} // namespace game
