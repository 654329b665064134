/*
 * Draws the shared reference scene off screen on Windows and checks size, colours and stored
 * image, then checks PNG files by a round trip. The fixture creates the text system first and
 * builds the renderer on its atlas; the tests then draw the scene with that same text system and
 * read the image back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_renderer.hpp"
#include "platform/text/windows/dwrite_text_system.hpp"
#include "platform/ui_backend/reference_scene.hpp"
#include "support/pixel_compare.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform::gl {
namespace {

// The order of the members matters: they are destroyed in reverse, so the renderer goes before the
// text system whose atlas it was created from.
class WglRendering : public ::testing::Test {
protected:
    void SetUp() override {
        auto text = text::DWriteTextSystem::create();
        ASSERT_TRUE(text) << text.error();
        m_text = std::move(*text);
        auto renderer = OffscreenRenderer::create(m_text->atlas());
        ASSERT_TRUE(renderer) << renderer.error();
        m_renderer = std::move(*renderer);
    }
    std::unique_ptr<text::DWriteTextSystem> m_text;
    std::unique_ptr<OffscreenRenderer> m_renderer;
};

// The same scene as the Linux pixel test, drawn through WGL with DirectWrite's glyphs; its text
// differs from the FreeType image, so it has a reference image of its own.
TEST_F(WglRendering, FixedSceneMatchesTheStoredImage) {
    ASSERT_TRUE(m_renderer->draw(testing::reference_scene(*m_text), ui::rgb(0x1e1f22)));
    EXPECT_LE(m_renderer->renderer().last_draw_calls(), 10);
    auto image = m_renderer->read_image();
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 480);
    ASSERT_EQ(image->height, 320);
    const auto difference = tesk::testing::compare_with_reference(*image, "ui_backend_reference_windows.png", tesk::testing::kExactDrawing);
    // A stored image is no comparison, so the run counts as skipped. After a match the optional is
    // empty and this condition is false.
    if (difference == "written") GTEST_SKIP() << "reference image written";
    EXPECT_FALSE(difference.has_value()) << *difference;
}

TEST_F(WglRendering, ScaleFactorDoublesTheDevicePixels) {
    ASSERT_TRUE(m_renderer->draw(testing::reference_scene(*m_text, 2), ui::rgb(0x1e1f22)));
    auto image = m_renderer->read_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->height, 640);
    // The red circle's centre at logical (255, 81) is red at device (510, 162).
    const auto* pixel = &image->pixels[(162 * 960 + 510) * 4];
    // Rows count from the top. Counted from the bottom, row 162 of 640 would be device row 477
    // from the top, a different place in the scene.
    EXPECT_EQ(pixel[0], 0xe0);
    EXPECT_EQ(pixel[1], 0x53);
    EXPECT_EQ(pixel[2], 0x3a);
}

TEST(WicPng, RoundTripsAndReportsUnreadableFiles) {
    testing::TempDir dir;
    RgbaImage image{3, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255}};
    ASSERT_TRUE(write_png(dir.path() / "a.png", image));
    auto back = read_png(dir.path() / "a.png");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    // Fully transparent pixels keep no colour through an encoder that premultiplies.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        // This leaves out just the third pixel, bytes 8 to 11. The pixels with alpha 4 and 8 are
        // still compared exactly, although premultiplying at such low alpha can easily lose
        // colour.
        if (image.pixels[i + 3] == 0) continue;
        for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(back->pixels[i + c], image.pixels[i + c]) << i + c;
    }
    auto missing = read_png(dir.path() / "missing.png");
    ASSERT_FALSE(missing);
    // The error has to name the file, so that a caller can show it as it is.
    EXPECT_NE(missing.error().find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace tesk::platform::gl
