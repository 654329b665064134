/*
 * Wraps one Win32 window: turns its messages into UI events for the handler, and the UI's commands
 * into system calls. window_proc finds the object through the pointer stored in the window and
 * passes the message to handle, which answers it or falls through to the default procedure.
 * Without a system title bar the content covers the whole window, so hit testing, caption buttons
 * and borders are answered here. A handler call may destroy the window, so code that continues
 * after one first checks a weak reference to m_alive. Coordinates are logical outside and device
 * pixels towards the system, related by the window's current scale.
 */
#include "platform/windows_ui/win32_window.hpp"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "domain/text/utf8.hpp"
#include "platform/windows_ui/key_names.hpp"
#include "platform/windows_ui/snap_subclass.hpp"
#include "platform/windows_ui/system_calls.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows_ui/win32_platform.hpp"

namespace tesk::platform::windows_ui {

using windows::narrow;
using windows::widen;

namespace {

// A wheel notch (120 units) scrolls three lines of about 16 logical pixels.
constexpr float kWheelStep = 48.0f;
constexpr UINT_PTR kModalLoopTimer = 1;
// In milliseconds, so the system's move and resize loops leave room for at most about 66 service
// calls a second.
constexpr UINT kModalLoopInterval = 15;
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW;

const wchar_t* cursor_resource(ui::CursorStyle style) {
    switch (style) {
        case ui::CursorStyle::PointingHand: return MAKEINTRESOURCEW(32649);
        case ui::CursorStyle::IBeam: return MAKEINTRESOURCEW(32513);
        case ui::CursorStyle::ResizeUpDown: return MAKEINTRESOURCEW(32645);
        case ui::CursorStyle::ResizeLeftRight: return MAKEINTRESOURCEW(32644);
        case ui::CursorStyle::ResizeUpLeftDownRight: return MAKEINTRESOURCEW(32642);
        case ui::CursorStyle::ResizeUpRightDownLeft: return MAKEINTRESOURCEW(32643);
        case ui::CursorStyle::Move: return MAKEINTRESOURCEW(32646);
        case ui::CursorStyle::NotAllowed: return MAKEINTRESOURCEW(32648);
        default: return MAKEINTRESOURCEW(32512);
    }
}

// Gives the system's hit code for an edge, so that the system itself starts the resize and shows
// the matching cursor.
LRESULT hit_for_edge(ui::ResizeEdge edge) {
    switch (edge) {
        case ui::ResizeEdge::Top: return HTTOP;
        case ui::ResizeEdge::TopRight: return HTTOPRIGHT;
        case ui::ResizeEdge::Right: return HTRIGHT;
        case ui::ResizeEdge::BottomRight: return HTBOTTOMRIGHT;
        case ui::ResizeEdge::Bottom: return HTBOTTOM;
        case ui::ResizeEdge::BottomLeft: return HTBOTTOMLEFT;
        case ui::ResizeEdge::Left: return HTLEFT;
        case ui::ResizeEdge::TopLeft: return HTTOPLEFT;
    }
    return HTCLIENT;
}

// TopLeft, for example, is SC_SIZE + 4, 4 being WMSZ_TOPLEFT. These numbers follow the system's
// order, not that of the enumeration, hence the explicit table.
WPARAM size_command_for_edge(ui::ResizeEdge edge) {
    // SC_SIZE plus the WMSZ_ value of the edge.
    switch (edge) {
        case ui::ResizeEdge::Left: return SC_SIZE + 1;
        case ui::ResizeEdge::Right: return SC_SIZE + 2;
        case ui::ResizeEdge::Top: return SC_SIZE + 3;
        case ui::ResizeEdge::TopLeft: return SC_SIZE + 4;
        case ui::ResizeEdge::TopRight: return SC_SIZE + 5;
        case ui::ResizeEdge::Bottom: return SC_SIZE + 6;
        case ui::ResizeEdge::BottomLeft: return SC_SIZE + 7;
        case ui::ResizeEdge::BottomRight: return SC_SIZE + 8;
    }
    return SC_SIZE;
}

// The inverse of the mapping in hit_test; any code other than the caption and its three buttons,
// such as a border, becomes None.
ui::WindowControlArea area_for_hit(LRESULT hit) {
    switch (hit) {
        case HTMINBUTTON: return ui::WindowControlArea::Minimize;
        case HTMAXBUTTON: return ui::WindowControlArea::Maximize;
        case HTCLOSE: return ui::WindowControlArea::Close;
        case HTCAPTION: return ui::WindowControlArea::Caption;
        default: return ui::WindowControlArea::None;
    }
}

bool is_button_hit(WPARAM hit) { return hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTCLOSE; }

// For messages that carry the button state in wparam; it describes the moment of the message, not
// the present.
ui::PressedButtons pressed_from(WPARAM keys) {
    ui::PressedButtons pressed;
    pressed.set(ui::MouseButton::Left, (keys & MK_LBUTTON) != 0);
    pressed.set(ui::MouseButton::Right, (keys & MK_RBUTTON) != 0);
    pressed.set(ui::MouseButton::Middle, (keys & MK_MBUTTON) != 0);
    return pressed;
}

// For leave messages, which carry no button state. GetAsyncKeyState reports the physical buttons,
// so with swapped buttons the logical left one is read from VK_RBUTTON. The top bit, 0x8000, means
// held down now.
ui::PressedButtons pressed_now() {
    ui::PressedButtons pressed;
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    pressed.set(ui::MouseButton::Left, (GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0);
    pressed.set(ui::MouseButton::Right, (GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) & 0x8000) != 0);
    pressed.set(ui::MouseButton::Middle, (GetAsyncKeyState(VK_MBUTTON) & 0x8000) != 0);
    return pressed;
}

// The text of one key message's characters, control characters left out.
bool is_text(wchar_t c) { return c >= 0x20 && c != 0x7F; }

}  // namespace

// Only stores its arguments; the system window is made by create. Platform and handler are kept as
// references and have to outlive the window.
Win32Window::Win32Window(Win32Platform& platform, const ui::WindowOptions& options, ui::WindowEventHandler& handler)
    : m_platform(platform), m_handler(handler), m_system_title_bar(options.system_title_bar), m_title(options.title),
      m_min_size(options.min_size) {}

Result<void> Win32Window::create(const RECT& outer) {
    // `this` travels as the creation parameter and is picked up by window_proc at WM_NCCREATE, so
    // messages sent during this call already reach the object.
    m_hwnd = CreateWindowExW(kWindowExStyle, kWindowClass, widen(m_title).c_str(), kWindowStyle, outer.left, outer.top,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (m_hwnd == nullptr) {
        return fail(fmt::format("Windows error {}", static_cast<unsigned long>(GetLastError())));
    }
    m_dc = GetDC(m_hwnd);
    if (!m_system_title_bar) {
        extend_frame(m_hwnd);
        // The frame changes size now that the window proc answers WM_NCCALCSIZE for it.
        SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The starting point for notify_size_and_position, which reports only differences from this
    // rectangle.
    GetWindowRect(m_hwnd, &m_reported);
    return {};
}

// Order matters here. The platform forgets the window first, then the stored pointer is cleared,
// so the messages that DestroyWindow sends go to the default procedure and not into an object
// being torn down.
Win32Window::~Win32Window() {
    *m_alive = false;
    m_platform.unregister_window(this);
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

// Coordinates --------------------------------------------------------------------------------

float Win32Window::scale_factor() const { return scale_for_dpi(dpi_of_window(m_hwnd)); }

ui::Bounds Win32Window::device_to_global(const RECT& r) const {
    const float s = scale_factor();
    return ui::Bounds::from_xywh(static_cast<float>(r.left) / s, static_cast<float>(r.top) / s,
                                 static_cast<float>(r.right - r.left) / s, static_cast<float>(r.bottom - r.top) / s);
}

// The counterpart of device_to_global, with each edge rounded on its own. At scale 1.25, 10 to 110
// becomes 13 to 138. Width and height are kept at one pixel or more.
RECT Win32Window::global_to_device(const ui::Bounds& b) const {
    const float s = scale_factor();
    RECT r{static_cast<LONG>(std::lround(b.left() * s)), static_cast<LONG>(std::lround(b.top() * s)),
           static_cast<LONG>(std::lround(b.right() * s)), static_cast<LONG>(std::lround(b.bottom() * s))};
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return r;
}

RECT Win32Window::outer_for_content(const RECT& content) const {
    RECT outer = content;
    // Without a system title bar the content is the whole window.
    if (m_system_title_bar) adjust_window_rect(outer, kWindowStyle, kWindowExStyle, m_hwnd ? dpi_of_window(m_hwnd) : 96);
    return outer;
}

RECT Win32Window::client_rect_on_screen() const {
    RECT client{};
    GetClientRect(m_hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(m_hwnd, &origin);
    OffsetRect(&client, origin.x, origin.y);
    return client;
}

// The coordinates are read as signed values: while the mouse is captured, a pointer left of or
// above the client area gives negative ones.
ui::Point Win32Window::client_point(LPARAM lparam) const {
    const float s = scale_factor();
    return {static_cast<float>(GET_X_LPARAM(lparam)) / s, static_cast<float>(GET_Y_LPARAM(lparam)) / s};
}

ui::Point Win32Window::screen_to_content(POINT screen) const {
    ScreenToClient(m_hwnd, &screen);
    const float s = scale_factor();
    return {static_cast<float>(screen.x) / s, static_cast<float>(screen.y) / s};
}

// GetKeyState reflects the keys as of the message being handled, so modifiers match the event even
// when the queue lags behind the keyboard.
ui::Modifiers Win32Window::current_modifiers() const {
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    return ui::Modifiers{down(VK_CONTROL), down(VK_MENU), down(VK_SHIFT), down(VK_LWIN) || down(VK_RWIN)};
}

// Queries ------------------------------------------------------------------------------------

ui::Size Win32Window::content_size() const {
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const float s = scale_factor();
    return {static_cast<float>(client.right - client.left) / s, static_cast<float>(client.bottom - client.top) / s};
}

// `restore` is the content rectangle the window has, or would return to, when it is neither
// maximised, minimised nor full screen. A plain window reports its present bounds; the other
// states derive it from a placement, and full screen uses the one saved on entry.
ui::WindowBounds Win32Window::window_bounds() const {
    ui::WindowBounds result;
    result.mode = m_fullscreen ? ui::WindowMode::FullScreen
                               : (IsZoomed(m_hwnd) ? ui::WindowMode::Maximized : ui::WindowMode::Windowed);
    if (result.mode == ui::WindowMode::Windowed && !IsIconic(m_hwnd)) {
        result.restore = bounds();
        return result;
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (m_fullscreen) {
        placement = m_before_fullscreen;
    } else if (!GetWindowPlacement(m_hwnd, &placement)) {
        result.restore = bounds();
        return result;
    }
    // The normal position is in work-area coordinates: they start at the work area's corner.
    RECT outer = placement.rcNormalPosition;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST), &info)) {
        // With a 60 pixel taskbar at the left of a monitor at 0, the work area starts at 60, so a
        // stored left of 100 means 160 on the screen. set_bounds applies the opposite shift.
        OffsetRect(&outer, info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
    }
    RECT frame{0, 0, 0, 0};
    // Growing an empty rectangle yields the frame's widths as signed offsets. If they are -8, -31,
    // 8, 8, an outer rectangle of 100,100,916,739 gives a content of 108,131,908,731, which is 800
    // by 600.
    if (m_system_title_bar) adjust_window_rect(frame, kWindowStyle, kWindowExStyle, dpi_of_window(m_hwnd));
    const RECT content{outer.left - frame.left, outer.top - frame.top, outer.right - frame.right, outer.bottom - frame.bottom};
    result.restore = device_to_global(content);
    return result;
}

ui::Bounds Win32Window::bounds() const { return device_to_global(client_rect_on_screen()); }

// A window that was maximised before going full screen can still count as zoomed for the system,
// so full screen is ruled out first.
bool Win32Window::is_maximized() const { return !m_fullscreen && IsZoomed(m_hwnd); }
bool Win32Window::is_fullscreen() const { return m_fullscreen; }
bool Win32Window::is_minimized() const { return IsIconic(m_hwnd) != FALSE; }
bool Win32Window::is_hidden() const { return !IsWindowVisible(m_hwnd) || IsIconic(m_hwnd) || is_cloaked(m_hwnd); }
bool Win32Window::is_active() const { return m_active; }

std::optional<ui::Point> Win32Window::pointer_position() const {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    return screen_to_content(p);
}

std::optional<ui::Point> Win32Window::global_pointer_position() const {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    const float s = scale_factor();
    return ui::Point{static_cast<float>(p.x) / s, static_cast<float>(p.y) / s};
}

// The monitor is matched by device name against the platform's list, because the id is computed
// there. No match gives no display.
std::optional<ui::DisplayId> Win32Window::display() const {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &info)) return std::nullopt;
    const auto name = narrow(info.szDevice);
    for (const auto& d : m_platform.displays()) {
        if (d.name == name) return d.id;
    }
    return std::nullopt;
}

ui::WindowCapabilities Win32Window::capabilities() const { return {true, true, true, true}; }

bool Win32Window::enable_move_steps() { return install_snap_subclass(m_hwnd); }

// Lets the handler shift a proposed window rectangle during a move. Nothing returned means the
// proposal stands. Only the origin of the handler's answer is used, so a move step cannot change
// the size.
std::optional<RECT> Win32Window::move_step(const RECT& proposed) {
    // The hook works on the content rectangle; without a system title bar it is the window's.
    RECT frame{0, 0, 0, 0};
    if (m_system_title_bar) adjust_window_rect(frame, kWindowStyle, kWindowExStyle, dpi_of_window(m_hwnd));
    const RECT content{proposed.left - frame.left, proposed.top - frame.top, proposed.right - frame.right,
                       proposed.bottom - frame.bottom};
    const ui::Bounds before = device_to_global(content);
    const ui::Bounds after = m_handler.on_move_step(before);
    if (after.origin == before.origin) return std::nullopt;
    const float s = scale_factor();
    // The shift is scaled, not the position: an origin moved from 100 to 96 at scale 1.5 shifts
    // the window by -6 pixels. A shift of 0.3 rounds to 0 and counts as no change.
    const LONG dx = static_cast<LONG>(std::lround((after.origin.x - before.origin.x) * s));
    const LONG dy = static_cast<LONG>(std::lround((after.origin.y - before.origin.y) * s));
    if (dx == 0 && dy == 0) return std::nullopt;
    RECT moved = proposed;
    OffsetRect(&moved, dx, dy);
    return moved;
}

// Commands -----------------------------------------------------------------------------------

void Win32Window::set_title(const std::string& title) {
    if (title == m_title) return;
    m_title = title;
    SetWindowTextW(m_hwnd, widen(title).c_str());
}

void Win32Window::minimize() { ShowWindow(m_hwnd, SW_MINIMIZE); }

void Win32Window::maximize() {
    // Full screen is left first, so the style and placement saved on entry are back before the
    // window is maximised.
    if (m_fullscreen) set_fullscreen(false);
    ShowWindow(m_hwnd, SW_MAXIMIZE);
    request_frame();
}

void Win32Window::restore() {
    // A minimised full-screen window is only brought back, still in full screen; a further restore
    // then leaves full screen.
    if (m_fullscreen && !IsIconic(m_hwnd)) {
        set_fullscreen(false);
        return;
    }
    ShowWindow(m_hwnd, SW_RESTORE);
    request_frame();
}

void Win32Window::set_fullscreen(bool on) {
    // Besides saving work, this protects the saved placement and style: entering twice would
    // overwrite them with the full-screen ones.
    if (on == m_fullscreen) return;
    if (on) {
        m_before_fullscreen.length = sizeof m_before_fullscreen;
        GetWindowPlacement(m_hwnd, &m_before_fullscreen);
        m_style_before_fullscreen = GetWindowLongPtrW(m_hwnd, GWL_STYLE);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &info);
        // Set before the style and size change, because those calls send messages such as
        // WM_NCCALCSIZE straight to handle, which reads this flag.
        m_fullscreen = true;
        // Only the frame bits are swapped for WS_POPUP; the rest, visibility among them, stays.
        // The new style affects the frame only with SWP_FRAMECHANGED in the next call.
        SetWindowLongPtrW(m_hwnd, GWL_STYLE, (m_style_before_fullscreen & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        SetWindowPos(m_hwnd, HWND_TOP, info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right - info.rcMonitor.left,
                     info.rcMonitor.bottom - info.rcMonitor.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        // Cleared first for the same reason as it is set early: the calls below already send
        // messages that must be answered as for an ordinary window.
        m_fullscreen = false;
        SetWindowLongPtrW(m_hwnd, GWL_STYLE, m_style_before_fullscreen);
        SetWindowPlacement(m_hwnd, &m_before_fullscreen);
        SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    request_frame();
}

void Win32Window::activate() {
    // SetForegroundWindow neither restores nor shows a window, so both are done beforehand.
    if (IsIconic(m_hwnd)) ShowWindow(m_hwnd, SW_RESTORE);
    if (!IsWindowVisible(m_hwnd)) ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
}

// Moves the content, not the outer frame, to the given rectangle. A maximised, minimised or
// full-screen window stays as it is, and only the rectangle it will return to changes.
void Win32Window::set_bounds(const ui::Bounds& global) {
    const RECT outer = outer_for_content(global_to_device(global));
    if (m_fullscreen || IsZoomed(m_hwnd) || IsIconic(m_hwnd)) {
        // The rectangle the window returns to; the placement wants work-area coordinates.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        RECT normal = outer;
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &info)) {
            OffsetRect(&normal, info.rcMonitor.left - info.rcWork.left, info.rcMonitor.top - info.rcWork.top);
        }
        if (m_fullscreen) {
            // In full screen the saved placement is the one that counts, as set_fullscreen(false)
            // applies it on the way out.
            m_before_fullscreen.rcNormalPosition = normal;
        } else if (GetWindowPlacement(m_hwnd, &placement)) {
            placement.rcNormalPosition = normal;
            SetWindowPlacement(m_hwnd, &placement);
        }
        return;
    }
    SetWindowPos(m_hwnd, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::start_move() {
    // The system's own move loop, as a press on the caption starts it.
    POINT p{};
    if (!GetCursorPos(&p)) return;
    // The press that led here captured the mouse for the content, and the capture must go before
    // the system's loop can take over. The command is posted rather than sent, so the current
    // input handler finishes before that loop begins.
    ReleaseCapture();
    PostMessageW(m_hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(p.x, p.y));
}

void Win32Window::start_resize(ui::ResizeEdge edge) {
    // A full-screen or maximised window has no edge to drag.
    if (m_fullscreen || IsZoomed(m_hwnd)) return;
    POINT p{};
    if (!GetCursorPos(&p)) return;
    ReleaseCapture();
    PostMessageW(m_hwnd, WM_SYSCOMMAND, size_command_for_edge(edge), MAKELPARAM(p.x, p.y));
}

void Win32Window::set_cursor(ui::CursorStyle cursor) {
    if (cursor == m_cursor) return;
    m_cursor = cursor;
    apply_cursor();
}

// Shows a changed cursor at once instead of at the next mouse movement. It acts only if the
// pointer is over this window's client area; elsewhere the cursor belongs to another window or to
// the frame.
void Win32Window::apply_cursor() {
    POINT p{};
    if (!GetCursorPos(&p) || WindowFromPoint(p) != m_hwnd) return;
    if (SendMessageW(m_hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) != HTCLIENT) return;
    SetCursor(LoadCursorW(nullptr, cursor_resource(m_cursor)));
}

void Win32Window::set_mouse_capture(bool captured) {
    if (captured) {
        SetCapture(m_hwnd);
    } else if (GetCapture() == m_hwnd) {
        ReleaseCapture();
    }
}

void Win32Window::request_frame() { m_frame_requested = true; }

void Win32Window::present(const ui::Scene& scene) { m_platform.draw(*this, scene); }

bool Win32Window::run_frame() {
    // Cleared before the callback, so a request made during the frame survives and leads to the
    // next one. The return value is false when the frame destroyed the window.
    m_frame_requested = false;
    std::weak_ptr<bool> alive = m_alive;
    m_handler.on_frame();
    return !alive.expired();
}

void Win32Window::request_close() {
    // The handler destroys this window when it agrees, so nothing may touch it afterwards.
    (void)m_handler.on_close_requested();
}

void Win32Window::request_system_quit() {
    // As request_close: the handler may destroy this window.
    (void)m_handler.on_system_quit_requested();
}

// Returns false when the handler destroyed the window; the caller must then return without
// touching any member. The weak pointer lives on the stack, so the check itself does not read the
// object.
bool Win32Window::deliver(const ui::InputEvent& event) {
    std::weak_ptr<bool> alive = m_alive;
    m_handler.on_input(event);
    return !alive.expired();
}

// Serves both WM_SIZE and WM_MOVE, and the second of a pair finds nothing left to report. Dragging
// the left edge from 100 to 90 with the right edge at 900 is both a move and a resize, from 800 to
// 810 wide.
void Win32Window::notify_size_and_position() {
    RECT now{};
    GetWindowRect(m_hwnd, &now);
    const bool moved = now.left != m_reported.left || now.top != m_reported.top;
    const bool resized = (now.right - now.left) != (m_reported.right - m_reported.left) ||
                         (now.bottom - now.top) != (m_reported.bottom - m_reported.top);
    // Stored before the callbacks, because a handler that changes the bounds causes a nested call,
    // which has to compare with the newest rectangle.
    m_reported = now;
    std::weak_ptr<bool> alive = m_alive;
    if (resized) {
        request_frame();
        m_handler.on_resized();
        if (alive.expired()) return;
    }
    if (moved) m_handler.on_moved();
}

// TrackMouseEvent reports one leave and then ends. The flag avoids asking again on each movement
// and is cleared by the leave message, so the next entry arms it anew. Client and non-client areas
// have separate flags.
void Win32Window::track_leave(bool non_client) {
    if (non_client ? m_tracking_non_client : m_tracking_leave) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE | (non_client ? TME_NONCLIENT : 0);
    track.hwndTrack = m_hwnd;
    if (TrackMouseEvent(&track)) (non_client ? m_tracking_non_client : m_tracking_leave) = true;
}

// Counts on without limit. With a double-click time of 500 ms, presses at 1000, 1300 and 1600 ms
// on one spot count 1, 2 and 3, and one at 2200 starts again at 1. Another button or too great a
// distance also restarts it.
int Win32Window::click_count(ui::MouseButton button, POINT at) {
    const DWORD now = GetMessageTime();
    // The metric is the full width of the rectangle around the first click, so half of it is
    // allowed on either side.
    const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool continues = m_last_click.button == button && now - m_last_click.time <= GetDoubleClickTime() &&
                           std::abs(at.x - m_last_click.at.x) <= dx && std::abs(at.y - m_last_click.at.y) <= dy;
    m_last_click = {button, now, at, continues ? m_last_click.count + 1 : 1};
    return m_last_click.count;
}

// Messages -----------------------------------------------------------------------------------

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The earliest point at which the creation parameter is available. m_hwnd is set here too,
    // since handle uses it before CreateWindowExW has returned. Messages that come even earlier
    // find a null pointer and get the default treatment.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    return self->handle(message, wparam, lparam);
}

LRESULT Win32Window::hit_test(LPARAM lparam) {
    // The signed macros matter: a monitor to the left of or above the primary one has negative
    // screen coordinates.
    const POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    const RECT client = client_rect_on_screen();
    if (!PtInRect(&client, screen)) return DefWindowProcW(m_hwnd, WM_NCHITTEST, 0, lparam);
    const ui::Point p = screen_to_content(screen);
    // Edges are tested before the content is asked, because the client area covers the place where
    // the border would be. A maximised window is not resized by its edges and skips the test.
    if (!m_fullscreen && !IsZoomed(m_hwnd)) {
        if (auto edge = ui::resize_edge_at(p, content_size())) return hit_for_edge(*edge);
    }
    switch (m_handler.on_hit_test(p)) {
        case ui::WindowControlArea::Caption: return HTCAPTION;
        // The maximise button's own answer is what shows the Snap Layouts flyout.
        case ui::WindowControlArea::Minimize: return HTMINBUTTON;
        case ui::WindowControlArea::Maximize: return HTMAXBUTTON;
        case ui::WindowControlArea::Close: return HTCLOSE;
        case ui::WindowControlArea::None: break;
    }
    return HTCLIENT;
}

// A `return` means the message is fully answered; a `break` passes it on to DefWindowProcW at the
// end. Since that call uses m_hwnd, a case that may have lost the window has to return instead.
LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    std::weak_ptr<bool> alive = m_alive;
    switch (message) {
        case WM_NCCALCSIZE:
            if (!m_system_title_bar && wparam == TRUE) {
                // The client area is the whole window. A maximised window reaches past the
                // monitor by its resize border; the content stays on the monitor.
                if (IsZoomed(m_hwnd) && !m_fullscreen) {
                    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                    const unsigned dpi = dpi_of_window(m_hwnd);
                    // If both metrics are 4, the inset is 8: a maximised window of -8,-8 to
                    // 1928,1088 gets a client area of 0,0 to 1920,1080. The padded border has a
                    // single metric, which serves for both directions.
                    const int x = system_metric(SM_CXSIZEFRAME, dpi) + system_metric(SM_CXPADDEDBORDER, dpi);
                    const int y = system_metric(SM_CYSIZEFRAME, dpi) + system_metric(SM_CXPADDEDBORDER, dpi);
                    InflateRect(&params->rgrc[0], -x, -y);
                }
                return 0;
            }
            break;
        case WM_NCHITTEST:
            if (!m_system_title_bar && !m_fullscreen) return hit_test(lparam);
            break;
        case WM_NCACTIVATE:
            // Keeps the system from painting a caption of its own over the content.
            if (!m_system_title_bar) return DefWindowProcW(m_hwnd, message, wparam, -1);
            break;
        case WM_NCMOUSEMOVE:
            if (!m_system_title_bar) {
                // Hover over the caption buttons is the content's to show.
                track_leave(true);
                POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                (void)deliver(ui::MouseMoveEvent{screen_to_content(screen), ui::PressedButtons{}, current_modifiers()});
                // Kept from the default procedure, which would treat the buttons as its own;
                // movement over the caption itself goes on to it.
                if (is_button_hit(wparam)) return 0;
            }
            break;
        case WM_NCMOUSELEAVE:
            m_tracking_non_client = false;
            // The exit is reported only if the client area is not being tracked. Otherwise the
            // pointer has merely crossed from caption to content and is still inside the window.
            if (!m_tracking_leave) {
                POINT p{};
                GetCursorPos(&p);
                (void)deliver(ui::MouseExitEvent{screen_to_content(p), pressed_now(), current_modifiers()});
            }
            return 0;
        case WM_NCLBUTTONDOWN:
        // A double click on a button counts as another single press, so fast clicking loses none.
        case WM_NCLBUTTONDBLCLK:
            if (!m_system_title_bar && is_button_hit(wparam)) {
                // The press is recorded before the event is delivered, as the handler may destroy
                // the window. Returning 0 keeps the system from running its own button tracking;
                // the command follows on release.
                POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                (void)m_controls.press(area_for_hit(static_cast<LRESULT>(wparam)), 1);
                (void)deliver(ui::MouseDownEvent{ui::MouseButton::Left, screen_to_content(screen), current_modifiers(), 1});
                return 0;
            }
            if (!m_system_title_bar && wparam == HTCAPTION) {
                // The system's move loop takes the press; the content only learns of it.
                POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                m_handler.on_caption_press(ui::MouseDownEvent{ui::MouseButton::Left, screen_to_content(screen),
                                                              current_modifiers(), message == WM_NCLBUTTONDBLCLK ? 2 : 1});
            }
            break;
        case WM_NCLBUTTONUP:
            if (!m_system_title_bar && is_button_hit(wparam)) {
                POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                // A window destroyed by the event must not go on to its caption button.
                if (!deliver(ui::MouseUpEvent{ui::MouseButton::Left, screen_to_content(screen), current_modifiers(), 1})) return 0;
                release_caption_button(area_for_hit(static_cast<LRESULT>(wparam)));
                return 0;
            }
            break;
        case WM_NCRBUTTONUP:
            if (!m_system_title_bar && wparam == HTCAPTION) {
                // The window menu, as the system's caption offers it.
                const HMENU menu = GetSystemMenu(m_hwnd, FALSE);
                const BOOL command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, GET_X_LPARAM(lparam),
                                                    GET_Y_LPARAM(lparam), 0, m_hwnd, nullptr);
                // With TPM_RETURNCMD the menu sends no command itself, so the choice is posted
                // here. 0 means the menu was dismissed.
                if (command) PostMessageW(m_hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
                return 0;
            }
            break;
        case WM_MOUSEMOVE: {
            track_leave(false);
            m_modifiers = current_modifiers();
            (void)deliver(ui::MouseMoveEvent{client_point(lparam), pressed_from(wparam), m_modifiers});
            return 0;
        }
        case WM_MOUSELEAVE:
            m_tracking_leave = false;
            if (!m_tracking_non_client) {
                POINT p{};
                GetCursorPos(&p);
                (void)deliver(ui::MouseExitEvent{screen_to_content(p), pressed_now(), current_modifiers()});
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: handle_mouse_button(message, wparam, lparam); return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            // Wheel messages carry screen coordinates, unlike the button messages, which use
            // client ones.
            POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            // A notch of 120 gives 1 and scrolls by 48. A finer wheel reporting 40 gives a third
            // of a notch and 16, as the division is done in floating point.
            const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA;
            ui::ScrollWheelEvent wheel;
            wheel.position = screen_to_content(screen);
            // A positive horizontal delta means a turn to the right, and the sign is flipped so
            // that it moves the content the way a vertical turn does.
            wheel.delta = message == WM_MOUSEWHEEL ? ui::Point{0, notches * kWheelStep} : ui::Point{-notches * kWheelStep, 0};
            wheel.modifiers = current_modifiers();
            (void)deliver(wheel);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            handle_key(message, wparam, lparam);
            // Alt+F4 is still delivered as a key, then goes on to the default procedure, which
            // turns it into WM_CLOSE. This needs the window to be alive; other system keys end
            // here.
            if (!alive.expired() && (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) && wparam == VK_F4) break;
            return 0;
        case WM_CHAR: handle_character(wparam); return 0;
        case WM_SYSCHAR: return 0;  // Alt with a letter is a shortcut here, not the window menu
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                // Done on each such message, because the system would otherwise put back the class
                // cursor. Outside the client area the default procedure picks the cursor, such as
                // the resize arrows.
                SetCursor(LoadCursorW(nullptr, cursor_resource(m_cursor)));
                return TRUE;
            }
            break;
        case WM_SIZE:
        case WM_MOVE:
            notify_size_and_position();
            if (alive.expired()) return 0;
            // Inside the system's move or resize loop the frame is drawn at once, so the content
            // follows the border.
            if (m_in_size_move && message == WM_SIZE) m_platform.service();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            // A minimum of 400 by 300 at scale 1.5 asks for 600 by 450 device pixels of content,
            // plus the frame if there is one. Rounding up keeps the content from falling below the
            // logical minimum.
            if (m_min_size.width > 0 || m_min_size.height > 0) {
                const float s = scale_factor();
                RECT content{0, 0, static_cast<LONG>(std::ceil(m_min_size.width * s)),
                             static_cast<LONG>(std::ceil(m_min_size.height * s))};
                const RECT outer = outer_for_content(content);
                info->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
            }
            return 0;
        }
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            request_frame();
            // Called directly because notify_size_and_position compares device pixels only; with a
            // new scale the logical size can change while those stay equal.
            m_handler.on_resized();
            return 0;
        }
        case WM_ACTIVATE:
            m_active = LOWORD(wparam) != WA_INACTIVE;
            m_handler.on_active_changed(m_active);
            if (alive.expired()) return 0;
            // The default procedure gives an activated window the keyboard focus, so the message
            // goes on to it.
            break;
        case WM_SHOWWINDOW:
        case WM_PAINT: {
            if (message == WM_PAINT) {
                PAINTSTRUCT paint;
                // Nothing is drawn here, but the pair marks the area as painted; without it the
                // system would keep sending WM_PAINT. The content comes with the frame requested
                // below.
                BeginPaint(m_hwnd, &paint);
                EndPaint(m_hwnd, &paint);
            }
            request_frame();
            if (m_in_size_move) m_platform.service();
            if (message == WM_PAINT) return 0;
            break;
        }
        // Claims the background as erased, so no blank fill flashes up between frames.
        case WM_ERASEBKGND: return 1;
        case WM_ENTERSIZEMOVE:
            m_in_size_move = true;
            // The system's loop dispatches messages itself and pump does not get its turn until it
            // ends. The timer's messages do come through, and each calls service in its place.
            SetTimer(m_hwnd, kModalLoopTimer, kModalLoopInterval, nullptr);
            return 0;
        case WM_EXITSIZEMOVE:
            m_in_size_move = false;
            KillTimer(m_hwnd, kModalLoopTimer);
            return 0;
        case WM_TIMER:
            if (wparam == kModalLoopTimer) {
                m_platform.service();
                return 0;
            }
            break;
        // Returning 0 keeps the default procedure from destroying the window; whether it closes is
        // up to the handler.
        case WM_CLOSE: request_close(); return 0;
        default: break;
    }
    return DefWindowProcW(m_hwnd, message, wparam, lparam);
}

void Win32Window::handle_mouse_button(UINT message, WPARAM wparam, LPARAM lparam) {
    ui::MouseButton button = ui::MouseButton::Left;
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) button = ui::MouseButton::Right;
    if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP) button = ui::MouseButton::Middle;
    const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    m_modifiers = current_modifiers();
    const auto position = client_point(lparam);
    if (down) {
        // The pointer stays ours until the last button is released, also outside the window.
        SetCapture(m_hwnd);
        const int clicks = click_count(button, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        (void)deliver(ui::MouseDownEvent{button, position, m_modifiers, clicks});
        return;
    }
    // A release carries the count of the last press, so the second release of a double click also
    // says 2. It is at least 1, even if no press was seen.
    const int clicks = std::max(1, m_last_click.count);
    std::weak_ptr<bool> alive = m_alive;
    (void)deliver(ui::MouseUpEvent{button, position, m_modifiers, clicks});
    if (alive.expired()) return;
    // wparam lists the buttons still held, without the one just released, so with left and right
    // down the first release keeps the capture.
    if (pressed_from(wparam).none() && GetCapture() == m_hwnd) ReleaseCapture();
    if (button == ui::MouseButton::Left && !m_system_title_bar) {
        // A press on a caption button is also the content's, whose pointer capture turns the
        // release into this client message instead of the non-client one.
        POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        // hit_test expects screen coordinates, as WM_NCHITTEST delivers them, while this message
        // brought client ones.
        ClientToScreen(m_hwnd, &screen);
        release_caption_button(area_for_hit(hit_test(MAKELPARAM(screen.x, screen.y))));
    }
}

// The tracker was told of the press and now learns where the release happened; what it answers
// decides the command. Close may destroy the window, so callers do nothing to it after this.
void Win32Window::release_caption_button(ui::WindowControlArea area) {
    using Command = ui::WindowControlTracker::Command;
    switch (m_controls.release(area)) {
        case Command::Minimize: minimize(); break;
        case Command::ToggleMaximize:
            if (IsZoomed(m_hwnd)) {
                restore();
            } else {
                maximize();
            }
            break;
        case Command::Close: request_close(); break;
        default: break;
    }
}

void Win32Window::handle_key(UINT message, WPARAM wparam, LPARAM lparam) {
    const auto modifiers = current_modifiers();
    // A changed modifier is announced before the key, so the handler knows the new state when the
    // key arrives. m_modifiers holds what was last seen, and the mouse messages update it as well.
    if (modifiers != m_modifiers) {
        m_modifiers = modifiers;
        if (!deliver(ui::ModifiersChangedEvent{modifiers})) return;
    }
    const auto virtual_key = static_cast<unsigned>(wparam);
    // Bits 16 to 23 hold the scan code: an lparam of 0x001E0001 gives 0x1E. Bit 24 marks the
    // extended keys, which tells apart keys that share a code.
    const unsigned scan = (static_cast<unsigned>(lparam) >> 16) & 0xFF;
    const bool extended = (lparam & (1 << 24)) != 0;
    ui::Keystroke keystroke;
    keystroke.modifiers = modifiers;
    keystroke.key = key_name_for(virtual_key, scan, extended);
    if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        if (!keystroke.key.empty()) (void)deliver(ui::KeyUpEvent{keystroke});
        return;
    }
    // The characters the key types follow as WM_CHAR (TranslateMessage posted them); they are
    // merged into the key. Alt's WM_SYSCHAR is dropped: it would only ring the menu bell.
    std::wstring typed;
    MSG next;
    // Looks first and removes only character messages, stopping at the first other one so that
    // later input keeps its order. Left in the queue, the characters would reach handle_character
    // and be entered a second time.
    while (PeekMessageW(&next, m_hwnd, 0, 0, PM_NOREMOVE)) {
        if (next.message != WM_CHAR && next.message != WM_SYSCHAR && next.message != WM_DEADCHAR) break;
        PeekMessageW(&next, m_hwnd, next.message, next.message, PM_REMOVE);
        // Dead keys and Alt characters are removed but add no text. A character outside the 16-bit
        // range comes as two messages, and both halves are collected here.
        if (next.message == WM_CHAR) typed.push_back(static_cast<wchar_t>(next.wParam));
    }
    std::wstring text;
    for (wchar_t c : typed) {
        if (is_text(c)) text.push_back(c);
    }
    if (!text.empty()) keystroke.key_char = narrow(text);
    // The layout's own character on this key, to tell AltGr text from Ctrl+1 or Alt+Q.
    std::string unmodified;
    // The top bit only marks a dead key and is masked off. A result below 0x20, 0 included, means
    // the key has no printable character, and `unmodified` stays empty.
    const UINT plain = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_CHAR) & 0x7FFFFFFFu;
    if (plain >= 0x20) {
        // Given a value whose high word is 0, CharLowerW treats it as a single character rather
        // than a string and returns it in lower case, so the A key yields "a".
        const auto lower = reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(plain))));
        domain::text::append_utf8(unmodified, static_cast<char32_t>(lower & 0xFFFF));
    }
    const bool character_input =
        keystroke.key_char.has_value() && ui::is_character_input(modifiers, *keystroke.key_char, unmodified);
    // A key without a name of its own takes its text as the name. With neither, there is nothing
    // to report.
    if (keystroke.key.empty()) {
        if (!keystroke.key_char) return;
        keystroke.key = *keystroke.key_char;
    }
    // Bit 30 says the key was already down before this message, which marks the auto-repeat of a
    // held key.
    const bool repeat = (lparam & (1 << 30)) != 0;
    (void)deliver(ui::KeyDownEvent{keystroke, repeat, character_input});
}

void Win32Window::handle_character(WPARAM wparam) {
    // Text without a key press of its own (an input method committing, a pasted character):
    // a key event that carries only the text. A pair of surrogates arrives in two messages.
    const auto unit = static_cast<wchar_t>(wparam);
    // U+1F600 arrives as 0xD83D and then 0xDE00. The first half is only remembered, and the event
    // goes out once the second completes it.
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_high_surrogate = unit;
        return;
    }
    std::wstring text;
    if (unit >= 0xDC00 && unit < 0xE000) {
        // A second half with no first half waiting is not valid text and is dropped.
        if (m_high_surrogate == 0) return;
        text = {m_high_surrogate, unit};
    } else if (is_text(unit)) {
        text = {unit};
    }
    // Cleared after each completed or ordinary character, so a first half that was never completed
    // cannot join a much later second one.
    m_high_surrogate = 0;
    if (text.empty()) return;
    ui::KeyDownEvent key;
    key.keystroke.modifiers = m_modifiers;
    key.keystroke.key = narrow(text);
    key.keystroke.key_char = key.keystroke.key;
    key.is_character_input = true;
    (void)deliver(key);
}

}  // namespace tesk::platform::windows_ui
