// Wire objects as the fuzz targets decode them: the client connection's bounds on frame size, depth and
// element count, so a target spends its time in the reader under test rather than in huge decodes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "gswire/Codec.h"

namespace fuzz {

inline auto decodeBounded(std::span<const std::uint8_t> bytes) {
    gs::Limits limits;
    limits.maxFrameBytes = 1 << 16;
    limits.maxDepth = 8;
    limits.maxElements = 1024;
    return gs::decodePayload(bytes, limits);
}

}  // namespace fuzz
