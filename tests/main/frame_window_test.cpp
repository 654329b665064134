// The main window on a real X server: caption drags that snap, the Alt gestures, and the ways a
// window is closed, each through the start routine's own window.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <thread>

#include "infrastructure/session_store/session_store.hpp"
#include "main/start.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "presentation/app/actions.hpp"
#include "support/display/x_test_input.hpp"
#include "support/display/xvfb_display.hpp"
#include "support/temp_dir.hpp"

namespace tesk::main {
namespace {

using presentation::app::Tesk;
constexpr unsigned long kAltL = 0xffe9;
constexpr unsigned long kShiftL = 0xffe1;

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto display = testing::XvfbDisplay::start();
        ASSERT_TRUE(display) << display.error();
        m_display = std::move(*display);
        auto created = platform::sdl::SdlPlatform::create();
        ASSERT_TRUE(created) << created.error();
        m_platform = std::move(*created);
        auto input = testing::XTestInput::connect();
        ASSERT_TRUE(input) << input.error();
        m_input = std::move(*input);
    }
    void TearDown() override {
        m_input.reset();
        m_platform.reset();
        m_display.reset();
    }

    // Runs the app with the main window at 300,200 (1000 × 700), a session stored in a temporary
    // folder, and `drive` on a thread of its own once the first frame is up. Returns after the
    // app quit (or, should it not, after the driver finished and a grace period).
    void run(const std::function<void()>& drive) {
        ui::App app(m_platform, 1);
        m_app = &app;
        presentation::app::register_actions(app.action_registry());
        app.bind_keys(presentation::app::key_bindings());
        std::thread driver;
        std::atomic<bool> finished = false;
        app.run([&](ui::App& a) {
            ui::WindowOptions options;
            options.title = "Tesk";
            options.bounds.restore = ui::Bounds::from_xywh(300, 200, 1000, 700);
            options.min_size = {960, 480};
            options.system_title_bar = false;
            LaunchState state;
            state.started = std::make_shared<bool>(false);
            state.session = presentation::app::SessionSlot{
                std::make_unique<infrastructure::session_store::SessionFile>(m_session), domain::SessionState{}};
            auto opened = open_main_window(a, options, std::move(state));
            ASSERT_TRUE(opened) << opened.error().to_string();
            m_window = a.window(opened->id);
            m_view = opened->root;
            m_window->on_next_frame([&](ui::Window&, ui::App&) {
                driver = std::thread([&] {
                    pause();
                    drive();
                    for (int wait = 0; wait < 300 && !finished; ++wait) pause(10);
                    if (!finished) m_platform->quit();
                });
            });
        });
        finished = true;
        if (driver.joinable()) driver.join();
        m_app = nullptr;
    }

    // Runs f on the UI thread and waits for it.
    template <class F>
    auto on_ui(F f) {
        using R = decltype(f());
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        m_app->post([promise, f](ui::App&) mutable {
            if constexpr (std::is_void_v<R>) {
                f();
                promise->set_value();
            } else {
                promise->set_value(f());
            }
        });
        return future.get();
    }
    // What the window manager sends when its close button is pressed.
    void window_manager_close() {
        const unsigned id = on_ui([this] { return static_cast<platform::sdl::SdlWindow*>(m_window->platform_window())->id(); });
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = id;
        SDL_PushEvent(&close);
        pause();
    }
    ui::Bounds bounds() {
        return on_ui([this] { return m_window->bounds(); });
    }
    static void pause(int ms = 80) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Moves the pointer in steps from a window point to another, holding `button`.
    void drag(ui::Point from, ui::Point to, int button) {
        const ui::Bounds b = bounds();
        m_input->move_pointer(static_cast<int>(b.left() + from.x), static_cast<int>(b.top() + from.y));
        pause();
        m_input->button(button, true);
        pause();
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4;
            m_input->move_pointer(static_cast<int>(b.left() + from.x + (to.x - from.x) * t),
                                  static_cast<int>(b.top() + from.y + (to.y - from.y) * t));
            pause();
        }
        m_input->button(button, false);
        pause();
    }
    domain::SessionState stored() const {
        auto loaded = infrastructure::session_store::SessionFile(m_session).load_session();
        EXPECT_TRUE(loaded) << loaded.error();
        return loaded ? *loaded : domain::SessionState{};
    }

    std::unique_ptr<testing::XvfbDisplay> m_display;
    std::shared_ptr<platform::sdl::SdlPlatform> m_platform;
    std::unique_ptr<testing::XTestInput> m_input;
    testing::TempDir m_folder{"frame-window"};
    std::filesystem::path m_session = m_folder.path() / "Tesk" / "session.json";
    ui::App* m_app = nullptr;
    ui::Window* m_window = nullptr;
    ui::WeakEntity<Tesk> m_view;
};

TEST_F(FrameWindowTest, CaptionDragSnapsToTheWorkAreaWithinTheThresholdAndTheCloseButtonSaves) {
    std::vector<ui::Bounds> seen;
    run([&] {
        // From the drag stretch: 292 px left would leave the window 8 px from the screen's left
        // edge, which snaps it onto the edge.
        drag({600, 18}, {600 - 292, 18}, 1);
        seen.push_back(bounds());
        // 13 px from the edge stays where it is put.
        drag({600, 18}, {613, 18}, 1);
        seen.push_back(bounds());
        // With Shift held nothing snaps.
        m_input->key(kShiftL, true);
        pause();
        drag({600, 18}, {600 - 8, 118}, 1);
        m_input->key(kShiftL, false);
        pause();
        seen.push_back(bounds());
        // The close button closes through the close request, which saves the placement.
        const ui::Bounds b = bounds();
        m_input->move_pointer(static_cast<int>(b.right() - 23), static_cast<int>(b.top() + 18));
        pause();
        m_input->button(1, true);
        m_input->button(1, false);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].origin, (ui::Point{0, 200}));
    EXPECT_EQ(seen[1].origin, (ui::Point{13, 200}));
    EXPECT_EQ(seen[2].origin, (ui::Point{5, 300}));
    const domain::SessionState state = stored();
    ASSERT_TRUE(state.window);
    EXPECT_EQ(state.window->x, 5);
    EXPECT_EQ(state.window->y, 300);
    EXPECT_EQ(state.window->width, 1000);
}

TEST_F(FrameWindowTest, AltDragMovesAndAltRightDragResizesThenSigtermSaves) {
    ui::Bounds moved, resized;
    run([&] {
        m_input->key(kAltL, true);
        pause();
        drag({500, 400}, {600, 450}, 1);
        moved = bounds();
        // Near the right edge: the right side follows the pointer.
        drag({980, 350}, {1060, 370}, 3);
        m_input->key(kAltL, false);
        pause();
        resized = bounds();
        std::raise(SIGTERM);
    });
    EXPECT_EQ(moved.origin, (ui::Point{400, 250}));
    EXPECT_EQ(resized.origin, moved.origin);
    EXPECT_EQ(resized.size.width, 1080);
    EXPECT_EQ(resized.size.height, 700);
    const domain::SessionState state = stored();
    ASSERT_TRUE(state.window);
    EXPECT_EQ(state.window->x, 400);
    EXPECT_EQ(state.window->width, 1080);
}

TEST_F(FrameWindowTest, WindowManagerCloseIsRefusedDuringAnOperationThenSaves) {
    std::optional<std::string> status;
    bool still_open = false;
    run([&] {
        on_ui([&] { m_view.update([](Tesk& v) { v.operation_running = true; }); });
        window_manager_close();
        on_ui([&] {
            m_view.update([&](Tesk& v) {
                status = v.status.text;
                v.operation_running = false;
            });
            still_open = m_app->window(m_window->id()) != nullptr;
        });
        window_manager_close();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(status, "Wait for the Git operation to finish before leaving this repository.");
    const domain::SessionState state = stored();
    ASSERT_TRUE(state.window);
    EXPECT_EQ(state.window->x, 300);
    EXPECT_EQ(state.window->height, 700);
}

}  // namespace
}  // namespace tesk::main
