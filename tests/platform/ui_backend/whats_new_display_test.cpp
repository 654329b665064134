// The What's New window on a real X display: asking twice gives one window, and it keeps the
// colours it opened with.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdl/sdl_platform.hpp"
#include "presentation/whats_new/whats_new.hpp"
#include "support/display/xvfb_display.hpp"

namespace tesk::platform::sdl {
namespace {

using presentation::whats_new::WhatsNew;

TEST(WhatsNewDisplay, TwoRequestsGiveOneWindowThatKeepsItsColours) {
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    auto created = SdlPlatform::create();
    ASSERT_TRUE(created) << created.error();
    std::shared_ptr<SdlPlatform> platform = std::move(*created);
    ui::App app(platform, 1);
    // The two requests can be told apart below only while these themes have different backgrounds.
    const auto dark = presentation::theme::theme_colors(presentation::theme::BUILTIN_THEMES[0]);
    const auto light = presentation::theme::theme_colors(presentation::theme::BUILTIN_THEMES[1]);
    // The results start with values that fail the expectations, so a window that never appears
    // can't pass the test.
    std::size_t windows_seen = 0;
    bool kept_colours = false;
    bool shows_heading = false;
    app.run([&](ui::App& a) {
        presentation::whats_new::open_whats_new(dark, a);
        // The second request brings other colours on purpose: had it replaced or recoloured the
        // first window, the background would no longer equal the dark one.
        presentation::whats_new::open_whats_new(light, a);
        // Give the window a few frames, then look and quit.
        a.start_timer(std::chrono::milliseconds(600), [&](ui::App& inner) {
             const auto open = inner.windows_with_root<WhatsNew>();
             windows_seen = open.size();
             if (!open.empty()) {
                 // The root handle has to be upgraded before use and may give nothing;
                 // kept_colours then stays false.
                 if (auto root = open[0].root.upgrade()) kept_colours = root->get().colors().background == dark.background;
                 if (ui::Window* w = inner.window(open[0].id)) {
                     shows_heading = w->bounds_of(ui::ElementId("release-notes")).has_value();
                 }
             }
             // Quitting ends run, so the expectations are checked after the timer callback has
             // stored its results.
             inner.quit();
         }).detach();
    });
    EXPECT_EQ(windows_seen, 1u);
    EXPECT_TRUE(kept_colours);
    EXPECT_TRUE(shows_heading);
}

}  // namespace
}  // namespace tesk::platform::sdl
