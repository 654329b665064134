/*
 * Cuts regions out of RGBA images and checks drawn images against stored PNGs. A comparison first
 * requires equal sizes, then measures how many pixels differ and by how much, and saves the drawn
 * image for inspection when a limit is exceeded. With TESK_UPDATE_REFERENCE_IMAGES set, it stores
 * the image as the new reference instead.
 */
#include "support/pixel_compare.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

namespace tesk::testing {

namespace {

namespace fs = std::filesystem;

const fs::path kData = TESK_TEST_DATA_DIR;

}  // namespace

platform::gl::RgbaImage crop(const platform::gl::RgbaImage& image, int x, int y, int width, int height) {
    platform::gl::RgbaImage out;
    // The corner is clamped first so the room left for the size cannot be negative. In an image
    // 100 wide, x 90 with width 30 gives 10 columns, and x 120 gives none. A negative x moves to 0
    // without shortening the width.
    x = std::clamp(x, 0, image.width);
    y = std::clamp(y, 0, image.height);
    out.width = std::clamp(width, 0, image.width - x);
    out.height = std::clamp(height, 0, image.height - y);
    // Rows are packed without padding, four bytes per pixel, so offsets follow from the width
    // alone.
    const auto stride = static_cast<std::size_t>(image.width) * 4;
    const auto line = static_cast<std::size_t>(out.width) * 4;
    out.pixels.reserve(line * static_cast<std::size_t>(out.height));
    for (int row = y; row < y + out.height; ++row) {
        const auto start = image.pixels.begin() +
                           static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(row) + static_cast<std::size_t>(x) * 4);
        out.pixels.insert(out.pixels.end(), start, start + static_cast<std::ptrdiff_t>(line));
    }
    return out;
}

platform::gl::RgbaImage crop_rows(const platform::gl::RgbaImage& image, int top, int height) {
    return crop(image, 0, top, image.width, height);
}

// No value means the images match; a string is a reason not to pass. Update mode returns "written"
// even on success, so a run that replaces references does not count as a match.
std::optional<std::string> compare_with_reference(const platform::gl::RgbaImage& image, const std::string& name,
                                                  PixelTolerance tolerance) {
    const fs::path reference_path = kData / name;
    if (std::getenv("TESK_UPDATE_REFERENCE_IMAGES") != nullptr) {
        if (auto written = platform::gl::write_png(reference_path, image); !written) return written.error();
        return std::string("written");
    }
    auto reference = platform::gl::read_png(reference_path);
    if (!reference) return fmt::format("{}: {}", name, reference.error());
    // This must come before the loop, which uses offsets from the drawn image to index the stored
    // one.
    if (reference->width != image.width || reference->height != image.height) {
        return fmt::format("{}: stored {}×{}, drawn {}×{}", name, reference->width, reference->height, image.width,
                           image.height);
    }
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(image.pixels[i + c]) - int(reference->pixels[i + c])));
        // A pixel counts once, by its worst channel, alpha included. With a channel tolerance of
        // 2, differences 0, 1, 2, 0 are not counted, yet they still raise largest to 2.
        if (worst > tolerance.channel) ++differing;
        largest = std::max(largest, worst);
    }
    const double fraction = static_cast<double>(differing) / static_cast<double>(image.pixels.size() / 4);
    // Both limits must hold: 50 differing pixels in a 100×100 image give 0.005, reported as
    // 0.500%, but a single pixel beyond tolerance.largest fails the comparison whatever the
    // fraction.
    if (fraction <= tolerance.fraction && largest <= tolerance.largest) return std::nullopt;
    const fs::path actual = fs::temp_directory_path() / ("actual_" + name);
    (void)platform::gl::write_png(actual, image);
    return fmt::format("{} differs in {:.3f}% of the pixels (largest channel difference {}); see {}", name,
                       fraction * 100, largest, actual.string());
}

}  // namespace tesk::testing
