/*
 * Draws a fixed scene off screen and checks the pixels read back, then checks PNG writing and
 * reading without a renderer. The text system comes first in the drawing tests, because the
 * renderer is created from its atlas and the scene shapes its text with the same system. Drawing
 * must succeed before the image is read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_renderer.hpp"
#include "platform/text/font_text_system.hpp"
#include "reference_scene.hpp"
#include "support/pixel_compare.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform::gl {
namespace {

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

    const auto difference = tesk::testing::compare_with_reference(*image, "ui_backend_reference.png", tesk::testing::kExactDrawing);
    // An empty result means the images match, and comparing it with a string is simply false. The
    // word "written" means that an image was stored instead of compared, so the test skips rather
    // than passes.
    if (difference == "written") GTEST_SKIP() << "reference image written";
    EXPECT_FALSE(difference.has_value()) << *difference;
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
    // Row 162 times 960 plus column 510 is pixel 156030, whose red byte is at offset 624120.
    EXPECT_EQ(pixel[0], 0xe0);
    EXPECT_EQ(pixel[1], 0x53);
    EXPECT_EQ(pixel[2], 0x3a);
}

TEST(OffscreenRendering, PngRoundTripsAndReportsUnreadableFiles) {
    testing::TempDir dir;
    // The third pixel is blue with zero alpha, so the exact comparison below fails if hidden
    // colour is dropped.
    RgbaImage image{3, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255}};
    ASSERT_TRUE(write_png(dir.path() / "a.png", image));
    auto back = read_png(dir.path() / "a.png");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, image.pixels);
    auto missing = read_png(dir.path() / "missing.png");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace tesk::platform::gl
