#pragma once
// The headless backend: real element tree, layout and dispatch, with fixed-size fake windows,
// deterministic text metrics, fake displays, clipboard, URL opener and prompts, and a manual
// clock. Tests drive it with synthetic input and read the recorded scene.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.hpp"
#include "ui/headless/headless_text_system.hpp"
#include "ui/window_controls.hpp"

namespace tesk::ui::headless {

class HeadlessPlatform;

class HeadlessWindow final : public PlatformWindow {
public:
    HeadlessWindow(HeadlessPlatform& platform, const WindowOptions& options, WindowEventHandler& handler);
    ~HeadlessWindow() override;

    Size content_size() const override { return m_size; }
    float scale_factor() const override { return m_scale; }
    WindowBounds window_bounds() const override;
    Bounds bounds() const override;
    bool is_maximized() const override { return m_mode == WindowMode::Maximized; }
    bool is_fullscreen() const override { return m_mode == WindowMode::FullScreen; }
    bool is_minimized() const override { return m_minimized; }
    bool is_hidden() const override { return m_minimized || !m_shown; }
    bool is_active() const override { return m_active; }
    std::optional<Point> pointer_position() const override { return m_pointer; }
    std::optional<Point> global_pointer_position() const override;
    std::optional<DisplayId> display() const override { return m_display; }
    WindowCapabilities capabilities() const override { return {true, true, true, false}; }

    void set_title(const std::string& title) override;
    void minimize() override { m_minimized = true; }
    void maximize() override;
    void restore() override;
    void set_fullscreen(bool on) override;
    void activate() override;
    void set_bounds(const Bounds& global) override;
    void start_move() override { ++m_moves_started; }
    void start_resize(ResizeEdge edge) override { m_resize_edge = edge; }
    void set_cursor(CursorStyle cursor) override { m_cursor = cursor; }
    void set_mouse_capture(bool captured) override { m_captured = captured; }
    void request_frame() override { m_frame_requested = true; }
    void present(const Scene& scene) override;

    // Test controls
    WindowEventHandler& handler() { return *m_handler; }
    bool frame_requested() const { return m_frame_requested; }
    void clear_frame_request() { m_frame_requested = false; }
    const Scene& last_scene() const { return m_scene; }
    int presented_frames() const { return m_presented; }
    const std::string& title() const { return m_title; }
    int title_pushes() const { return m_title_pushes; }
    CursorStyle cursor() const { return m_cursor; }
    bool mouse_captured() const { return m_captured; }
    int moves_started() const { return m_moves_started; }
    std::optional<ResizeEdge> resize_edge() const { return m_resize_edge; }
    void resize(Size content);  // as the user would; notifies the handler
    void set_active(bool active);
    // Synthetic input through the real dispatch.
    void send(const InputEvent& event);
    void mouse_move(Point p, PressedButtons pressed = {}, Modifiers mods = {});
    void mouse_down(Point p, MouseButton b = MouseButton::Left, Modifiers mods = {}, int clicks = 1);
    void mouse_up(Point p, MouseButton b = MouseButton::Left, Modifiers mods = {}, int clicks = 1);
    void click(Point p, MouseButton b = MouseButton::Left, Modifiers mods = {});
    void scroll(Point p, Point delta, Modifiers mods = {});
    // "ctrl-o", "a", "shift"; the typed text is the key itself for printable keys without ctrl/alt/super.
    void key_down(std::string_view keystroke, std::optional<std::string> typed = std::nullopt);
    void key_up(std::string_view keystroke);
    // Key down for each character of the text, with the character as typed text.
    void type_text(std::string_view text);

private:
    // The backend's own handling of caption and caption-button presses; true when swallowed.
    bool window_control(const InputEvent& event);

    HeadlessPlatform& m_platform;
    WindowEventHandler* m_handler;
    bool m_system_title_bar = true;
    WindowControlTracker m_controls;
    std::string m_title;
    int m_title_pushes = 0;
    Size m_size;
    Bounds m_restore;
    Bounds m_outer;
    float m_scale = 1;
    WindowMode m_mode = WindowMode::Windowed;
    bool m_minimized = false;
    bool m_shown = true;
    bool m_active = true;
    std::optional<DisplayId> m_display;
    std::optional<Point> m_pointer;
    PressedButtons m_pressed;
    CursorStyle m_cursor = CursorStyle::Arrow;
    bool m_captured = false;
    bool m_frame_requested = true;
    int m_presented = 0;
    int m_moves_started = 0;
    std::optional<ResizeEdge> m_resize_edge;
    Scene m_scene;
};

class FakeClipboard final : public Clipboard {
public:
    std::optional<std::string> read_text() override { return m_text; }
    void write_text(const std::string& text) override { m_text = text; }
    std::optional<std::string> m_text;
};

class FakeUrlOpener final : public UrlOpener {
public:
    Result<void> open_url(std::string_view url) override;
    std::vector<std::string> opened;
    std::optional<std::string> fail_with;
};

// Prompts answered from a queue of scripted results; an unanswered prompt stays pending until
// answer() or shutdown (Dropped).
class FakePrompts final : public PathPrompts {
public:
    void prompt_for_folder(const FolderPromptOptions& options, std::function<void(PromptResult)> done) override;
    void prompt_for_save(const SavePromptOptions& options, std::function<void(PromptResult)> done) override;
    std::deque<PromptResult> scripted;  // answered at once, in order, while not empty
    std::vector<std::string> prompts_shown;
    std::vector<SavePromptOptions> save_prompts;
    bool answer(PromptResult result);  // the oldest pending prompt
    void drop_all();
    std::size_t pending() const { return m_pending.size(); }

private:
    void ask(std::function<void(PromptResult)> done);
    std::deque<std::function<void(PromptResult)>> m_pending;
};

class ManualClock final : public Clock {
public:
    std::chrono::system_clock::time_point system_now() const override { return m_system; }
    MonotonicTime monotonic_now() const override { return m_monotonic; }
    void advance(Duration d) {
        m_monotonic += d;
        m_system += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    }
    void set_system(std::chrono::system_clock::time_point t) { m_system = t; }

private:
    std::chrono::system_clock::time_point m_system{std::chrono::seconds(1'700'000'000)};
    MonotonicTime m_monotonic{std::chrono::seconds(1000)};
};

struct HeadlessOptions {
    Size window_size{1280, 800};  // every window's content size, whatever the options ask
    float scale_factor = 1;
    std::vector<Display> displays;  // default: one 1920 × 1080 primary display with a 40 px task bar
};

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(HeadlessOptions options = {});
    ~HeadlessPlatform() override;

    // run() launches and then runs until parked or quit; tests usually call App::run_until_parked.
    void run(PlatformLoopHandler& handler) override;
    void quit() override { m_quit = true; }
    void wake() override {}
    std::vector<Display> displays() const override { return m_options.displays; }
    std::expected<std::unique_ptr<PlatformWindow>, ErrorChain> open_window(const WindowOptions& options,
                                                                           WindowEventHandler& handler) override;
    void activate(bool ignore_other_apps) override;
    TextSystem& text_system() override { return m_text; }
    Clipboard& clipboard() override { return m_clipboard; }
    UrlOpener& url_opener() override { return m_urls; }
    PathPrompts& prompts() override { return m_prompts; }
    Clock& clock() override { return m_clock; }

    const HeadlessOptions& options() const { return m_options; }
    bool quit_requested() const { return m_quit; }
    int activations() const { return m_activations; }
    std::vector<HeadlessWindow*> windows() const { return m_windows; }
    HeadlessWindow* last_window() const { return m_windows.empty() ? nullptr : m_windows.back(); }
    // Draws every window that asked for a frame; true when one was drawn.
    bool draw_requested_frames();
    void fail_next_window(ErrorChain error) { m_fail_window = std::move(error); }
    FakeClipboard& fake_clipboard() { return m_clipboard; }
    FakeUrlOpener& fake_urls() { return m_urls; }
    FakePrompts& fake_prompts() { return m_prompts; }
    ManualClock& manual_clock() { return m_clock; }
    HeadlessTextSystem& headless_text() { return m_text; }
    void forget(HeadlessWindow* w);

private:
    HeadlessOptions m_options;
    HeadlessTextSystem m_text;
    FakeClipboard m_clipboard;
    FakeUrlOpener m_urls;
    FakePrompts m_prompts;
    ManualClock m_clock;
    std::vector<HeadlessWindow*> m_windows;
    std::optional<ErrorChain> m_fail_window;
    bool m_quit = false;
    int m_activations = 0;
};

}  // namespace tesk::ui::headless
