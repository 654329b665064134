/*
 * Renders the main window with the File menu open through an offscreen GL platform and compares
 * the pixels with a stored PNG. A small share of slightly different pixels passes; a wider or
 * stronger difference fails and leaves the actual image in the temp directory. When an environment
 * variable asks for it, the render replaces the stored image and the test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "frame_fixture.hpp"
#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_platform.hpp"

namespace tesk::presentation::app {
namespace {

// Three parents up from this source file is tests/, so the image lives in tests/data.
const std::filesystem::path kReference =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "frame_file_menu.png";

// The share of pixels with a channel off by more than 2, and the largest channel difference.
std::pair<double, int> difference(const platform::gl::RgbaImage& a, const platform::gl::RgbaImage& b) {
    // Both images must have the same size: only a bounds the loop, and b is read at the same
    // index.
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        if (worst > 2) ++differing;
        largest = std::max(largest, worst);
    }
    return {static_cast<double>(differing) / static_cast<double>(a.pixels.size() / 4), largest};
}

TEST(FramePixels, FileMenuOverTheEmptyWindowMatchesTheStoredImage) {
    auto platform = platform::gl::OffscreenPlatform::create();
    ASSERT_TRUE(platform) << platform.error();
    testing::FrameHarness h(*platform, (*platform)->headless());
    h.open();
    h.press("alt-f");
    ASSERT_EQ(h.view().menu_phase, MenuPhase::Open);
    auto image = (*platform)->render(h.input());
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 1280);
    ASSERT_EQ(image->height, 800);

    // Only presence counts, not the value. The size checks above run first, so a render of another
    // size cannot become the reference.
    if (std::getenv("TESK_UPDATE_REFERENCE_IMAGES") != nullptr) {
        ASSERT_TRUE(platform::gl::write_png(kReference, *image));
        GTEST_SKIP() << "reference image written to " << kReference;
    }
    auto reference = platform::gl::read_png(kReference);
    ASSERT_TRUE(reference) << reference.error();
    ASSERT_EQ(reference->width, image->width);
    ASSERT_EQ(reference->height, image->height);
    const auto [fraction, largest] = difference(*image, *reference);
    // At 1280 x 800, 0.002 allows 2048 differing pixels; a single channel off by 65 fails on its
    // own.
    if (fraction > 0.002 || largest > 64) {
        const auto actual = std::filesystem::temp_directory_path() / "frame_file_menu_actual.png";
        (void)platform::gl::write_png(actual, *image);
        ADD_FAILURE() << "the frame differs from " << kReference << " in " << fraction * 100
                      << "% of the pixels (largest channel difference " << largest << "); see " << actual;
    }
}

}  // namespace
}  // namespace tesk::presentation::app
