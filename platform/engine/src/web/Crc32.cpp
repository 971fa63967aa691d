#include "engine/web/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace engine {

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
    uLong crc = previous;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    // zlib takes a uInt length; feed large inputs in pieces.
    while (left > 0) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
        crc = ::crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace engine
