#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// Player texts are UTF-8; lengths, cuts and filler positions count characters, never bytes,
// so a piece or a padded value never splits a character.
std::u32string toCodePoints(std::string_view utf8);
std::string fromCodePoints(std::u32string_view codePoints);

} // namespace game
