/*
 * Tests the SDL platform and its window against a virtual X display, with pointer and key input
 * injected from outside. A fixture starts the display, the platform and the input connection,
 * opens a window that reports to a recording handler, and pumps the event loop by hand. X answers
 * asynchronously, so expected changes are awaited with pump_until(), while settle() gives events
 * time to arrive between input steps and before checks that nothing happened. The handler's hit
 * test decides which part of the window is caption, button or content, and its hooks veto closing
 * and can alter moves.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "support/display/x_test_input.hpp"
#include "support/display/xvfb_display.hpp"

namespace tesk::platform::sdl {
namespace {

using ui::Bounds;

// The framework's side of a window, recording what reaches it. The top 32 pixels are the
// caption, with minimise, maximise and close buttons of 46 pixels at the right.
class RecordingHandler final : public ui::WindowEventHandler {
public:
    std::vector<ui::InputEvent> inputs;
    int close_requests = 0;
    int move_steps = 0;
    int frames = 0;
    // When empty, a move step is accepted as proposed.
    std::function<Bounds(const Bounds&)> move_hook;
    ui::PlatformWindow* window = nullptr;
    // The hit test measures the buttons from this width, so it has to match the window. open()
    // sets it from the restore rectangle, and on_resized() leaves it alone.
    float width = 640;

    // A frame that arrives before open() has set the window pointer is only counted. Later ones
    // present an empty scene of the current content size.
    void on_frame() override {
        ++frames;
        if (window) {
            ui::Scene scene;
            scene.viewport = window->content_size();
            window->present(scene);
        }
    }
    void on_input(const ui::InputEvent& event) override { inputs.push_back(event); }
    // Refuses each request, so one window can receive several and the tests can count them.
    bool on_close_requested() override {
        ++close_requests;
        return false;
    }
    void on_resized() override {}
    void on_moved() override {}
    void on_active_changed(bool) override {}
    // The limits are checked from the right edge inwards, so the order matters. At width 640 close
    // starts at 594, maximise at 548 and minimise at 502: x = 620 is close, x = 570 maximise and x
    // = 200 caption.
    ui::WindowControlArea on_hit_test(ui::Point p) override {
        if (p.y >= 32) return ui::WindowControlArea::None;
        if (p.x >= width - 46) return ui::WindowControlArea::Close;
        if (p.x >= width - 92) return ui::WindowControlArea::Maximize;
        if (p.x >= width - 138) return ui::WindowControlArea::Minimize;
        return ui::WindowControlArea::Caption;
    }
    Bounds on_move_step(const Bounds& proposed) override {
        ++move_steps;
        return move_hook ? move_hook(proposed) : proposed;
    }

    // Copies the recorded events of one type, in the order they arrived.
    template <class T>
    std::vector<T> of_type() const {
        std::vector<T> result;
        for (const auto& event : inputs) {
            if (const auto* e = std::get_if<T>(&event)) result.push_back(*e);
        }
        return result;
    }
};

class SdlWindowTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use these members
    // without checking them.
    void SetUp() override {
        auto display = testing::XvfbDisplay::start();
        ASSERT_TRUE(display) << display.error();
        m_display = std::move(*display);
        auto platform = SdlPlatform::create();
        ASSERT_TRUE(platform) << platform.error();
        m_platform = std::move(*platform);
        auto input = testing::XTestInput::connect();
        ASSERT_TRUE(input) << input.error();
        m_input = std::move(*input);
    }
    // Takes things down in the reverse of their use: the window before the platform that opened
    // it, and the display last because the others work on it.
    void TearDown() override {
        m_window.reset();
        m_platform.reset();
        m_input.reset();
        m_display.reset();
    }

    void open(const Bounds& restore, ui::WindowMode mode = ui::WindowMode::Windowed) {
        ui::WindowOptions options;
        options.title = "Tesk test";
        options.bounds = {mode, restore};
        options.system_title_bar = false;
        options.min_size = {200, 150};
        auto window = m_platform->open_window(options, m_handler);
        ASSERT_TRUE(window) << window.error().to_string();
        m_window = std::move(*window);
        // A borrowed pointer; m_window keeps the ownership.
        m_handler.window = m_window.get();
        m_handler.width = restore.size.width;
        pump_until([&] { return m_handler.frames > 0; });
    }

    // Pumps the event loop until `done` holds or two seconds have passed.
    bool pump_until(const std::function<bool()>& done) {
        // A steady clock keeps the two seconds right even if the system time is changed meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            m_platform->pump(10);
            if (done()) return true;
        }
        // A last check for a condition that was met just as the time ran out.
        return done();
    }
    // Pumps a fixed number of times. It suits steps with no condition to wait for, such as showing
    // that a release had no effect.
    void settle() {
        for (int i = 0; i < 10; ++i) m_platform->pump(5);
    }

    std::unique_ptr<testing::XvfbDisplay> m_display;
    std::unique_ptr<SdlPlatform> m_platform;
    std::unique_ptr<testing::XTestInput> m_input;
    // Declared before the window, so the handler outlives it: members are destroyed in reverse
    // order.
    RecordingHandler m_handler;
    std::unique_ptr<ui::PlatformWindow> m_window;
};

TEST_F(SdlWindowTest, OpensAtTheGivenPlacementOnTheX11Display) {
    // Makes sure that the tests run on real X windows and not on another SDL driver.
    EXPECT_STREQ(m_platform->video_driver(), "x11");
    const auto displays = m_platform->displays();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].bounds, Bounds::from_xywh(0, 0, 1920, 1080));
    EXPECT_TRUE(displays[0].primary);
    // A second query must give the same id, or a stored display could not be found again.
    EXPECT_EQ(m_platform->displays()[0].id, displays[0].id);

    open(Bounds::from_xywh(100, 120, 640, 480));
    EXPECT_TRUE(pump_until([&] { return m_window->bounds() == Bounds::from_xywh(100, 120, 640, 480); }))
        << m_window->bounds().origin.x << "," << m_window->bounds().origin.y;
    EXPECT_EQ(m_window->content_size(), (ui::Size{640, 480}));
    EXPECT_EQ(m_window->window_bounds().mode, ui::WindowMode::Windowed);
    EXPECT_EQ(m_window->window_bounds().restore, Bounds::from_xywh(100, 120, 640, 480));
    EXPECT_FALSE(m_window->is_hidden());
    EXPECT_TRUE(m_window->capabilities().move);
    EXPECT_EQ(m_window->display(), std::optional(displays[0].id));
}

TEST_F(SdlWindowTest, MaximiseAndRestoreKeepTheRestoreRectangle) {
    const auto placed = Bounds::from_xywh(200, 150, 640, 480);
    open(placed);
    ASSERT_TRUE(pump_until([&] { return m_window->bounds() == placed; }));
    m_window->maximize();
    // While maximised, bounds() is the whole display, but window_bounds() still has to carry the
    // earlier rectangle for restoring.
    EXPECT_TRUE(pump_until([&] { return m_window->bounds() == Bounds::from_xywh(0, 0, 1920, 1080); }));
    EXPECT_TRUE(m_window->is_maximized());
    EXPECT_EQ(m_window->window_bounds().mode, ui::WindowMode::Maximized);
    EXPECT_EQ(m_window->window_bounds().restore, placed);
    m_window->restore();
    EXPECT_TRUE(pump_until([&] { return m_window->bounds() == placed; }));
    EXPECT_EQ(m_window->window_bounds(), (ui::WindowBounds{ui::WindowMode::Windowed, placed}));

    // Opened maximised, the given rectangle is the one it restores to.
    m_window.reset();
    // The rectangle differs from the first one, so a value left over from the earlier window would
    // be noticed.
    open(Bounds::from_xywh(300, 200, 500, 400), ui::WindowMode::Maximized);
    EXPECT_TRUE(pump_until([&] { return m_window->bounds().size.width == 1920; }));
    EXPECT_EQ(m_window->window_bounds().restore, Bounds::from_xywh(300, 200, 500, 400));
}

TEST_F(SdlWindowTest, CaptionDragMovesTheWindowThroughTheMoveHook) {
    open(Bounds::from_xywh(100, 100, 640, 480));
    ASSERT_TRUE(pump_until([&] { return m_window->bounds().origin == (ui::Point{100, 100}); }));
    // Magnetic edge: within 20 px of x = 400 the window sticks to it.
    m_handler.move_hook = [](const Bounds& proposed) {
        Bounds adjusted = proposed;
        if (std::abs(adjusted.origin.x - 400) < 20) adjusted.origin.x = 400;
        return adjusted;
    };
    m_input->move_pointer(300, 110);
    settle();
    m_input->button(1, true);
    settle();
    for (int step = 1; step <= 5; ++step) {
        // The fourth step moves 4 × 57 = 228 px and proposes x = 328, too far from 400 to stick.
        // Only the fifth comes within 20 px. The hook leaves y alone, so it ends at 100 + 50 =
        // 150.
        m_input->move_pointer(300 + step * 57, 110 + step * 10);
        settle();
    }
    m_input->button(1, false);
    settle();
    // 5 × 57 = 285 px right would put it at 385; the hook snapped it to 400.
    EXPECT_TRUE(pump_until([&] { return m_window->bounds().origin == (ui::Point{400, 150}); }))
        << m_window->bounds().origin.x << "," << m_window->bounds().origin.y;
    EXPECT_GE(m_handler.move_steps, 1);
    // The drag has to update the restore rectangle too, or a later restore would jump back to the
    // old place.
    EXPECT_EQ(m_window->window_bounds().restore.origin, (ui::Point{400, 150}));

    // The pointer no longer drags once released.
    m_input->move_pointer(700, 400);
    settle();
    EXPECT_EQ(m_window->bounds().origin, (ui::Point{400, 150}));

    // A double click on the caption maximises.
    m_input->move_pointer(500, 160);
    settle();
    // The two clicks are sent without pumping in between, which keeps them close enough in time to
    // count as a double click.
    for (int click = 0; click < 2; ++click) {
        m_input->button(1, true);
        m_input->button(1, false);
    }
    EXPECT_TRUE(pump_until([&] { return m_window->is_maximized(); }));
}

TEST_F(SdlWindowTest, BordersResizeTheWindowDownToItsMinimumSize) {
    open(Bounds::from_xywh(100, 100, 640, 480));
    ASSERT_TRUE(pump_until([&] { return m_window->bounds().origin == (ui::Point{100, 100}); }));
    // The bottom-right corner, dragged outwards, then the left edge dragged far inwards.
    m_input->move_pointer(100 + 638, 100 + 478);
    settle();
    m_input->button(1, true);
    settle();
    // The press was 2 px inside the right and bottom edges, so it took hold of the corner. Moving
    // by (100, 50) makes 640 × 480 into 740 × 530 and leaves the origin in place.
    m_input->move_pointer(100 + 738, 100 + 528);
    settle();
    m_input->button(1, false);
    EXPECT_TRUE(pump_until([&] { return m_window->bounds() == Bounds::from_xywh(100, 100, 740, 530); }))
        << m_window->bounds().size.width << "x" << m_window->bounds().size.height;
    m_input->move_pointer(101, 300);
    settle();
    m_input->button(1, true);
    settle();
    // Moves the left edge 1399 px to the right, far more than the width of 740. The right edge is
    // at 100 + 740 = 840, so with the minimum width of 200 the origin must stop at 640.
    m_input->move_pointer(1500, 300);
    settle();
    m_input->button(1, false);
    // The minimum width of 200 holds; the right edge stays where it was.
    EXPECT_TRUE(pump_until([&] { return m_window->bounds() == Bounds::from_xywh(640, 100, 200, 530); }))
        << m_window->bounds().origin.x << " " << m_window->bounds().size.width;
    EXPECT_EQ(m_window->window_bounds().restore, Bounds::from_xywh(640, 100, 200, 530));
    EXPECT_TRUE(m_handler.of_type<ui::MouseDownEvent>().empty()) << "border presses stay with the window";
}

TEST_F(SdlWindowTest, CaptionButtonsActOnReleaseOverTheSameArea) {
    open(Bounds::from_xywh(100, 100, 640, 480));
    ASSERT_TRUE(pump_until([&] { return m_window->bounds().origin == (ui::Point{100, 100}); }));
    // Pressed on close, released on the content: nothing happens.
    m_input->move_pointer(100 + 620, 110);
    settle();
    m_input->button(1, true);
    settle();
    // Within the window this is (300, 300), below the 32 px caption, where the hit test gives no
    // control area.
    m_input->move_pointer(400, 400);
    settle();
    m_input->button(1, false);
    settle();
    EXPECT_EQ(m_handler.close_requests, 0);
    // Pressed and released on close: the close request reaches the hook.
    m_input->move_pointer(100 + 620, 110);
    settle();
    m_input->button(1, true);
    settle();
    EXPECT_EQ(m_handler.close_requests, 0) << "close acts on release, not on press";
    m_input->button(1, false);
    EXPECT_TRUE(pump_until([&] { return m_handler.close_requests == 1; }));
    // Maximise acts the same way, and the content sees the clicks.
    m_input->move_pointer(100 + 570, 110);
    settle();
    m_input->button(1, true);
    m_input->button(1, false);
    EXPECT_TRUE(pump_until([&] { return m_window->is_maximized(); }));
    // Three releases were sent: over the content, over close and over maximise. The handler must
    // see them even when a button acts on them.
    EXPECT_GE(m_handler.of_type<ui::MouseUpEvent>().size(), 3u);
}

TEST_F(SdlWindowTest, WindowManagerCloseAndTerminationSignalsReachTheCloseHook) {
    open(Bounds::from_xywh(100, 100, 400, 300));
    // The close event is put straight into the SDL queue, which stands in for a window manager.
    // The window id tells the platform which window is meant, and the cast is needed because the
    // general window interface is held here.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = static_cast<SdlWindow*>(m_window.get())->id();
    SDL_PushEvent(&close);
    EXPECT_TRUE(pump_until([&] { return m_handler.close_requests == 1; }));
    // By default this signal would end the process, so reaching the next line already shows that
    // the platform handles it. The request itself is awaited by pumping.
    std::raise(SIGTERM);
    EXPECT_TRUE(pump_until([&] { return m_handler.close_requests == 2; }));
    std::raise(SIGINT);
    EXPECT_TRUE(pump_until([&] { return m_handler.close_requests == 3; }));
    // The hook vetoed every time; the window is still there.
    EXPECT_FALSE(m_window->is_hidden());
}

TEST_F(SdlWindowTest, ClipboardRoundTrips) {
    open(Bounds::from_xywh(100, 100, 400, 300));
    auto& clipboard = m_platform->clipboard();
    // Text outside ASCII shows that the encoding survives the round trip.
    clipboard.write_text("1a2b3c4d Привет ✓");
    EXPECT_EQ(clipboard.read_text(), std::optional<std::string>("1a2b3c4d Привет ✓"));
    // A second write must replace the first, not be hidden by an older value.
    clipboard.write_text("second");
    EXPECT_EQ(clipboard.read_text(), std::optional<std::string>("second"));
}

TEST_F(SdlWindowTest, KeyAndTextEventsArriveMerged) {
    open(Bounds::from_xywh(100, 100, 400, 300));
    // The point lies inside the window, and the window is activated as well, so that the injected
    // keys go to it.
    m_input->move_pointer(300, 250);
    m_window->activate();
    settle();
    constexpr unsigned long kShift = 0xffe1, kControl = 0xffe3, kA = 0x61, kO = 0x6f, kF5 = 0xffc2;
    m_input->key(kShift, true);
    m_input->key(kA, true);
    m_input->key(kA, false);
    m_input->key(kShift, false);
    m_input->key(kControl, true);
    m_input->key(kO, true);
    m_input->key(kO, false);
    m_input->key(kControl, false);
    m_input->key(kF5, true);
    m_input->key(kF5, false);
    // F5 is sent last, so once it has arrived the earlier keys have been recorded too.
    ASSERT_TRUE(pump_until([&] {
        auto downs = m_handler.of_type<ui::KeyDownEvent>();
        return !downs.empty() && downs.back().keystroke.key == "f5";
    }));
    std::vector<ui::Keystroke> keys;
    for (const auto& down : m_handler.of_type<ui::KeyDownEvent>()) keys.push_back(down.keystroke);
    struct Expected {
        std::string key;
        ui::Modifiers modifiers;
        std::optional<std::string> text;
    };
    // Each press gives one event, modifier keys included. Shift with A keeps the key name "a" and
    // carries the text "A" in the same event, while Control with O carries no text. Text delivered
    // as a separate key event would change the count.
    const std::vector<Expected> expected{
        {"shift", {false, false, true, false}, std::nullopt},
        {"a", {false, false, true, false}, "A"},
        {"control", {true, false, false, false}, std::nullopt},
        {"o", {true, false, false, false}, std::nullopt},
        {"f5", {}, std::nullopt},
    };
    // Checked as fatal first, because the loop reads both lists at the same index.
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i].key) << i;
        EXPECT_EQ(keys[i].modifiers, expected[i].modifiers) << i;
        EXPECT_EQ(keys[i].key_char, expected[i].text) << i;
    }
}

}  // namespace
}  // namespace tesk::platform::sdl
