#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// The CRC-32 of zip and PNG (zlib's), the checksum bundle addresses carry.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);

} // namespace engine
