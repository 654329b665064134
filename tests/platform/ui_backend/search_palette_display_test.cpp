// The search palette on a real window: Shift pressed twice opens it, and a key typed on a Russian
// keyboard layout reaches the matcher as the Cyrillic letter it produces.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "infrastructure/git_cli/git_cli.hpp"
#include "platform/process/environment.hpp"
#include "platform/process/process.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/display/x_test_input.hpp"
#include "support/display/xvfb_display.hpp"
#include "support/fake_updater.hpp"

namespace tesk::platform::sdl {
namespace {

using presentation::app::Tesk;

// These are X keysyms: they name the symbol a key produces under the active layout, not the
// physical key.
constexpr unsigned long kShiftL = 0xffe1;
constexpr unsigned long kCyrillicO = 0x6cf;  // "о", on the key of "j"
constexpr unsigned long kCyrillicShcha = 0x6dd;  // "щ", on the key of "o"

// The child process finds the X server through the inherited environment, so a display must be
// running before this is called. A program that could not be started and one that exits with a
// non-zero status both give false.
bool set_keyboard_layout(const std::string& layout) {
    ProcessRequest request{"setxkbmap", {layout}, Environment::inherit(), std::nullopt};
    auto ran = run_process(request);
    return ran && ran->status == 0;
}

TEST(SearchPaletteDisplay, ShiftShiftOpensItAndCyrillicKeysReachTheQuery) {
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    // The layout is switched before the platform and the input connection are created, so both
    // start out with the Russian keymap.
    ASSERT_TRUE(set_keyboard_layout("ru")) << "setxkbmap ru failed";
    auto created = SdlPlatform::create();
    ASSERT_TRUE(created) << created.error();
    std::shared_ptr<SdlPlatform> platform = std::move(*created);
    auto input = testing::XTestInput::connect();
    ASSERT_TRUE(input) << input.error();
    auto& keys = **input;

    ui::App app(platform, 1);
    presentation::app::register_actions(app.action_registry());
    app.bind_keys(presentation::app::key_bindings());
    // The callbacks below capture these locals by reference. They stay valid because run returns,
    // and the driver thread is joined, before the test function ends.
    std::optional<ui::Entity<Tesk>> view;
    std::thread driver;
    std::atomic<bool> opened_seen = false;
    std::string query;
    app.run([&](ui::App& a) {
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        presentation::app::TeskArgs args;
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<testing::FakeUpdater>();
        ui::WindowOptions options;
        options.title = "Tesk";
        options.bounds.restore = ui::Bounds::from_xywh(100, 100, 1000, 700);
        options.system_title_bar = false;
        auto handle = a.open_window<Tesk>(options, [&](ui::Window& window, ui::App& inner) {
            return Tesk::create(std::move(args), window, inner);
        });
        ASSERT_TRUE(handle) << handle.error().to_string();
        view = handle->root.upgrade();
        // The driver thread starts from a frame callback, so no key is sent before the window has
        // reached its first frame.
        a.window(handle->id)->on_next_frame([&](ui::Window&, ui::App&) {
            driver = std::thread([&] {
                const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
                pause();
                // Each round is a full press and release, which makes two separate taps 40 ms
                // apart instead of one held key.
                for (int i = 0; i < 2; ++i) {
                    keys.key(kShiftL, true);
                    keys.key(kShiftL, false);
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                }
                pause();
                // "щ" is typed before "о", which gives the "що" expected at the end.
                for (unsigned long sym : {kCyrillicShcha, kCyrillicO}) {
                    keys.key(sym, true);
                    keys.key(sym, false);
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                }
                pause();
                // The driver thread doesn't touch the view itself: it posts the look at the
                // palette to the app, and the same callback then quits.
                a.post([&](ui::App& inner) {
                    view->update([&](Tesk& v) {
                        opened_seen = v.search_palette.has_value();
                        // With no palette open the query stays empty, so both expectations fail.
                        if (v.search_palette) query = v.search_palette->query;
                    });
                    inner.quit();
                });
            });
        });
    });
    // The thread exists only if the frame callback ran. Destroying a std::thread that is still
    // joinable would terminate the process.
    if (driver.joinable()) driver.join();
    EXPECT_TRUE(opened_seen) << "Shift Shift opens the palette";
    EXPECT_EQ(query, "що");
}

}  // namespace
}  // namespace tesk::platform::sdl
