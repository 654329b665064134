/*
 * Reads and writes PNG files through libpng's simplified API, asking for 8-bit RGBA both ways so
 * that the bytes pass to and from RgbaImage without reordering.
 */
#include "platform/gl/image_file.hpp"

#include <png.h>

#include <fmt/format.h>

namespace tesk::platform::gl {

Result<bool> write_png(const std::filesystem::path& path, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, so pixels must hold width * height * 4 bytes:
    // 40000 for a 100 by 100 image.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
        return fail(fmt::format("The image {} could not be written: {}", path.string(), png.message));
    }
    return true;
}

Result<RgbaImage> read_png(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return fail(fmt::format("The image {} could not be read: {}", path.string(), png.message));
    }
    // Reading the header fills in the file's own format, so ours is set after it, and before
    // PNG_IMAGE_SIZE, whose result depends on it.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return fail(fmt::format("The image {} could not be decoded: {}", path.string(), png.message));
    }
    return image;
}

}  // namespace tesk::platform::gl
