// Real key presses into the filter fields on an X server: the keys and their typed text come
// through the backend's key and text-input events, with a layout that needs AltGr for "@".

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "infrastructure/git_cli/git_cli.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/display/x_test_input.hpp"
#include "support/display/xvfb_display.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::app {
namespace {

constexpr unsigned long kControl = 0xffe3, kShift = 0xffe1, kAltGr = 0xfe03;
// The letters are the unshifted ones; a capital needs kShift held in the same press.
constexpr unsigned long kA = 0x61, kB = 0x62, kF = 0x66, kQ = 0x71;

// The display and its layout are set up before the platform and the input connection are created,
// so both start out with the German layout. The window then gets real presses, and results are
// awaited by polling because they arrive through the event queue.
TEST(FilterKeysOnX11, AltGrTextIsTypedAndControlShortcutsReachTheirBindings) {
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    // A German layout: AltGr+Q types "@".
    ASSERT_EQ(std::system("setxkbmap de"), 0) << "setxkbmap (x11-xkb-utils) could not set the layout";
    auto created = platform::sdl::SdlPlatform::create();
    ASSERT_TRUE(created) << created.error();
    std::shared_ptr<platform::sdl::SdlPlatform> platform = std::move(*created);
    auto input = testing::XTestInput::connect();
    ASSERT_TRUE(input) << input.error();

    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "1\n"}});

    ui::App app(platform, 2);
    // Without the registered actions and their bindings, Ctrl+F and Ctrl+B below would have
    // nothing to reach.
    register_actions(app.action_registry());
    app.bind_keys(key_bindings());
    TeskArgs args;
    auto git = std::make_shared<infrastructure::git_cli::GitCli>();
    args.reader = git;
    args.runner = git;
    args.updater = std::make_shared<testing::FakeUpdater>();
    args.repository_arg = repo.root();
    ui::WindowOptions options;
    options.title = "Tesk";
    options.bounds.restore = ui::Bounds::from_xywh(100, 100, 900, 600);
    ui::Window* window = nullptr;
    // The callback stores the window pointer while the window is being opened, and it moves args
    // away, so args must not be read afterwards.
    auto opened = app.open_window<Tesk>(options, [&](ui::Window& w, ui::App& a) {
        window = &w;
        return Tesk::create(std::move(args), w, a);
    });
    ASSERT_TRUE(opened) << opened.error().to_string();
    auto view = *opened->root.upgrade();

    // Alternates between platform events and the app's pending work until the condition holds, for
    // at most about five seconds. The condition is tested once more after the deadline, so a
    // result from the last round still counts.
    const auto pump_until = [&](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            platform->pump(10);
            app.run_until_parked();
            if (done()) return true;
        }
        return done();
    };
    // Keys go down in the given order and come up in reverse, so a modifier listed first is held
    // around the letter: Control down, F down, F up, Control up.
    const auto press = [&](std::vector<unsigned long> keys) {
        for (auto key : keys) (*input)->key(key, true);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) (*input)->key(*it, false);
    };

    // The first load has to finish before keys are sent.
    ASSERT_TRUE(pump_until([&] { return view.get().snapshot.has_value(); }));
    (*input)->move_pointer(500, 400);
    window->activate();
    // The result is not checked here; the focus check after Ctrl+F is what decides whether keys
    // arrive.
    pump_until([&] { return window->is_active(); });

    press({kControl, kF});
    ASSERT_TRUE(pump_until([&] { return window->is_focused(view.get().filter_focus); }));
    press({kA});
    press({kAltGr, kQ});
    press({kShift, kB});
    // Waits for the complete text of three presses: "a", then "@" from AltGr+Q, then "B" from
    // Shift+B.
    EXPECT_TRUE(pump_until([&] { return view.get().filter_input.query == "a@B"; }))
        << "query is \"" << view.get().filter_input.query << "\"";
    EXPECT_EQ(view.get().menu_phase, MenuPhase::Closed);

    // The sidebar must be visible first, or its being hidden would prove nothing about Ctrl+B.
    ASSERT_TRUE(view.get().sidebar_visible);
    press({kControl, kB});
    EXPECT_TRUE(pump_until([&] { return !view.get().sidebar_visible; })) << "Ctrl+B reaches its binding";
    EXPECT_EQ(view.get().filter_input.query, "a@B");
}

}  // namespace
}  // namespace tesk::presentation::app
