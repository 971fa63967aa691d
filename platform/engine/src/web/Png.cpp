/*
 * Converts between PNG files in memory and tightly packed RGBA pixels through libpng's simplified
 * API. Decoding reads the header first and checks the size before it reserves memory for pixels,
 * then reads the picture. Failure gives an empty result, with a reason when decoding.
 */
#include "engine/web/Png.h"

#include <png.h>

#include <cstring>

namespace engine {

std::optional<TextureData> decodePng(std::span<const std::uint8_t> file, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<TextureData> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (file.empty()) return fail("empty picture");

    png_image image;
    // libpng expects the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        return fail(std::string("not a PNG picture: ") + image.message);
    }
    // One factor is widened to 64 bits because a 32-bit product can wrap: 65536 by 65536 would
    // come out as 0 and pass the limit.
    if (image.width == 0 || image.height == 0 || image.width > MAX_TEXTURE_SIDE ||
        image.height > MAX_TEXTURE_SIDE ||
        static_cast<std::uint64_t>(image.width) * image.height > MAX_TEXTURE_PIXELS) {
        png_image_free(&image);
        return fail("picture size out of range");
    }
    // The format must be set before PNG_IMAGE_SIZE, which depends on it. RGBA takes 4 bytes a
    // pixel, so a 3 by 2 picture needs 24.
    image.format = PNG_FORMAT_RGBA;
    TextureData out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        std::string why = std::string("damaged PNG picture: ") + image.message;
        png_image_free(&image);
        return fail(why);
    }
    png_image_free(&image);
    return out;
}

std::vector<std::uint8_t> encodePng(const TextureData& texture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width);
    image.height = static_cast<png_uint_32>(texture.height);
    image.format = PNG_FORMAT_RGBA;
    // The pixel buffer must match the size exactly, as libpng reads it without knowing its length.
    // A mismatch gives an empty vector.
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() != PNG_IMAGE_SIZE(image)) {
        return {};
    }
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size needed; the second call writes the file.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, texture.pixels.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.pixels.data(), 0, nullptr)) return {};
    // The second call sets size to the bytes really written, so the vector is cut to that.
    out.resize(size);
    return out;
}

} // namespace engine
