/*
 * Renders the reference scene offscreen and compares it with a stored PNG, and also checks scaling
 * and the PNG reader and writer. The text system shapes the scene's text and owns the atlas that
 * the renderer is created with, so it is set up first. The comparison tolerates small differences
 * in rasterising, and an environment variable switches the test from comparing to rewriting the
 * stored image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_renderer.hpp"
#include "platform/text/font_text_system.hpp"
#include "reference_scene.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform::gl {
namespace {

// Three parent_path() calls climb from this source file to the tests directory. The path is fixed
// at compile time, so the source tree must be in place when the test runs.
const std::filesystem::path kReference =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "ui_backend_reference.png";

struct Difference {
    double differing_fraction = 0;  // pixels with any channel off by more than 2
    int largest = 0;
};

// Takes the worst of the four channels as a pixel's difference: 20 against 23 in green alone gives
// 3 and counts as differing. Both images must have the same size and not be empty, since b is read
// at a's indices and the pixel count is the divisor.
Difference compare(const RgbaImage& a, const RgbaImage& b) {
    Difference result;
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        if (worst > 2) ++differing;
        result.largest = std::max(result.largest, worst);
    }
    result.differing_fraction = static_cast<double>(differing) / static_cast<double>(a.pixels.size() / 4);
    return result;
}

TEST(OffscreenRendering, FixedSceneMatchesTheStoredImage) {
    auto text = text::FontTextSystem::create();
    ASSERT_TRUE(text) << text.error();
    auto renderer = OffscreenRenderer::create((*text)->atlas());
    ASSERT_TRUE(renderer) << renderer.error();
    const auto scene = testing::reference_scene(**text);
    ASSERT_TRUE((*renderer)->draw(scene, ui::rgb(0x1e1f22)));
    // Batched by program, clips included: a handful of draw calls for the whole scene.
    EXPECT_LE((*renderer)->renderer().last_draw_calls(), 10);
    auto image = (*renderer)->read_image();
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 480);
    ASSERT_EQ(image->height, 320);

    // Any value of the variable counts, even an empty one. The test then reports itself as
    // skipped, since nothing was compared.
    if (std::getenv("TESK_UPDATE_REFERENCE_IMAGES") != nullptr) {
        ASSERT_TRUE(write_png(kReference, *image));
        GTEST_SKIP() << "reference image written to " << kReference;
    }
    auto reference = read_png(kReference);
    ASSERT_TRUE(reference) << reference.error();
    ASSERT_EQ(reference->width, image->width);
    ASSERT_EQ(reference->height, image->height);
    const auto difference = compare(*image, *reference);
    // Two limits catch two kinds of change. 0.2% of 480 × 320 pixels allows 307 slightly different
    // ones, while a single channel off by more than 64 fails at once.
    if (difference.differing_fraction > 0.002 || difference.largest > 64) {
        const auto actual = std::filesystem::temp_directory_path() / "ui_backend_actual.png";
        (void)write_png(actual, *image);
        ADD_FAILURE() << "the rendered scene differs from " << kReference << " in " << difference.differing_fraction * 100
                      << "% of the pixels (largest channel difference " << difference.largest << "); see " << actual;
    }
}

TEST(OffscreenRendering, ScaleFactorDoublesTheDevicePixels) {
    auto text = text::FontTextSystem::create();
    ASSERT_TRUE(text);
    auto renderer = OffscreenRenderer::create((*text)->atlas());
    ASSERT_TRUE(renderer) << renderer.error();
    ASSERT_TRUE((*renderer)->draw(testing::reference_scene(**text, 2), ui::rgb(0x1e1f22)));
    auto image = (*renderer)->read_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->height, 640);
    // The red circle's centre at logical (255, 81) is red at device (510, 162).
    const auto* pixel = &image->pixels[(162 * 960 + 510) * 4];
    // The exact fill colour 0xe0533a is expected, as the centre is 70 device pixels away from the
    // smoothed edge.
    EXPECT_EQ(pixel[0], 0xe0);
    EXPECT_EQ(pixel[1], 0x53);
    EXPECT_EQ(pixel[2], 0x3a);
}

TEST(OffscreenRendering, PngRoundTripsAndReportsUnreadableFiles) {
    testing::TempDir dir;
    // Some pixels are partly or fully transparent but keep their colour, such as blue with alpha
    // 0. Premultiplying on the way out would lose it and fail the comparison.
    RgbaImage image{3, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255}};
    ASSERT_TRUE(write_png(dir.path() / "a.png", image));
    auto back = read_png(dir.path() / "a.png");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, image.pixels);
    auto missing = read_png(dir.path() / "missing.png");
    ASSERT_FALSE(missing);
    // The error has to name the file, so that a failed load can be traced.
    EXPECT_NE(missing.error().find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace tesk::platform::gl
