#pragma once
// One Win32 window with an OpenGL drawable. With a hidden system title bar the content draws its
// own and the window answers the system's hit test from the content's window-control areas: the
// caption is the system's caption (its drag, double click, snapping and Snap Assist), the
// minimise, maximise and close areas are the system's caption buttons (the maximise area shows
// the Snap Layouts flyout where the system offers it) and act on release over the same area, and
// a border of a few pixels resizes.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/backend.hpp"
#include "ui/frame_pacer.hpp"
#include "ui/window_controls.hpp"

namespace tesk::platform::windows_ui {

class Win32Platform;

class Win32Window final : public ui::PlatformWindow {
public:
    Win32Window(Win32Platform& platform, const ui::WindowOptions& options, ui::WindowEventHandler& handler);
    ~Win32Window() override;
    // Creates the native window; the platform calls it once, before anything else.
    Result<void> create(const RECT& outer);

    // Queries
    ui::Size content_size() const override;
    float scale_factor() const override;
    ui::WindowBounds window_bounds() const override;
    ui::Bounds bounds() const override;
    bool is_maximized() const override;
    bool is_fullscreen() const override;
    bool is_minimized() const override;
    bool is_hidden() const override;
    bool is_active() const override;
    std::optional<ui::Point> pointer_position() const override;
    std::optional<ui::Point> global_pointer_position() const override;
    std::optional<ui::DisplayId> display() const override;
    ui::WindowCapabilities capabilities() const override;

    // Commands
    void set_title(const std::string& title) override;
    void minimize() override;
    void maximize() override;
    void restore() override;
    void set_fullscreen(bool on) override;
    void activate() override;
    void set_bounds(const ui::Bounds& global) override;
    void start_move() override;
    void start_resize(ui::ResizeEdge edge) override;
    void set_cursor(ui::CursorStyle cursor) override;
    void set_mouse_capture(bool captured) override;
    bool enable_move_steps() override;
    void request_frame() override;
    void present(const ui::Scene& scene) override;

    // Called by the platform.
    [[nodiscard]] HWND hwnd() const { return m_hwnd; }
    [[nodiscard]] HDC dc() const { return m_dc; }
    [[nodiscard]] bool frame_requested() const { return m_frame_requested; }
    ui::FramePacer& pacer() { return m_pacer; }
    // True only the first time: the swap of this window is set up at its first frame.
    bool first_present() { return !std::exchange(m_presented, true); }
    // Runs on_frame; false when the window went away during the call.
    bool run_frame();
    // The close request of the system or the console; the handler may destroy the window.
    void request_close();
    // A quit request of the system (console close, the session ending): the close hook can tell
    // it apart from the close button.
    void request_system_quit();
    // The outer rectangle that gives a content rectangle in device pixels.
    [[nodiscard]] RECT outer_for_content(const RECT& content) const;
    // One step of the system's move loop: the proposed outer rectangle after the move-step
    // hook, or nullopt when the hook leaves it as it is.
    std::optional<RECT> move_step(const RECT& proposed);

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT hit_test(LPARAM lparam);
    bool deliver(const ui::InputEvent& event);
    void handle_mouse_button(UINT message, WPARAM wparam, LPARAM lparam);
    // A left release over `area` after a press on a caption button: the button acts when it is
    // the one pressed.
    void release_caption_button(ui::WindowControlArea area);
    void handle_key(UINT message, WPARAM wparam, LPARAM lparam);
    void handle_character(WPARAM wparam);
    void notify_size_and_position();
    void track_leave(bool non_client);
    void apply_cursor();
    [[nodiscard]] ui::Point client_point(LPARAM lparam) const;
    [[nodiscard]] ui::Point screen_to_content(POINT screen) const;
    [[nodiscard]] ui::Modifiers current_modifiers() const;
    [[nodiscard]] ui::Bounds device_to_global(const RECT& rect) const;
    [[nodiscard]] RECT global_to_device(const ui::Bounds& global) const;
    [[nodiscard]] RECT client_rect_on_screen() const;
    [[nodiscard]] int click_count(ui::MouseButton button, POINT at);

    Win32Platform& m_platform;
    ui::WindowEventHandler& m_handler;
    HWND m_hwnd = nullptr;
    HDC m_dc = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_system_title_bar;
    std::string m_title;
    ui::Size m_min_size;

    bool m_fullscreen = false;
    WINDOWPLACEMENT m_before_fullscreen{};
    LONG_PTR m_style_before_fullscreen = 0;
    bool m_active = false;
    bool m_frame_requested = true;
    ui::FramePacer m_pacer;
    bool m_presented = false;
    bool m_in_size_move = false;
    bool m_tracking_leave = false;
    bool m_tracking_non_client = false;
    ui::CursorStyle m_cursor = ui::CursorStyle::Arrow;
    ui::Modifiers m_modifiers;
    ui::WindowControlTracker m_controls;
    RECT m_reported{};
    wchar_t m_high_surrogate = 0;

    // Double-click counting of our own: the system's needs a class style that would swallow
    // the content's third click.
    struct Click {
        std::optional<ui::MouseButton> button;
        DWORD time = 0;
        POINT at{};
        int count = 0;
    } m_last_click;

    friend class Win32Platform;
};

}  // namespace tesk::platform::windows_ui
