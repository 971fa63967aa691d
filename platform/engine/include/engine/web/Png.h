#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A decoded picture: 8-bit RGBA, rows top to bottom.
struct TextureData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Pictures larger than this on either side, or of more pixels in all, are refused, so a hostile header
// cannot make us allocate (8192 by 8192 RGBA would be 256 MB).
inline constexpr int MAX_TEXTURE_SIDE = 8192;
inline constexpr std::uint64_t MAX_TEXTURE_PIXELS = 4096ull * 4096ull;

// Decodes a PNG file of any colour type to RGBA. None (with the reason in error) on a damaged file.
std::optional<TextureData> decodePng(std::span<const std::uint8_t> file, std::string* error = nullptr);
// Encodes RGBA pixels as a PNG file (tools and tests).
std::vector<std::uint8_t> encodePng(const TextureData& texture);

} // namespace engine
