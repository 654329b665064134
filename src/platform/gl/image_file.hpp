#pragma once
// PNG files of RGBA images: screenshots of rendered views and the reference images of pixel tests.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "domain/result.hpp"

namespace tesk::platform::gl {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, straight alpha, top row first
};

Result<bool> write_png(const std::filesystem::path& path, const RgbaImage& image);
Result<RgbaImage> read_png(const std::filesystem::path& path);

}  // namespace tesk::platform::gl
