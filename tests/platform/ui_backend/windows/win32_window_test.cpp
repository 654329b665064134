#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <variant>
#include <vector>

#include "platform/windows_ui/win32_platform.hpp"
#include "platform/windows_ui/desktop_services.hpp"
#include "platform/windows_ui/win32_window.hpp"

namespace tesk::platform::windows_ui {
namespace {

// The framework's side of a window, recording what reaches it. The top 32 pixels are the
// caption, with minimise, maximise and close buttons of 46 pixels at the right.
class RecordingHandler final : public ui::WindowEventHandler {
public:
    std::vector<ui::InputEvent> inputs;
    int close_requests = 0;
    int frames = 0;
    std::vector<ui::Bounds> move_steps;
    std::function<ui::Bounds(const ui::Bounds&)> move_hook;
    ui::PlatformWindow* window = nullptr;
    float width = 640;
    bool capture_presses = false;

    void on_frame() override {
        ++frames;
        if (window) {
            ui::Scene scene;
            scene.viewport = window->content_size();
            window->present(scene);
        }
    }
    void on_input(const ui::InputEvent& event) override {
        inputs.push_back(event);
        // As the framework's dispatch does: a press takes the pointer until the release.
        if (!capture_presses || window == nullptr) return;
        if (std::holds_alternative<ui::MouseDownEvent>(event)) window->set_mouse_capture(true);
        if (std::holds_alternative<ui::MouseUpEvent>(event)) window->set_mouse_capture(false);
    }
    bool on_close_requested() override {
        ++close_requests;
        return false;
    }
    void on_resized() override {}
    void on_moved() override {}
    void on_active_changed(bool) override {}
    ui::Bounds on_move_step(const ui::Bounds& proposed) override {
        move_steps.push_back(proposed);
        return move_hook ? move_hook(proposed) : proposed;
    }
    ui::WindowControlArea on_hit_test(ui::Point p) override {
        if (p.y >= 32) return ui::WindowControlArea::None;
        if (p.x >= width - 46) return ui::WindowControlArea::Close;
        if (p.x >= width - 92) return ui::WindowControlArea::Maximize;
        if (p.x >= width - 138) return ui::WindowControlArea::Minimize;
        return ui::WindowControlArea::Caption;
    }
};

class Win32WindowTest : public ::testing::Test {
protected:
    // One platform for the suite: its OpenGL context and fonts take a while to set up.
    static void SetUpTestSuite() {
        auto platform = Win32Platform::create();
        ASSERT_TRUE(platform) << platform.error();
        // Ownership moves to the static pointer, so the platform lives until TearDownTestSuite
        // deletes it and not until the program's static objects are destroyed.
        s_platform = std::move(*platform).release();
    }
    static void TearDownTestSuite() {
        delete s_platform;
        s_platform = nullptr;
    }
    void SetUp() override {
        // If the platform could not be created, each test stops here and doesn't go on to use a
        // null pointer.
        ASSERT_NE(s_platform, nullptr);
        m_platform = s_platform;
        ui::WindowOptions options;
        options.title = "Tesk — test";
        options.bounds.restore = ui::Bounds::from_xywh(100, 80, 640, 400);
        options.system_title_bar = false;
        options.min_size = {320, 200};
        auto window = m_platform->open_window(options, m_handler);
        ASSERT_TRUE(window) << window.error().to_string();
        m_window = std::move(*window);
        m_handler.window = m_window.get();
        // Handles the messages left over from opening before the test body starts.
        m_platform->pump(0);
    }
    void TearDown() override {
        // The window goes first and the queue is drained afterwards, so messages from closing it
        // don't run into the next test.
        m_window.reset();
        m_platform->pump(0);
    }
    HWND hwnd() const { return static_cast<Win32Window*>(m_window.get())->hwnd(); }
    // The answer of the window's hit test at a content point.
    LRESULT hit(int x, int y) const {
        // WM_NCHITTEST carries screen coordinates, so the content point is converted first.
        POINT p{x, y};
        ClientToScreen(hwnd(), &p);
        return SendMessageW(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    }
    // Packs a content point as the screen position that the non-client mouse messages and the
    // wheel message carry. WM_LBUTTONDOWN and WM_LBUTTONUP take client coordinates and must not go
    // through this.
    LPARAM screen(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(hwnd(), &p);
        return MAKELPARAM(p.x, p.y);
    }

    static inline Win32Platform* s_platform = nullptr;
    // Declared before m_window, so it outlives the window that reports to it.
    RecordingHandler m_handler;
    Win32Platform* m_platform = nullptr;
    std::unique_ptr<ui::PlatformWindow> m_window;
};

TEST_F(Win32WindowTest, TheContentIsTheWholeWindowAtTheRequestedPlace) {
    const auto scale = m_window->scale_factor();
    const auto size = m_window->content_size();
    // Sizes are compared in device pixels, with one pixel of room for rounding.
    EXPECT_NEAR(size.width * scale, 640 * scale, 1);
    EXPECT_NEAR(size.height * scale, 400 * scale, 1);
    RECT outer{};
    GetWindowRect(hwnd(), &outer);
    RECT client{};
    GetClientRect(hwnd(), &client);
    // Equal outer and client sizes mean that no system frame or title bar takes space from the
    // content.
    EXPECT_EQ(outer.right - outer.left, client.right);
    EXPECT_EQ(outer.bottom - outer.top, client.bottom);
    const auto placement = m_window->window_bounds();
    EXPECT_EQ(placement.mode, ui::WindowMode::Windowed);
    EXPECT_NEAR(placement.restore.origin.x, 100, 1);
    EXPECT_NEAR(placement.restore.origin.y, 80, 1);
    EXPECT_GT(m_handler.frames, 0);
    EXPECT_FALSE(m_window->is_hidden());
}

TEST_F(Win32WindowTest, HitTestingAnswersWithTheSystemsAreas) {
    struct Case {
        int x, y;
        LRESULT expected;
    };
    // The resize borders win over the handler's areas: (200, 1) lies in the caption strip but
    // answers HTTOP, and a point near two edges gives the corner. Below the strip and away from
    // the edges the handler's None becomes HTCLIENT.
    const Case cases[] = {
        {200, 16, HTCAPTION},   {640 - 120, 16, HTMINBUTTON}, {640 - 70, 16, HTMAXBUTTON}, {640 - 20, 16, HTCLOSE},
        {200, 200, HTCLIENT},   {2, 200, HTLEFT},             {637, 200, HTRIGHT},         {200, 398, HTBOTTOM},
        {200, 1, HTTOP},        {1, 1, HTTOPLEFT},            {638, 398, HTBOTTOMRIGHT},
    };
    for (const auto& c : cases) EXPECT_EQ(hit(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(Win32WindowTest, CaptionButtonsActOnReleaseOverTheSameButton) {
    // Close pressed and released: one close request, and the window stays until the handler agrees.
    SendMessageW(hwnd(), WM_NCLBUTTONDOWN, HTCLOSE, screen(640 - 20, 16));
    SendMessageW(hwnd(), WM_NCLBUTTONUP, HTCLOSE, screen(640 - 20, 16));
    EXPECT_EQ(m_handler.close_requests, 1);
    EXPECT_TRUE(IsWindow(hwnd()));
    // Pressed on close, released on maximise: nothing.
    SendMessageW(hwnd(), WM_NCLBUTTONDOWN, HTCLOSE, screen(640 - 20, 16));
    SendMessageW(hwnd(), WM_NCLBUTTONUP, HTMAXBUTTON, screen(640 - 70, 16));
    // The count is still the one from the first click: a release over another button cancels the
    // press and triggers neither button.
    EXPECT_EQ(m_handler.close_requests, 1);
    EXPECT_FALSE(m_window->is_maximized());
    // Maximise toggles.
    SendMessageW(hwnd(), WM_NCLBUTTONDOWN, HTMAXBUTTON, screen(640 - 70, 16));
    SendMessageW(hwnd(), WM_NCLBUTTONUP, HTMAXBUTTON, screen(640 - 70, 16));
    EXPECT_TRUE(m_window->is_maximized());
    const auto placement = m_window->window_bounds();
    EXPECT_EQ(placement.mode, ui::WindowMode::Maximized);
    // While maximised, the restore bounds keep the size and place the window will return to.
    EXPECT_NEAR(placement.restore.size.width, 640, 1);
    EXPECT_NEAR(placement.restore.origin.x, 100, 1);
    m_window->restore();
    EXPECT_FALSE(m_window->is_maximized());
    // The system's close (Alt+F4, the task bar) asks the handler too.
    SendMessageW(hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(m_handler.close_requests, 2);
}

// Real clicks, as the system's input queue delivers them to a window whose content takes the
// pointer on a press: the release then comes as a client message, and the buttons must still act.
class Win32CaptionClickTest : public Win32WindowTest {
protected:
    // Moves the pointer to a content point and presses or releases the left button there, then
    // runs the message loop until the press or release has reached the content.
    void mouse(int x, int y, DWORD button) {
        POINT p{x, y};
        ClientToScreen(hwnd(), &p);
        const int screen_width = GetSystemMetrics(SM_CXSCREEN);
        const int screen_height = GetSystemMetrics(SM_CYSCREEN);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = static_cast<LONG>((p.x * 65536 + screen_width / 2) / screen_width);
        input.mi.dy = static_cast<LONG>((p.y * 65536 + screen_height / 2) / screen_height);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
        const std::size_t before = m_handler.inputs.size();
        ASSERT_EQ(SendInput(1, &input, sizeof(input)), 1u);
        const bool down = button == MOUSEEVENTF_LEFTDOWN;
        // Bounded at ten seconds for a loaded machine; it ends as soon as the event is there.
        for (int i = 0; i < 1000; ++i) {
            m_platform->pump(10);
            for (std::size_t k = before; k < m_handler.inputs.size(); ++k) {
                const auto& event = m_handler.inputs[k];
                if (down ? std::holds_alternative<ui::MouseDownEvent>(event)
                         : std::holds_alternative<ui::MouseUpEvent>(event)) {
                    return;
                }
            }
        }
        ADD_FAILURE() << "the " << (down ? "press" : "release") << " never reached the content";
    }
    void click(int press_x, int release_x) {
        mouse(press_x, 16, MOUSEEVENTF_LEFTDOWN);
        mouse(release_x, 16, MOUSEEVENTF_LEFTUP);
        m_platform->pump(0);
    }
};

TEST_F(Win32CaptionClickTest, ButtonsActOnARealClickWhileTheContentHoldsThePointer) {
    m_handler.capture_presses = true;
    SetForegroundWindow(hwnd());
    m_platform->pump(0);
    // Close asks the handler, which keeps the window.
    click(640 - 20, 640 - 20);
    EXPECT_EQ(m_handler.close_requests, 1);
    EXPECT_TRUE(IsWindow(hwnd()));
    EXPECT_EQ(GetCapture(), nullptr);
    // Pressed on close, released on maximise: nothing.
    click(640 - 20, 640 - 70);
    EXPECT_EQ(m_handler.close_requests, 1);
    EXPECT_FALSE(m_window->is_maximized());
    // Maximise. (Under Wine without a window manager the top of a maximised window is not its own
    // for the pointer, so it is restored here directly.)
    click(640 - 70, 640 - 70);
    EXPECT_TRUE(m_window->is_maximized());
    m_window->restore();
    m_platform->pump(0);
    ASSERT_FALSE(m_window->is_maximized());
    // Minimise.
    click(640 - 120, 640 - 120);
    EXPECT_TRUE(IsIconic(hwnd()));
    m_window->restore();
}

TEST_F(Win32WindowTest, TheSystemsMoveStepsPassThroughTheMoveHookOnceEnabled) {
    // WM_MOVING passes a pointer to the proposed rectangle, which the window may rewrite in place.
    // The lambda works on its own copy and returns it with the message result, where non-zero
    // means that the window took over the move.
    const auto moving = [&](RECT proposed) {
        const LRESULT taken = SendMessageW(hwnd(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&proposed));
        return std::pair{proposed, taken};
    };
    // Not asked for: the system's moves are left alone and the hook hears nothing.
    auto [free, free_taken] = moving(RECT{10, 20, 650, 420});
    EXPECT_EQ(free.left, 10);
    EXPECT_EQ(free_taken, 0);
    EXPECT_TRUE(m_handler.move_steps.empty());

    ASSERT_TRUE(m_window->enable_move_steps());
    const float s = m_window->scale_factor();
    // The hook snaps x to 0 and keeps y: the rectangle comes back moved by the device pixels.
    m_handler.move_hook = [](const ui::Bounds& b) { return ui::Bounds::from_xywh(0, b.origin.y, b.size.width, b.size.height); };
    auto [snapped, snapped_taken] = moving(RECT{10, 20, 650, 420});
    // Only the position changes. The rectangle is 650 - 10 = 640 wide, so with the left edge at 0
    // the right one lands on 640.
    EXPECT_EQ(snapped.left, 0);
    EXPECT_EQ(snapped.right, 640);
    EXPECT_EQ(snapped.top, 20);
    EXPECT_NE(snapped_taken, 0);
    ASSERT_EQ(m_handler.move_steps.size(), 1u);
    // The hook sees logical units, so the device values are divided by the scale factor: at a
    // scale of 2, x = 10 would arrive as 5.
    EXPECT_NEAR(m_handler.move_steps[0].origin.x, 10 / s, 0.01f);
    EXPECT_NEAR(m_handler.move_steps[0].size.width, 640 / s, 0.01f);
    // A hook that changes nothing passes the message on.
    m_handler.move_hook = nullptr;
    auto [same, same_taken] = moving(RECT{30, 40, 670, 440});
    EXPECT_EQ(same.left, 30);
    EXPECT_EQ(same_taken, 0);
    // A null proposal is passed on untouched.
    EXPECT_EQ(SendMessageW(hwnd(), WM_MOVING, WMSZ_LEFT, 0), 0);
}

TEST_F(Win32WindowTest, KeysAreNamedByTheirUsLayoutPlaceWithTheTypedTextMerged) {
    // Drops whatever arrived since the window opened, so that the event count below covers this
    // test's keys alone.
    m_handler.inputs.clear();
    // 'A' with its scan code: the loop's TranslateMessage posts the character behind it.
    PostMessageW(hwnd(), WM_KEYDOWN, 'A', static_cast<LPARAM>(0x1E << 16) | 1);
    m_platform->pump(0);
    // Bits 16 to 23 hold the scan code and bit 24 marks an extended key. The flag matters because
    // the left arrow shares its scan code with 4 on the numeric keypad.
    PostMessageW(hwnd(), WM_KEYDOWN, VK_LEFT, static_cast<LPARAM>((0x4B << 16) | (1 << 24)) | 1);
    m_platform->pump(0);
    // Text without a key of its own, as an input method commits it.
    PostMessageW(hwnd(), WM_CHAR, L'ф', 1);
    m_platform->pump(0);
    std::vector<ui::KeyDownEvent> keys;
    for (const auto& input : m_handler.inputs) {
        if (const auto* key = std::get_if<ui::KeyDownEvent>(&input)) keys.push_back(*key);
    }
    // Three events for three inputs: the key-down of "a" and the character posted behind it arrive
    // as one event, not two.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].keystroke.key, "a");
    EXPECT_EQ(keys[0].keystroke.key_char, std::optional<std::string>("a"));
    EXPECT_TRUE(keys[0].is_character_input);
    EXPECT_EQ(keys[1].keystroke.key, "left");
    // An arrow key types nothing, so it carries a name but no text.
    EXPECT_FALSE(keys[1].keystroke.key_char);
    EXPECT_EQ(keys[2].keystroke.key_char, std::optional<std::string>("ф"));
    EXPECT_TRUE(keys[2].is_character_input);
}

TEST_F(Win32WindowTest, MouseButtonsCountClicksAndWheelNotchesScroll) {
    m_handler.inputs.clear();
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(201, 200));
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(201, 200));
    // The wheel delta is signed and sits in the high word, hence the cast to WORD. Unlike the
    // button messages above, this one takes a screen position.
    SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), screen(200, 200));
    std::vector<int> clicks;
    std::optional<ui::ScrollWheelEvent> wheel;
    for (const auto& input : m_handler.inputs) {
        if (const auto* down = std::get_if<ui::MouseDownEvent>(&input)) clicks.push_back(down->click_count);
        if (const auto* w = std::get_if<ui::ScrollWheelEvent>(&input)) wheel = *w;
    }
    // The second press is one pixel away from the first and still counts as a double click.
    EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
    ASSERT_TRUE(wheel);
    // One notch towards the user gives a negative y; the sign of the wheel delta is kept.
    EXPECT_FLOAT_EQ(wheel->delta.y, -48);
    // The screen position of the message comes back as a logical point in the content.
    EXPECT_NEAR(wheel->position.x, 200 / m_window->scale_factor(), 0.5f);
}

TEST_F(Win32WindowTest, DisplaysReportTheirWorkAreas) {
    const auto displays = m_platform->displays();
    ASSERT_FALSE(displays.empty());
    int primary = 0;
    for (const auto& d : displays) {
        primary += d.primary ? 1 : 0;
        EXPECT_TRUE(d.bounds.contains(d.visible_bounds)) << d.name;
        EXPECT_GT(d.scale_factor, 0);
    }
    // Exactly one display may call itself primary, however many are attached.
    EXPECT_EQ(primary, 1);
    EXPECT_TRUE(m_window->display().has_value());
}

TEST_F(Win32WindowTest, TheClipboardKeepsUnicodeText) {
    // Cyrillic, a dash and a check mark together need a Unicode clipboard format. The test
    // replaces whatever the clipboard held before.
    m_platform->clipboard().write_text("Ветка — main ✓");
    EXPECT_EQ(m_platform->clipboard().read_text(), std::optional<std::string>("Ветка — main ✓"));
}

TEST(ShellUrlOpener, OpensOnlyWebAddresses) {
    ShellUrlOpener opener;
    // A file URL, a bare path, a script scheme and a web scheme with no host behind it: all four
    // must be refused with the same message.
    for (const char* url : {"file:///C:/Windows/notepad.exe", "C:\\Windows\\notepad.exe", "javascript:alert(1)", "https://"}) {
        auto opened = opener.open_url(url);
        ASSERT_FALSE(opened) << url;
        EXPECT_NE(opened.error().find("Only web addresses"), std::string::npos);
    }
}

}  // namespace
}  // namespace tesk::platform::windows_ui
