/*
 * Runs the complete app on an SDL window in a virtual X display while a second thread plays the
 * user. The app's run() holds the test's own thread until quit() is called. Meanwhile the driver
 * drags the caption, clicks the close button and raises SIGTERM, and callbacks record what
 * arrives. Both close requests go through the same hook; the first is refused and the second ends
 * the run, after which the driver is joined and the records are checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <csignal>
#include <thread>

#include "platform/sdl/sdl_platform.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"
#include "support/display/x_test_input.hpp"
#include "support/display/xvfb_display.hpp"

namespace tesk::platform::sdl {
namespace {

// A window with a client-drawn title bar: a caption strip with a close button at its right end.
struct TitleBarView {
    ui::Element render(ui::Window&, ui::App&) {
        return ui::div().size_full().flex_col().bg(ui::rgb(0x1e1f22)).child(
            ui::div()
                .flex_row()
                .h(ui::px(32))
                .bg(ui::rgb(0x2b2d31))
                .window_control_area(ui::WindowControlArea::Caption)
                .child(ui::div().flex_grow())
                .child(ui::div().w(ui::px(46)).h(ui::px(32)).window_control_area(ui::WindowControlArea::Close)));
    }
};

TEST(SdlApp, TheFrameworkRunsOnRealWindows) {
    // The display is started first because the platform and the input connection both work on it.
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    auto created = SdlPlatform::create();
    ASSERT_TRUE(created) << created.error();
    std::shared_ptr<SdlPlatform> platform = std::move(*created);
    auto input = testing::XTestInput::connect();
    ASSERT_TRUE(input) << input.error();
    auto& pointer = **input;

    ui::App app(platform, 1);
    int close_asked = 0;
    bool moved = false;
    std::thread driver;
    // Atomic because the test's thread sets it while the driver thread reads it.
    std::atomic<bool> finished = false;
    ui::Subscription bounds_observer;
    app.run([&](ui::App& a) {
        ui::WindowOptions options;
        options.title = "Tesk";
        options.bounds.restore = ui::Bounds::from_xywh(100, 100, 600, 400);
        options.system_title_bar = false;
        auto handle = a.open_window<TitleBarView>(options, [](ui::Window&, ui::App& inner) {
            return inner.new_entity<TitleBarView>([](ui::WeakEntity<TitleBarView>) { return TitleBarView{}; });
        });
        ASSERT_TRUE(handle) << handle.error().to_string();
        ui::Window* window = a.window(handle->id);
        window->on_should_close([&](ui::Window&, ui::App& inner) {
            // Returning false keeps the window open, so the signal still finds it after the click.
            // The run ends through quit(), not through the window closing.
            ++close_asked;
            // The second request (the signal) is agreed to, which ends the run.
            if (close_asked == 2) inner.quit();
            return false;
        });
        // Drag the caption once the first frame is up, then press close, then send SIGTERM.
        window->on_next_frame([&](ui::Window&, ui::App&) {
            // The input comes from its own thread because sleeping in this callback would hold up
            // the event loop that has to handle it.
            driver = std::thread([&] {
                const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); };
                pause();
                // Inside the window this is (200, 15), on the caption. The drag of (50, 30) takes
                // the origin from (100, 100) to (150, 130), which the bounds observer looks for.
                pointer.move_pointer(300, 115);
                pause();
                pointer.button(1, true);
                pause();
                pointer.move_pointer(350, 145);
                pause();
                pointer.button(1, false);
                pause();
                // The moved window's close button starts at x 554 of 600, so the point (580, 15)
                // within the window hits it.
                pointer.move_pointer(150 + 600 - 20, 130 + 15);
                pause();
                pointer.button(1, true);
                pointer.button(1, false);
                pause();
                std::raise(SIGTERM);
                // Should the hook not end the run, the test still ends.
                for (int wait = 0; wait < 300 && !finished; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                platform->quit();
            });
        });
        bounds_observer = window->observe_bounds([&](ui::Window& w, ui::App&) {
            if (w.platform_window()->bounds().origin == (ui::Point{150, 130})) moved = true;
        });
    });
    finished = true;
    // The driver uses this function's locals by reference, and destroying a thread that is still
    // joinable would terminate the process.
    driver.join();
    EXPECT_TRUE(moved);
    EXPECT_EQ(close_asked, 2);
}

}  // namespace
}  // namespace tesk::platform::sdl
