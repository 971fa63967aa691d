#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// The one fixed 32-bit hash of a text, over its UTF-16 code units (two interleaved djb2 runs). Stored values
// depend on it: the intro key on phones and the serial hash "hc" of saved items. Never change it.
std::int32_t stringHash32(std::string_view text);

} // namespace game
