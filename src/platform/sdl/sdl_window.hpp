#pragma once
// One native window through SDL2 with an OpenGL drawable. With a hidden system title bar the
// content draws its own, and this window provides what the system one would: the caption moves
// the window (driven here, step by step, so the move hook can snap it), a double click on the
// caption toggles maximise, the minimise, maximise and close areas act on release over the same
// area, and the borders resize. Maximise of such a window is done here too (the work area of its
// display, with the restore rectangle kept), so it behaves alike with and without a window manager.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/backend.hpp"
#include "ui/frame_pacer.hpp"
#include "ui/window_controls.hpp"

struct SDL_Window;
union SDL_Event;

namespace tesk::platform::sdl {

class SdlPlatform;

class SdlWindow final : public ui::PlatformWindow {
public:
    SdlWindow(SdlPlatform& platform, SDL_Window* window, const ui::WindowOptions& options,
              ui::WindowEventHandler& handler);
    ~SdlWindow() override;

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
    void request_frame() override;
    void present(const ui::Scene& scene) override;

    // Called by the platform's loop.
    [[nodiscard]] unsigned id() const { return m_id; }
    [[nodiscard]] SDL_Window* native() const { return m_window; }
    [[nodiscard]] bool frame_requested() const { return m_frame_requested; }
    ui::FramePacer& pacer() { return m_pacer; }
    // True only the first time: the swap of this window's surface is set up at its first frame.
    bool first_present() { return !std::exchange(m_presented, true); }
    // Runs on_frame when one is due; false when the window went away during the call.
    bool run_frame();
    // False when the window went away while the event was handled.
    bool handle_event(const SDL_Event& event);
    // The close request of the window manager, SIGINT or SIGTERM; false when it went away.
    bool request_close();
    // SIGINT, SIGTERM or the session ending: a close request the close hook can tell apart.
    void request_system_quit();
    ui::WindowEventHandler& handler() { return m_handler; }
    // A move or resize in progress follows the pointer's global position; SDL reports motion
    // relative to the window, which stands still in window terms while the window follows it.
    [[nodiscard]] bool dragging() const { return m_drag == Drag::Move || m_drag == Drag::Resize; }
    void follow_drag();

private:
    enum class Drag { None, Move, Resize };
    bool deliver(const ui::InputEvent& event);
    bool handle_mouse_down(const SDL_Event& event);
    bool handle_mouse_up(const SDL_Event& event);
    bool handle_mouse_motion(const SDL_Event& event);
    bool handle_key(const SDL_Event& event);
    bool handle_window_event(const SDL_Event& event);
    void drag_step();
    void run_control_command(ui::WindowControlTracker::Command command);
    void end_drag();
    void apply_cursor();
    void track_restore_rectangle();
    // Tells the handler about a changed position or size, whoever changed it: SDL reports no
    // event for moves it made itself.
    void notify_bounds();
    [[nodiscard]] ui::Point to_logical(int x, int y) const;
    [[nodiscard]] ui::Bounds device_to_global(int x, int y, int w, int h) const;
    void place(const ui::Bounds& global);
    [[nodiscard]] ui::Bounds work_area() const;

    SdlPlatform& m_platform;
    SDL_Window* m_window;
    unsigned m_id;
    ui::WindowEventHandler& m_handler;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_system_title_bar;
    std::string m_title;
    ui::Size m_min_size;

    ui::WindowMode m_mode = ui::WindowMode::Windowed;
    bool m_self_maximized = false;
    ui::Bounds m_restore;
    ui::Bounds m_reported;
    bool m_active = false;
    bool m_minimized = false;
    bool m_hidden = true;
    bool m_frame_requested = true;
    ui::FramePacer m_pacer;
    bool m_presented = false;
    ui::CursorStyle m_cursor = ui::CursorStyle::Arrow;
    std::optional<ui::CursorStyle> m_edge_cursor;
    std::optional<ui::CursorStyle> m_applied_cursor;

    Drag m_drag = Drag::None;
    ui::WindowControlTracker m_controls;
    ui::ResizeEdge m_resize_edge = ui::ResizeEdge::Right;
    ui::Point m_drag_start_pointer;  // global logical
    ui::Bounds m_drag_start_bounds;
    ui::Modifiers m_modifiers;
};

}  // namespace tesk::platform::sdl
