#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>

#include <cmath>

#include "domain/text/utf8.hpp"
#include "platform/sdl/key_names.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace tesk::platform::sdl {
namespace {

// A wheel notch scrolls three lines of about 16 logical pixels.
constexpr float kWheelStep = 48.0f;

// Filled by position, so the order has to match the fields of ui::Modifiers. Each KMOD mask covers
// the left and the right key.
ui::Modifiers modifiers_from(Uint16 mod) {
    return ui::Modifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_GUI) != 0};
}

std::optional<ui::MouseButton> button_from(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return ui::MouseButton::Left;
        case SDL_BUTTON_RIGHT: return ui::MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return ui::MouseButton::Middle;
        default: return std::nullopt;
    }
}

ui::PressedButtons pressed_from(Uint32 state) {
    ui::PressedButtons pressed;
    pressed.set(ui::MouseButton::Left, (state & SDL_BUTTON_LMASK) != 0);
    pressed.set(ui::MouseButton::Right, (state & SDL_BUTTON_RMASK) != 0);
    pressed.set(ui::MouseButton::Middle, (state & SDL_BUTTON_MMASK) != 0);
    return pressed;
}

SDL_SystemCursor system_cursor(ui::CursorStyle style) {
    switch (style) {
        case ui::CursorStyle::PointingHand: return SDL_SYSTEM_CURSOR_HAND;
        case ui::CursorStyle::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case ui::CursorStyle::ResizeUpDown: return SDL_SYSTEM_CURSOR_SIZENS;
        case ui::CursorStyle::ResizeLeftRight: return SDL_SYSTEM_CURSOR_SIZEWE;
        case ui::CursorStyle::ResizeUpLeftDownRight: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case ui::CursorStyle::ResizeUpRightDownLeft: return SDL_SYSTEM_CURSOR_SIZENESW;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

ui::CursorStyle cursor_for_edge(ui::ResizeEdge edge) {
    switch (edge) {
        case ui::ResizeEdge::Top:
        case ui::ResizeEdge::Bottom: return ui::CursorStyle::ResizeUpDown;
        case ui::ResizeEdge::Left:
        case ui::ResizeEdge::Right: return ui::CursorStyle::ResizeLeftRight;
        case ui::ResizeEdge::TopLeft:
        case ui::ResizeEdge::BottomRight: return ui::CursorStyle::ResizeUpLeftDownRight;
        case ui::ResizeEdge::TopRight:
        case ui::ResizeEdge::BottomLeft: return ui::CursorStyle::ResizeUpRightDownLeft;
    }
    return ui::CursorStyle::Arrow;
}

// Each cursor is created on first use and kept for later calls. A failed creation leaves null in
// its slot, so the next call tries again.
SDL_Cursor* cached_cursor(SDL_SystemCursor id) {
    static SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
    if (cursors[id] == nullptr) cursors[id] = SDL_CreateSystemCursor(id);
    return cursors[id];
}

}  // namespace

SdlWindow::SdlWindow(SdlPlatform& platform, SDL_Window* window, const ui::WindowOptions& options,
                     ui::WindowEventHandler& handler)
    : m_platform(platform), m_window(window), m_id(SDL_GetWindowID(window)), m_handler(handler),
      m_system_title_bar(options.system_title_bar), m_title(options.title), m_min_size(options.min_size) {
    const float s = platform.scale();
    // With a minimum on one axis only, the other is set to 1 pixel.
    if (m_min_size.width > 0 || m_min_size.height > 0) {
        SDL_SetWindowMinimumSize(window, std::max(1, static_cast<int>(std::lround(m_min_size.width * s))),
                                 std::max(1, static_cast<int>(std::lround(m_min_size.height * s))));
    }
    // Seeds both rectangles with what the window system granted, so a first event reporting the
    // same bounds causes no callback.
    m_restore = bounds();
    m_reported = m_restore;
    m_hidden = !options.show;
}

SdlWindow::~SdlWindow() {
    *m_alive = false;
    // Taken off the platform's list first, so no lookup by id finds a window half destroyed.
    m_platform.unregister_window(this);
    if (m_drag != Drag::None) SDL_CaptureMouse(SDL_FALSE);
    SDL_DestroyWindow(m_window);
}

// At scale 2, device pixel 301 becomes 150.5; the fraction is kept.
ui::Point SdlWindow::to_logical(int x, int y) const {
    const float s = m_platform.scale();
    return {static_cast<float>(x) / s, static_cast<float>(y) / s};
}

ui::Bounds SdlWindow::device_to_global(int x, int y, int w, int h) const {
    const float s = m_platform.scale();
    return ui::Bounds::from_xywh(static_cast<float>(x) / s, static_cast<float>(y) / s, static_cast<float>(w) / s,
                                 static_cast<float>(h) / s);
}

// Queries ------------------------------------------------------------------------------------

ui::Size SdlWindow::content_size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    const float s = m_platform.scale();
    return {static_cast<float>(w) / s, static_cast<float>(h) / s};
}

float SdlWindow::scale_factor() const { return m_platform.scale(); }

ui::WindowBounds SdlWindow::window_bounds() const {
    ui::WindowBounds result;
    result.mode = m_mode;
    // In any other state bounds() need not be the windowed rectangle, so the last one recorded
    // while windowed is used.
    result.restore = m_mode == ui::WindowMode::Windowed && !m_minimized ? bounds() : m_restore;
    return result;
}

ui::Bounds SdlWindow::bounds() const {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    return device_to_global(x, y, w, h);
}

bool SdlWindow::is_maximized() const { return m_mode == ui::WindowMode::Maximized; }
bool SdlWindow::is_fullscreen() const { return m_mode == ui::WindowMode::FullScreen; }
bool SdlWindow::is_minimized() const { return m_minimized; }
bool SdlWindow::is_hidden() const { return m_hidden || m_minimized; }
bool SdlWindow::is_active() const { return m_active; }

std::optional<ui::Point> SdlWindow::pointer_position() const {
    auto global = global_pointer_position();
    if (!global) return std::nullopt;
    // Relative to the window, so the values are negative left of it or above it.
    const auto b = bounds();
    return ui::Point{global->x - b.origin.x, global->y - b.origin.y};
}

// Always holds a value here; start_move, start_resize and drag_step rely on that and dereference
// it without a test.
std::optional<ui::Point> SdlWindow::global_pointer_position() const {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return to_logical(x, y);
}

std::optional<ui::DisplayId> SdlWindow::display() const {
    const int index = SDL_GetWindowDisplayIndex(m_window);
    if (index < 0) return std::nullopt;
    const auto all = m_platform.displays();
    if (static_cast<std::size_t>(index) >= all.size()) return std::nullopt;
    return all[static_cast<std::size_t>(index)].id;
}

ui::WindowCapabilities SdlWindow::capabilities() const {
    // Wayland lets no client place its windows; everything else here can.
    const bool placeable = std::string_view(m_platform.video_driver()) != "wayland";
    // set_bounds and start_move check move, and start_resize checks resize, so on Wayland all
    // three do nothing.
    return {placeable, placeable, true, placeable};
}

// Commands -----------------------------------------------------------------------------------

void SdlWindow::set_title(const std::string& title) {
    if (title == m_title) return;
    m_title = title;
    SDL_SetWindowTitle(m_window, title.c_str());
}

void SdlWindow::minimize() { SDL_MinimizeWindow(m_window); }

ui::Bounds SdlWindow::work_area() const {
    int index = SDL_GetWindowDisplayIndex(m_window);
    if (index < 0) index = 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0) SDL_GetDisplayBounds(index, &usable);
    return device_to_global(usable.x, usable.y, usable.w, usable.h);
}

// Rounds to device pixels and keeps each side at 1 or more. It ends by reporting the change
// itself; an SDL event that follows with the same bounds finds them in m_reported and causes no
// second callback. Set m_mode before the call: in Windowed mode the new rectangle also becomes the
// restore rectangle.
void SdlWindow::place(const ui::Bounds& global) {
    const float s = m_platform.scale();
    SDL_SetWindowSize(m_window, std::max(1, static_cast<int>(std::lround(global.size.width * s))),
                      std::max(1, static_cast<int>(std::lround(global.size.height * s))));
    SDL_SetWindowPosition(m_window, static_cast<int>(std::lround(global.origin.x * s)),
                          static_cast<int>(std::lround(global.origin.y * s)));
    notify_bounds();
}

void SdlWindow::notify_bounds() {
    const auto now = bounds();
    const bool moved = now.origin != m_reported.origin;
    const bool resized = now.size != m_reported.size;
    // Stored before the callbacks, so a handler that changes the bounds again is compared with the
    // new rectangle and not the old.
    m_reported = now;
    if (!moved && !resized) return;
    track_restore_rectangle();
    if (resized) {
        request_frame();
        m_handler.on_resized();
    }
    if (moved) m_handler.on_moved();
}

void SdlWindow::maximize() {
    if (m_mode == ui::WindowMode::Maximized) return;
    // Saved before the window grows. Coming from full screen, the rectangle saved earlier still
    // holds.
    if (m_mode == ui::WindowMode::Windowed) m_restore = bounds();
    if (m_mode == ui::WindowMode::FullScreen) SDL_SetWindowFullscreen(m_window, 0);
    // The mode changes before place, or track_restore_rectangle would overwrite m_restore with the
    // maximised rectangle.
    m_mode = ui::WindowMode::Maximized;
    if (m_system_title_bar) {
        SDL_MaximizeWindow(m_window);
    } else {
        // Without a system title bar the window is sized to the work area by hand; the flag makes
        // restore undo it the same way.
        m_self_maximized = true;
        place(work_area());
    }
    request_frame();
}

// Handles one state per call: minimised is checked first, then full screen, then maximised. In the
// minimised case m_minimized is cleared only when SDL reports the window restored.
void SdlWindow::restore() {
    if (m_minimized) {
        SDL_RestoreWindow(m_window);
        return;
    }
    if (m_mode == ui::WindowMode::FullScreen) {
        set_fullscreen(false);
        return;
    }
    if (m_mode != ui::WindowMode::Maximized) return;
    m_mode = ui::WindowMode::Windowed;
    if (m_self_maximized) {
        m_self_maximized = false;
        place(m_restore);
    } else {
        SDL_RestoreWindow(m_window);
    }
    request_frame();
}

void SdlWindow::set_fullscreen(bool on) {
    if (on == (m_mode == ui::WindowMode::FullScreen)) return;
    if (on) {
        if (m_mode == ui::WindowMode::Windowed) m_restore = bounds();
        // Entering from the maximised state drops this flag, as leaving goes to the windowed
        // rectangle in m_restore and not back to maximised.
        m_self_maximized = false;
        m_mode = ui::WindowMode::FullScreen;
        // The desktop variant covers the screen without changing the display's resolution.
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(m_window, 0);
        m_mode = ui::WindowMode::Windowed;
        place(m_restore);
    }
    request_frame();
}

void SdlWindow::activate() {
    if (m_minimized) SDL_RestoreWindow(m_window);
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void SdlWindow::set_bounds(const ui::Bounds& global) {
    if (!capabilities().move) return;
    if (m_mode != ui::WindowMode::Windowed) {
        // Not windowed now: the rectangle is kept for the next restore and the window stays as it
        // is.
        m_restore = global;
        return;
    }
    place(global);
    m_restore = global;
}

// Allowed while maximised, unlike a resize: drag_step then restores the window under the pointer.
void SdlWindow::start_move() {
    if (!capabilities().move) return;
    m_drag = Drag::Move;
    // Steps are measured from this fixed start and not from the step before, so rounding to device
    // pixels does not add up over a long drag.
    m_drag_start_pointer = *global_pointer_position();
    m_drag_start_bounds = bounds();
    SDL_CaptureMouse(SDL_TRUE);
}

void SdlWindow::start_resize(ui::ResizeEdge edge) {
    if (!capabilities().resize || m_mode != ui::WindowMode::Windowed) return;
    m_drag = Drag::Resize;
    m_resize_edge = edge;
    m_drag_start_pointer = *global_pointer_position();
    m_drag_start_bounds = bounds();
    // Keeps mouse events coming while the pointer is outside the window.
    SDL_CaptureMouse(SDL_TRUE);
}

void SdlWindow::set_cursor(ui::CursorStyle cursor) {
    m_cursor = cursor;
    apply_cursor();
}

void SdlWindow::apply_cursor() {
    // The content sets its cursor every frame; the window system hears only of changes.
    const auto style = m_edge_cursor.value_or(m_cursor);
    if (style == m_applied_cursor) return;
    m_applied_cursor = style;
    if (auto* cursor = cached_cursor(system_cursor(style))) SDL_SetCursor(cursor);
}

void SdlWindow::set_mouse_capture(bool captured) { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

// Sets a flag only; the platform's loop reads it and calls run_frame, so many requests in one pass
// cost one frame.
void SdlWindow::request_frame() { m_frame_requested = true; }

void SdlWindow::present(const ui::Scene& scene) { m_platform.draw(*this, scene); }

bool SdlWindow::run_frame() {
    // Cleared first, so a request made inside on_frame counts for the next pass.
    m_frame_requested = false;
    std::weak_ptr<bool> alive = m_alive;
    m_handler.on_frame();
    // The token belongs to the window, so it has expired if the handler destroyed it. No member
    // may be read from here on.
    return !alive.expired();
}

bool SdlWindow::request_close() {
    // The handler destroys this window when it agrees, so nothing may touch it afterwards.
    (void)m_handler.on_close_requested();
    // False tells callers to leave the window alone, even when the handler declined to close.
    return false;
}

void SdlWindow::request_system_quit() {
    // As request_close: the handler may destroy this window.
    (void)m_handler.on_system_quit_requested();
}

bool SdlWindow::deliver(const ui::InputEvent& event) {
    std::weak_ptr<bool> alive = m_alive;
    m_handler.on_input(event);
    return !alive.expired();
}

void SdlWindow::track_restore_rectangle() {
    if (m_mode == ui::WindowMode::Windowed && !m_minimized) m_restore = bounds();
}

// Events -------------------------------------------------------------------------------------

bool SdlWindow::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return handle_window_event(event);
        case SDL_MOUSEBUTTONDOWN: return handle_mouse_down(event);
        case SDL_MOUSEBUTTONUP: return handle_mouse_up(event);
        case SDL_MOUSEMOTION: return handle_mouse_motion(event);
        case SDL_MOUSEWHEEL: {
            ui::ScrollWheelEvent wheel;
            wheel.position = to_logical(event.wheel.mouseX, event.wheel.mouseY);
            // The precise values carry fractions of a notch from smooth devices: half a notch
            // gives 0.5 * 48 = 24.
            float dx = event.wheel.preciseX;
            float dy = event.wheel.preciseY;
            // Flipped means the system has reversed the values; negating them gives the physical
            // direction back.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            // SDL counts x positive to the right, the opposite of the delta's sign here: one notch
            // right is -48, one notch away from the user is +48.
            wheel.delta = {-dx * kWheelStep, dy * kWheelStep};
            wheel.modifiers = modifiers_from(static_cast<Uint16>(SDL_GetModState()));
            return deliver(wheel);
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return handle_key(event);
        default: return true;
    }
}

bool SdlWindow::handle_window_event(const SDL_Event& event) {
    std::weak_ptr<bool> alive = m_alive;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
            m_hidden = false;
            request_frame();
            break;
        case SDL_WINDOWEVENT_HIDDEN: m_hidden = true; break;
        case SDL_WINDOWEVENT_EXPOSED: request_frame(); break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: notify_bounds(); break;
        case SDL_WINDOWEVENT_MINIMIZED: m_minimized = true; break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The window manager maximised it (its own button or a shortcut).
            if (m_mode == ui::WindowMode::Windowed) m_mode = ui::WindowMode::Maximized;
            m_minimized = false;
            request_frame();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            // Only the first matching state is undone. A self-maximised window is an ordinary
            // sized window to SDL, so this event does not end its maximised mode; restore() does.
            if (m_minimized) {
                m_minimized = false;
            } else if (m_mode == ui::WindowMode::Maximized && !m_self_maximized) {
                m_mode = ui::WindowMode::Windowed;
            }
            request_frame();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_active = true;
            m_handler.on_active_changed(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_active = false;
            m_handler.on_active_changed(false);
            break;
        case SDL_WINDOWEVENT_LEAVE: {
            if (m_edge_cursor) {
                // Otherwise the resize cursor would stay chosen until the next motion inside the
                // window.
                m_edge_cursor.reset();
                apply_cursor();
            }
            int x = 0, y = 0;
            const auto state = SDL_GetMouseState(&x, &y);
            return deliver(ui::MouseExitEvent{to_logical(x, y), pressed_from(state), m_modifiers});
        }
        case SDL_WINDOWEVENT_CLOSE: return request_close();
        default: break;
    }
    return !alive.expired();
}

void SdlWindow::run_control_command(ui::WindowControlTracker::Command command) {
    using Command = ui::WindowControlTracker::Command;
    switch (command) {
        case Command::StartMove: start_move(); break;
        case Command::ToggleMaximize:
            if (m_mode == ui::WindowMode::Maximized) {
                restore();
            } else {
                maximize();
            }
            break;
        case Command::Minimize: minimize(); break;
        // The handler may destroy the window here, so nothing after the switch uses a member.
        case Command::Close: (void)request_close(); break;
        case Command::None: break;
    }
}

bool SdlWindow::handle_mouse_down(const SDL_Event& event) {
    const auto button = button_from(event.button.button);
    if (!button) return true;
    const auto position = to_logical(event.button.x, event.button.y);
    m_modifiers = modifiers_from(static_cast<Uint16>(SDL_GetModState()));
    if (!m_system_title_bar && *button == ui::MouseButton::Left && m_drag == Drag::None) {
        if (m_mode == ui::WindowMode::Windowed) {
            if (auto edge = ui::resize_edge_at(position, content_size())) {
                start_resize(*edge);
                return true;
            }
        }
        const auto area = m_handler.on_hit_test(position);
        if (area == ui::WindowControlArea::Caption) {
            m_handler.on_caption_press(
                ui::MouseDownEvent{*button, position, m_modifiers, std::max<int>(1, event.button.clicks)});
        }
        run_control_command(m_controls.press(area, event.button.clicks));
        // The caption's press belongs to the window; the content does not see it.
        if (area == ui::WindowControlArea::Caption) return true;
    }
    return deliver(ui::MouseDownEvent{*button, position, m_modifiers, std::max<int>(1, event.button.clicks)});
}

bool SdlWindow::handle_mouse_up(const SDL_Event& event) {
    const auto button = button_from(event.button.button);
    if (!button) return true;
    const auto position = to_logical(event.button.x, event.button.y);
    m_modifiers = modifiers_from(static_cast<Uint16>(SDL_GetModState()));
    if (*button == ui::MouseButton::Left && dragging()) {
        // The release that ends a move or resize, whose press the content did not see either.
        end_drag();
        return true;
    }
    // The content gets the release before the window controls do; if it destroyed the window,
    // m_controls is gone too.
    if (!deliver(ui::MouseUpEvent{*button, position, m_modifiers, std::max<int>(1, event.button.clicks)})) return false;
    if (!m_system_title_bar && *button == ui::MouseButton::Left) {
        std::weak_ptr<bool> alive = m_alive;
        run_control_command(m_controls.release(m_handler.on_hit_test(position)));
        return !alive.expired();
    }
    return true;
}

void SdlWindow::end_drag() {
    if (dragging()) SDL_CaptureMouse(SDL_FALSE);
    m_drag = Drag::None;
}

void SdlWindow::drag_step() {
    const auto pointer = *global_pointer_position();
    const ui::Point delta = pointer - m_drag_start_pointer;
    if (m_drag == Drag::Move) {
        // A press without movement leaves a maximised window maximised.
        if (delta.x == 0 && delta.y == 0) return;
        if (m_mode == ui::WindowMode::Maximized) {
            // Dragging a maximised window restores it under the pointer, at the same relative
            // position along its width.
            const float fraction = m_drag_start_bounds.size.width > 0
                                       ? (m_drag_start_pointer.x - m_drag_start_bounds.origin.x) / m_drag_start_bounds.size.width
                                       : 0.5f;
            const float grip_y = m_drag_start_pointer.y - m_drag_start_bounds.origin.y;
            restore();
            m_drag_start_bounds = m_restore;
            // Grabbed at x = 480 of a maximised width of 1920, the fraction is 0.25; with a
            // restored width of 800 and the pointer at 480, the window starts at 480 - 200 = 280.
            m_drag_start_bounds.origin = {pointer.x - fraction * m_restore.size.width, pointer.y - grip_y};
            // The drag starts anew from here, so later steps offset the restored rectangle.
            m_drag_start_pointer = pointer;
            place(m_drag_start_bounds);
            return;
        }
        ui::Bounds proposed = m_drag_start_bounds.offset(delta);
        // The handler may shift the position, for instance to snap; a size it returns is not used.
        proposed.origin = m_handler.on_move_step(proposed).origin;
        const float s = m_platform.scale();
        SDL_SetWindowPosition(m_window, static_cast<int>(std::lround(proposed.origin.x * s)),
                              static_cast<int>(std::lround(proposed.origin.y * s)));
        notify_bounds();
        return;
    }
    // The edge opposite the dragged one stays put, and the minimum size limits the dragged one.
    // With left 100, right 500 and minimum width 300, dragging the left edge by 250 gives min(350,
    // 200) = 200, so the width stops at 300.
    if (m_drag == Drag::Resize) {
        float left = m_drag_start_bounds.left(), top = m_drag_start_bounds.top();
        float right = m_drag_start_bounds.right(), bottom = m_drag_start_bounds.bottom();
        const float min_w = std::max(m_min_size.width, 1.0f), min_h = std::max(m_min_size.height, 1.0f);
        using E = ui::ResizeEdge;
        const auto edge = m_resize_edge;
        if (edge == E::Left || edge == E::TopLeft || edge == E::BottomLeft) left = std::min(left + delta.x, right - min_w);
        if (edge == E::Right || edge == E::TopRight || edge == E::BottomRight) right = std::max(right + delta.x, left + min_w);
        if (edge == E::Top || edge == E::TopLeft || edge == E::TopRight) top = std::min(top + delta.y, bottom - min_h);
        if (edge == E::Bottom || edge == E::BottomLeft || edge == E::BottomRight) bottom = std::max(bottom + delta.y, top + min_h);
        place(ui::Bounds::from_xywh(left, top, right - left, bottom - top));
    }
}

// Called in each pump and on motion events. It asks for the button state instead of waiting for a
// release event, so a drag ends even when that event goes elsewhere.
void SdlWindow::follow_drag() {
    if (!dragging()) return;
    const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    if ((buttons & SDL_BUTTON_LMASK) == 0) {
        end_drag();
        return;
    }
    drag_step();
}

bool SdlWindow::handle_mouse_motion(const SDL_Event& event) {
    const auto position = to_logical(event.motion.x, event.motion.y);
    if (dragging()) {
        follow_drag();
        // If the button was already up, the drag has just ended and this motion goes on to the
        // content.
        if (dragging()) return true;
    }
    if (!m_system_title_bar && m_drag == Drag::None && m_mode == ui::WindowMode::Windowed) {
        // Edges are looked for only with no button held, so a drag that began in the content keeps
        // the content's cursor.
        const auto edge = event.motion.state == 0 ? ui::resize_edge_at(position, content_size()) : std::nullopt;
        const auto wanted = edge ? std::optional(cursor_for_edge(*edge)) : std::nullopt;
        if (wanted != m_edge_cursor) {
            m_edge_cursor = wanted;
            apply_cursor();
        }
    }
    m_modifiers = modifiers_from(static_cast<Uint16>(SDL_GetModState()));
    return deliver(ui::MouseMoveEvent{position, pressed_from(event.motion.state), m_modifiers});
}

bool SdlWindow::handle_key(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        // Text without a key press of its own (an input method committing): a key event that
        // carries only the text.
        ui::KeyDownEvent key;
        key.keystroke.modifiers = m_modifiers;
        key.keystroke.key = event.text.text;
        key.keystroke.key_char = std::string(event.text.text);
        key.is_character_input = true;
        return deliver(key);
    }
    const auto modifiers = modifiers_from(event.key.keysym.mod);
    if (modifiers != m_modifiers) {
        m_modifiers = modifiers;
        // The modifier change goes out before the key itself, so the content knows the new state
        // when the key arrives.
        if (!deliver(ui::ModifiersChangedEvent{modifiers})) return false;
    }
    ui::Keystroke keystroke;
    keystroke.modifiers = modifiers;
    keystroke.key = key_name_for_scancode(event.key.keysym.scancode);
    if (event.type == SDL_KEYUP) {
        if (keystroke.key.empty()) return true;
        return deliver(ui::KeyUpEvent{keystroke});
    }
    // The text a key types follows its key event directly; it is merged into it.
    SDL_Event next;
    // The peek covers all event types, so only text directly behind this key and for the same
    // window is taken; the next call then removes it from the queue, which keeps it from arriving
    // a second time as text of its own.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
        next.text.windowID == event.key.windowID) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        keystroke.key_char = std::string(next.text.text);
    }
    // The layout's own character on this key, to tell AltGr text from Ctrl+1 or Alt+Q.
    std::string unmodified;
    const SDL_Keycode symbol = event.key.keysym.sym;
    // Keycodes with the scancode bit set, such as F1, stand for no character and leave unmodified
    // empty; 'q' is 113 and gives "q".
    if (symbol > 0 && (symbol & SDLK_SCANCODE_MASK) == 0) domain::text::append_utf8(unmodified, static_cast<char32_t>(symbol));
    const bool character_input =
        keystroke.key_char.has_value() && ui::is_character_input(modifiers, *keystroke.key_char, unmodified);
    // A key without a name goes by the text it typed, such as the extra key beside the left Shift
    // on ISO keyboards; without text it is dropped.
    if (keystroke.key.empty()) {
        if (!keystroke.key_char) return true;
        keystroke.key = *keystroke.key_char;
    }
    return deliver(ui::KeyDownEvent{keystroke, event.key.repeat != 0, character_input});
}

}  // namespace tesk::platform::sdl
