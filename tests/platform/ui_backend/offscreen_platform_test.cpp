/*
 * Renders a small view through the app layer into an image, without a display, and checks it by
 * reading pixels. The app opens the window and runs until it has no more work, then the platform
 * saves its headless window as a PNG, which is read back. Sampling the file covers layout,
 * painting, text and image writing in one pass.
 */
#include <gtest/gtest.h>

#include "platform/gl/offscreen_platform.hpp"
#include "support/temp_dir.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"

namespace tesk::platform::gl {
namespace {

struct PanelView {
    ui::Element render(ui::Window&, ui::App&) {
        return ui::div()
            .size_full()
            .bg(ui::rgb(0x202225))
            .p(ui::px(20))
            .child(ui::div()
                       .w(ui::px(300))
                       .h(ui::px(60))
                       .bg(ui::rgb(0x3b6fd4))
                       .rounded(8)
                       .p(ui::px(12))
                       .text_color(ui::rgb(0xffffff))
                       .font_family("Segoe UI")
                       .child(ui::text("Привет, Tesk")));
    }
};

TEST(OffscreenPlatform, ViewsOfTheLayerRenderIntoImagesWithRealFonts) {
    // At scale 1 a logical pixel is one image pixel, so layout coordinates can be used for
    // sampling as they are.
    auto platform = OffscreenPlatform::create({ui::Size{400, 200}, 1, {}});
    ASSERT_TRUE(platform) << platform.error();
    ui::App app(*platform, 1);
    ui::WindowOptions options;
    options.title = "Panel";
    auto window = app.open_window<PanelView>(options, [](ui::Window&, ui::App& a) {
        return a.new_entity<PanelView>([](ui::WeakEntity<PanelView>) { return PanelView{}; });
    });
    ASSERT_TRUE(window) << window.error().to_string();
    app.run_until_parked();
    auto* headless = (*platform)->headless().last_window();
    ASSERT_NE(headless, nullptr);

    testing::TempDir dir;
    ASSERT_TRUE((*platform)->save_png(*headless, dir.path() / "panel.png"));
    auto image = read_png(dir.path() / "panel.png");
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 400);
    ASSERT_EQ(image->height, 200);
    auto pixel = [&](int x, int y) {
        const auto* p = &image->pixels[static_cast<std::size_t>((y * 400 + x) * 4)];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{0x20, 0x22, 0x25}));
    // The inner box covers x 20 to 320 and y 20 to 80; this point is in its fill, well to the
    // right of the short text.
    EXPECT_EQ(pixel(300, 60), (std::array<int, 3>{0x3b, 0x6f, 0xd4}));
    // The corner's circle has its centre at (28, 28) and radius 8. The centre of this pixel is
    // about 9.2 away, so the background shows.
    EXPECT_EQ(pixel(21, 21), (std::array<int, 3>{0x20, 0x22, 0x25})) << "the rounded corner is cut";
    // The text drew white ink inside the panel's padding.
    int ink = 0;
    // The 12 px padding puts the text area at y 32 to 68. The fill's red is 0x3b, so a red value
    // above 0xd0 can only come from the white glyphs.
    for (int y = 32; y < 68; ++y) {
        for (int x = 32; x < 200; ++x) ink += pixel(x, y)[0] > 0xd0 ? 1 : 0;
    }
    EXPECT_GT(ink, 40);
}

}  // namespace
}  // namespace tesk::platform::gl
