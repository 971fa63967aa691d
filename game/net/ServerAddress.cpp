#include "net/ServerAddress.h"

#include <arpa/inet.h>

#include <cctype>

namespace game {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Labels of letters, digits and inner hyphens, at most 63 each and 253 in all; a trailing dot is allowed.
bool isHostName(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > 253) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        start = end + 1;
    }
    // All digits and dots reads as a broken IPv4 address, not a name.
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return true;
    }
    return false;
}

} // namespace

std::optional<std::string> parseServerAddress(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // A NUL would end the text early for inet_pton, and no address holds a control character.
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    }
    const std::string candidate(text);
    unsigned char buffer[16];
    if (inet_pton(AF_INET, candidate.c_str(), buffer) == 1 || inet_pton(AF_INET6, candidate.c_str(), buffer) == 1)
        return candidate;
    if (isHostName(text)) return std::string(text);
    return std::nullopt;
}

} // namespace game
