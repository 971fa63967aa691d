#pragma once

#include <string>
#include <string_view>

namespace game {

// A copy of the text without the blanks and line breaks around it.
inline std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

} // namespace game
