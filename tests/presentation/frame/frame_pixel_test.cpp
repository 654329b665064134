/*
 * Opens the File menu by keyboard in a headless window, renders that frame offscreen and compares
 * it with a stored image. The menu phase and the image size are checked first, so a wrong state
 * fails before pixels are compared.
 */
#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "platform/gl/offscreen_platform.hpp"
#include "support/pixel_compare.hpp"

namespace tesk::presentation::app {
namespace {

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

    const auto difference = tesk::testing::compare_with_reference(*image, "frame_file_menu.png", tesk::testing::kExactDrawing);
    if (difference == "written") GTEST_SKIP() << "reference image written";
    // An empty result means a match; the message dereferences it only when the expectation fails.
    EXPECT_FALSE(difference.has_value()) << *difference;
}

}  // namespace
}  // namespace tesk::presentation::app
