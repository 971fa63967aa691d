#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The game server's address as configuration or the address file gives it: blanks and line ends around it
// removed, then accepted only as a host name or an IPv4 / IPv6 address. None for anything else.
std::optional<std::string> parseServerAddress(std::string_view text);

} // namespace game
