/*
 * Renders a fixed scene off screen through WGL with DirectWrite glyphs and compares the pixels
 * with a stored PNG. The fixture creates the text system first and the renderer on top of its
 * atlas; a test then draws, reads the image back and hands it to compare. An environment variable
 * switches the comparison to rewriting the stored image. A separate test checks the PNG writer and
 * reader that this comparison relies on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_renderer.hpp"
#include "platform/text/windows/dwrite_text_system.hpp"
#include "platform/ui_backend/reference_scene.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform::gl {
namespace {

// The same scene as the Linux pixel test, drawn through WGL with DirectWrite's glyphs; its text
// differs from the FreeType image, so it has a reference image of its own.
const std::filesystem::path kReference = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                                         "data" / "ui_backend_reference_windows.png";

struct Difference {
    double differing_fraction = 0;  // pixels with any channel off by more than 2
    // The worst single channel difference in the whole image, including pixels too close to count
    // as differing.
    int largest = 0;
};

// Both images must have the same size, which the caller asserts first, because b is indexed by the
// length of a. A pixel counts by its worst channel: (10, 10, 10, 255) against (10, 13, 10, 255) is
// off by 3 and counts, while 12 in place of 13 would not.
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
    // Declared before m_renderer so that it is destroyed after it: the renderer is created with
    // this object's atlas.
    std::unique_ptr<text::DWriteTextSystem> m_text;
    std::unique_ptr<OffscreenRenderer> m_renderer;
};

TEST_F(WglRendering, FixedSceneMatchesTheStoredImage) {
    ASSERT_TRUE(m_renderer->draw(testing::reference_scene(*m_text), ui::rgb(0x1e1f22)));
    // Keeps the scene batched: a change that gives each element its own draw call fails here even
    // if the pixels stay right.
    EXPECT_LE(m_renderer->renderer().last_draw_calls(), 10);
    auto image = m_renderer->read_image();
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 480);
    ASSERT_EQ(image->height, 320);
    // In update mode the test ends as skipped, so that a run that compared nothing doesn't show up
    // as a pass.
    if (std::getenv("TESK_UPDATE_REFERENCE_IMAGES") != nullptr) {
        ASSERT_TRUE(write_png(kReference, *image));
        GTEST_SKIP() << "reference image written to " << kReference;
    }
    auto reference = read_png(kReference);
    ASSERT_TRUE(reference) << reference.error();
    ASSERT_EQ(reference->width, image->width);
    ASSERT_EQ(reference->height, image->height);
    const auto difference = compare(*image, *reference);
    // Two limits apply. Of the 480 * 320 = 153600 pixels at most 307 may differ, which leaves room
    // for small edge differences, and no channel may be off by more than 64 anywhere.
    if (difference.differing_fraction > 0.002 || difference.largest > 64) {
        const auto actual = std::filesystem::temp_directory_path() / "ui_backend_actual_windows.png";
        (void)write_png(actual, *image);
        ADD_FAILURE() << "the rendered scene differs from " << kReference << " in " << difference.differing_fraction * 100
                      << "% of the pixels (largest channel difference " << difference.largest << "); see " << actual;
    }
}

TEST_F(WglRendering, ScaleFactorDoublesTheDevicePixels) {
    ASSERT_TRUE(m_renderer->draw(testing::reference_scene(*m_text, 2), ui::rgb(0x1e1f22)));
    auto image = m_renderer->read_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->height, 640);
    // The red circle's centre at logical (255, 81) is red at device (510, 162).
    const auto* pixel = &image->pixels[(162 * 960 + 510) * 4];
    // Rows are 960 pixels of four bytes, so the pixel starts at byte (162 * 960 + 510) * 4 =
    // 624120.
    EXPECT_EQ(pixel[0], 0xe0);
    EXPECT_EQ(pixel[1], 0x53);
    EXPECT_EQ(pixel[2], 0x3a);
}

TEST(WicPng, RoundTripsAndReportsUnreadableFiles) {
    testing::TempDir dir;
    // Six RGBA pixels with alphas 255, 128, 0, 4, 8 and 255. The nearly transparent ones are the
    // hard cases: (1, 2, 3, 4) would lose its colour if it were premultiplied to eight bits on the
    // way.
    RgbaImage image{3, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255}};
    ASSERT_TRUE(write_png(dir.path() / "a.png", image));
    auto back = read_png(dir.path() / "a.png");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    // Fully transparent pixels keep no colour through an encoder that premultiplies.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i + 3] == 0) continue;
        for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(back->pixels[i + c], image.pixels[i + c]) << i + c;
    }
    auto missing = read_png(dir.path() / "missing.png");
    ASSERT_FALSE(missing);
    // The error has to name the file that could not be read.
    EXPECT_NE(missing.error().find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace tesk::platform::gl
