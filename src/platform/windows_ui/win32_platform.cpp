/*
 * Runs the UI thread's message loop and owns what the windows share: the OpenGL context, renderer,
 * text system, clipboard and dialogs. Each turn of run computes how long it may sleep, pump waits
 * and dispatches messages, and service then runs posted tasks, the handler's pending work and the
 * frames that are due. Work from other threads gets in through post, whose message to a hidden
 * window ends the wait. The first open_window also creates the context and renderer; later windows
 * adopt the context's pixel format. The window list holds plain pointers, as open_window hands
 * ownership to its caller.
 */
#include "platform/windows_ui/win32_platform.hpp"

#include <ole2.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "platform/gl/gl.hpp"
#include "platform/gl/scene_painter.hpp"
#include "platform/windows_ui/desktop_services.hpp"
#include "platform/windows_ui/system_calls.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows_ui/win32_window.hpp"

namespace tesk::platform::windows_ui {

using windows::narrow;
using windows::widen;

namespace {

// The wake message carries no data; its arrival alone ends the wait in pump, and message_proc
// swallows it.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT kCloseOldestMessage = WM_APP + 2;
constexpr const wchar_t* kMessageClass = L"TeskMessages";

// The console's Ctrl+C handler runs on a thread of its own; it reaches the loop through this.
std::atomic<HWND> g_message_window = nullptr;

// A monitor at 1920,0 hashes its name followed by "@1920,0", so two monitors never feed in the
// same text while their positions differ. Moving a monitor in the desktop layout changes its id.
std::uint64_t display_identity(const std::string& name, const RECT& bounds) {
    // FNV-1a of the name and the position: the same monitor keeps its id across runs.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&](std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    mix(name);
    mix(fmt::format("@{},{}", bounds.left, bounds.top));
    return hash;
}

// Divides position and size by the same scale: at 1.5 a rectangle of 2880 by 1620 device pixels
// becomes 1920 by 1080 logical ones.
ui::Bounds to_logical(const RECT& r, float scale) {
    return ui::Bounds::from_xywh(static_cast<float>(r.left) / scale, static_cast<float>(r.top) / scale,
                                 static_cast<float>(r.right - r.left) / scale, static_cast<float>(r.bottom - r.top) / scale);
}

// EnumDisplayMonitors calls this once per monitor, with the result vector's address in `data`.
// TRUE continues the enumeration, so a monitor whose details cannot be read is skipped without
// losing those after it.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& result = *reinterpret_cast<std::vector<ui::Display>*>(data);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const float scale = scale_for_dpi(dpi_of_monitor(monitor));
    ui::Display display;
    display.name = narrow(info.szDevice);
    // An unnamed monitor is numbered by its place in the list, from "Display 1". The id is hashed
    // from this final name, so the name must be settled first.
    if (display.name.empty()) display.name = fmt::format("Display {}", result.size() + 1);
    display.id = ui::DisplayId{display_identity(display.name, info.rcMonitor)};
    display.bounds = to_logical(info.rcMonitor, scale);
    display.visible_bounds = to_logical(info.rcWork, scale);
    display.scale_factor = scale;
    display.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    result.push_back(std::move(display));
    return TRUE;
}

}  // namespace

// 144 dpi gives 1.5. A DPI of 0 counts as unknown and gives 1, since callers divide by the result.
float scale_for_dpi(unsigned dpi) { return dpi == 0 ? 1.0f : static_cast<float>(dpi) / 96.0f; }

Result<std::unique_ptr<Win32Platform>> Win32Platform::create() {
    // The awareness has to be set before the process creates its first window, so this precedes
    // everything else.
    adopt_per_monitor_dpi_awareness();
    std::unique_ptr<Win32Platform> platform(new Win32Platform());
    // The clipboard and the file dialogs want an OLE apartment on the UI thread.
    platform->m_ole_initialised = SUCCEEDED(OleInitialize(nullptr));

    WNDCLASSEXW messages{};
    messages.cbSize = sizeof messages;
    messages.lpfnWndProc = message_proc;
    messages.hInstance = GetModuleHandleW(nullptr);
    messages.lpszClassName = kMessageClass;
    RegisterClassExW(&messages);
    platform->m_message_window =
        CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (platform->m_message_window == nullptr) {
        return fail(fmt::format("The window system could not be started (Windows error {}).",
                                static_cast<unsigned long>(GetLastError())));
    }
    // Messages sent during CreateWindowExW find no platform pointer yet; message_proc checks for
    // null and leaves them to the default procedure.
    SetWindowLongPtrW(platform->m_message_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(platform.get()));
    // The handle is published before the console handler is installed, so the handler finds a
    // target from its first call.
    g_message_window = platform->m_message_window;
    SetConsoleCtrlHandler(console_control, TRUE);

    WNDCLASSEXW windows{};
    windows.cbSize = sizeof windows;
    // CS_OWNDC gives each window a device context of its own for life. A Win32Window keeps its
    // handle in m_dc, and the pixel format set there stays in force.
    windows.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windows.lpfnWndProc = Win32Window::window_proc;
    windows.hInstance = GetModuleHandleW(nullptr);
    windows.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windows.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    windows.lpszClassName = kWindowClass;
    RegisterClassExW(&windows);

    auto text = text::DWriteTextSystem::create();
    if (!text) return fail(text.error());
    platform->m_text = std::move(*text);
    platform->m_clipboard = std::make_unique<Win32Clipboard>(platform->m_message_window);
    platform->m_url_opener = std::make_unique<ShellUrlOpener>();
    auto* raw = platform.get();
    // Both callbacks keep a plain pointer to the platform. That holds because the platform owns
    // the prompts and destroys them first in its destructor.
    platform->m_prompts = std::make_unique<FileDialogPrompts>(
        [raw](std::function<void()> task) { raw->post(std::move(task)); },
        [raw]() -> HWND {
            // A dialog belongs to the active window, otherwise to the oldest one, and to none when
            // no window is open.
            for (auto* window : raw->m_windows) {
                if (window->is_active()) return window->hwnd();
            }
            return raw->m_windows.empty() ? nullptr : raw->m_windows.front()->hwnd();
        });
    return platform;
}

// The console handler is withdrawn before anything it could reach goes away. The renderer is
// released before the context that holds its GL objects, with that context made current first if a
// window remains. OLE is closed last, and only if it was opened successfully.
Win32Platform::~Win32Platform() {
    SetConsoleCtrlHandler(console_control, FALSE);
    g_message_window = nullptr;
    m_prompts.reset();
    if (m_gl && !m_windows.empty()) m_gl->make_current(m_windows.front()->dc());
    m_renderer.reset();
    m_gl.reset();
    m_text.reset();
    if (m_message_window) DestroyWindow(m_message_window);
    if (m_ole_initialised) OleUninitialize();
}

LRESULT CALLBACK Win32Platform::message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (platform && message == kCloseOldestMessage) {
        platform->request_close_of_oldest();
        return 0;
    }
    if (message == kWakeMessage) return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

// Runs on a thread of the system's, so it touches no window object and only posts a message; the
// UI thread does the closing. FALSE hands the event to the next handler, while TRUE for Ctrl+C
// keeps the default handler from ending the process.
BOOL WINAPI Win32Platform::console_control(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
    const HWND target = g_message_window;
    if (target == nullptr) return FALSE;
    PostMessageW(target, kCloseOldestMessage, 0, 0);
    return TRUE;
}

void Win32Platform::request_close_of_oldest() {
    // Without windows there is nothing to guard.
    if (m_windows.empty()) {
        quit();
        return;
    }
    // Windows are appended as they open, so the front one is the oldest.
    m_windows.front()->request_system_quit();
}

// The task is queued before the wake message is posted. In the other order the loop could wake,
// find nothing and go back to sleep with the task waiting.
void Win32Platform::post(std::function<void()> task) {
    m_posted.add(std::move(task));
    wake();
}

void Win32Platform::wake() {
    if (m_message_window) PostMessageW(m_message_window, kWakeMessage, 0, 0);
}

// The flag alone would not end a wait that is already under way, hence the wake.
void Win32Platform::quit() {
    m_quit = true;
    wake();
}

void Win32Platform::run(ui::PlatformLoopHandler& handler) {
    m_handler = &handler;
    // A quit from before run is forgotten here, but one made during on_launch counts and the loop
    // body is then never entered.
    m_quit = false;
    handler.on_launch();
    while (!m_quit) {
        // -1 stands for no time limit; it remains when there is neither a deadline nor a requested
        // frame.
        int timeout = -1;
        if (auto deadline = handler.next_deadline()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            // A deadline already past gives 0, so pump does not wait. One 90 seconds away is cut
            // to 60000 ms, and the next turn computes the remainder.
            timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
        }
        const auto now = std::chrono::steady_clock::now();
        for (auto* window : m_windows) {
            // Minimised windows are passed over; their pending request would otherwise keep waking
            // the loop for frames that run_frames does not draw.
            if (window->frame_requested() && !window->is_minimized()) {
                // Wake when the window's next refresh slot begins.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(window->pacer().wait(now));
                // The wait was rounded up: 3.2 ms becomes 4. Rounded down, the loop would wake
                // before the slot and turn again with nothing to draw. The shortest wait of all
                // windows and the deadline wins.
                const int ms = static_cast<int>(wait.count());
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        pump(timeout);
    }
    m_handler = nullptr;
}

void Win32Platform::pump(int timeout_ms) {
    const DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    // MWMO_INPUTAVAILABLE makes the call return also for input that is already in the queue but
    // was seen by an earlier peek; without it the loop could sleep on such a message.
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    // The whole queue is drained before any frame is drawn, so a burst of input leads to one
    // frame. A quit set by a handler stops the draining at once.
    while (!m_quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            m_quit = true;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    service();
}

void Win32Platform::service() {
    // A frame may open a dialog whose own loop calls back here; that nested call does nothing.
    if (m_servicing) return;
    m_servicing = true;
    // Tasks and pending work come before the frames, so a frame they request can be drawn in this
    // same pass if its slot has begun.
    m_posted.run();
    if (m_handler) m_handler->run_pending();
    run_frames();
    m_servicing = false;
}

void Win32Platform::run_frames() {
    // A window may close itself during its frame, so each is looked up afresh.
    // Input that arrived within one refresh of the last frame waits for the next slot.
    const auto now = std::chrono::steady_clock::now();
    // Handles are collected rather than pointers, because a frame can destroy its own or another
    // window and a stored pointer would dangle. A handle no longer found in the list is passed
    // over.
    std::vector<HWND> due;
    for (auto* window : m_windows) {
        if (window->frame_requested() && !window->is_minimized() &&
            window->pacer().wait(now) == ui::FramePacer::Clock::duration::zero())
            due.push_back(window->hwnd());
    }
    for (HWND hwnd : due) {
        for (auto* window : m_windows) {
            if (window->hwnd() == hwnd) {
                // The pacer is told before the frame runs, since the window may be gone
                // afterwards. The break is needed for the same reason: the frame may have changed
                // m_windows under the loop.
                window->pacer().drawn(now);
                window->run_frame();
                break;
            }
        }
    }
}

std::vector<ui::Display> Win32Platform::displays() const {
    std::vector<ui::Display> result;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&result));
    // Callers can rely on a primary display whenever the list is not empty; if the system marked
    // none, the first one takes the part.
    if (!result.empty() && std::ranges::none_of(result, [](const auto& d) { return d.primary; })) result.front().primary = true;
    return result;
}

// Picks a display, converts the wanted rectangle to device pixels, creates the window, gives it
// OpenGL and only then lists and shows it. On an early error return the unique_ptr destroys the
// half-made window.
std::expected<std::unique_ptr<ui::PlatformWindow>, ui::ErrorChain> Win32Platform::open_window(
    const ui::WindowOptions& options, ui::WindowEventHandler& handler) {
    const auto error = [](std::string cause) {
        return std::unexpected(ui::ErrorChain{"The window could not be opened", {std::move(cause)}});
    };
    // The restore rectangle goes onto the requested display when it lies elsewhere; its scale
    // turns logical pixels into device pixels.
    ui::Bounds rect = options.bounds.restore;
    const auto all = displays();
    float scale = 1;
    const ui::Display* target = nullptr;
    // The choice falls to the requested display, then to one the rectangle touches, then to the
    // primary. The loops do not stop at a match, so with several touching displays the last one
    // enumerated is taken.
    for (const auto& display : all) {
        if (options.display && display.id == *options.display) target = &display;
    }
    if (target == nullptr) {
        for (const auto& display : all) {
            if (display.bounds.intersects(rect)) target = &display;
        }
    }
    if (target == nullptr) {
        for (const auto& display : all) {
            if (display.primary) target = &display;
        }
    }
    if (target) {
        scale = target->scale_factor;
        // Any overlap with the visible area leaves the position alone. Otherwise the window is
        // centred: 800 by 600 in an area of 1920 by 1040 goes to 560,220 from its corner. A window
        // larger than the area starts at the corner, since the offset is held at 0.
        if (!target->visible_bounds.intersects(rect)) {
            const auto area = target->visible_bounds;
            rect.origin = {area.origin.x + std::max(0.0f, (area.size.width - rect.size.width) / 2),
                           area.origin.y + std::max(0.0f, (area.size.height - rect.size.height) / 2)};
        }
    }
    // The edges are rounded, not the size: at scale 1.25 a left edge of 10 and a right edge of 110
    // become 13 and 138.
    RECT content{static_cast<LONG>(std::lround(rect.left() * scale)), static_cast<LONG>(std::lround(rect.top() * scale)),
                 static_cast<LONG>(std::lround(rect.right() * scale)), static_cast<LONG>(std::lround(rect.bottom() * scale))};
    // Rounding or an empty request could give zero width or height; one pixel is the least.
    content.right = std::max(content.right, content.left + 1);
    content.bottom = std::max(content.bottom, content.top + 1);

    auto window = std::make_unique<Win32Window>(*this, options, handler);
    if (auto created = window->create(window->outer_for_content(content)); !created) return error(created.error());
    // The first window pays for the context and the renderer, and the ones after it only adopt the
    // pixel format. The renderer is created second because it needs the context current.
    if (!m_gl) {
        auto context = WglContext::create(window->dc());
        if (!context) return error(context.error());
        m_gl = std::move(*context);
        auto renderer = gl::Renderer::create();
        if (!renderer) return error(renderer.error());
        m_renderer = std::move(*renderer);
    } else if (!m_gl->adopt(window->dc())) {
        return error("the window takes no OpenGL pixel format");
    }
    // Added only once OpenGL is ready, so the failures above leave no entry to remove.
    m_windows.push_back(window.get());
    if (options.show) {
        int command = options.focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
        if (options.bounds.mode == ui::WindowMode::Maximized) command = SW_SHOWMAXIMIZED;
        ShowWindow(window->hwnd(), command);
        if (options.focus) SetForegroundWindow(window->hwnd());
    } else if (options.bounds.mode == ui::WindowMode::Maximized) {
        // Hidden: the placement keeps the restore rectangle and shows maximised later.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(window->hwnd(), &placement);
        placement.showCmd = SW_HIDE;
        placement.flags |= WPF_RESTORETOMAXIMIZED;
        SetWindowPlacement(window->hwnd(), &placement);
    }
    // Comes after the window has been shown or placed, because set_fullscreen records the
    // placement it finds as the one to return to.
    if (options.bounds.mode == ui::WindowMode::FullScreen) window->set_fullscreen(true);
    return window;
}

// Called from the window's destructor; for a window that failed before it was listed, this erases
// nothing.
void Win32Platform::unregister_window(Win32Window* window) { std::erase(m_windows, window); }

// Brings forward the oldest visible window and does nothing if none is visible.
void Win32Platform::activate(bool /*ignore_other_apps*/) {
    for (auto* window : m_windows) {
        if (IsWindowVisible(window->hwnd())) {
            window->activate();
            return;
        }
    }
}

// Makes the shared context current on this window, turns the scene into the draw list, renders
// that and swaps. Without a context or renderer the call draws nothing.
void Win32Platform::draw(Win32Window& window, const ui::Scene& scene) {
    if (!m_gl || !m_renderer || !m_gl->make_current(window.dc())) return;
    if (window.first_present()) {
        // The swap waits for the display where the driver offers that; the pacer keeps to the
        // display's rate either way, or to 60 frames a second without it.
        using SwapInterval = BOOL(WINAPI*)(int);
        const auto set_interval =
            reinterpret_cast<SwapInterval>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
        // The interval applies to the window that is current, so it is set after make_current and
        // for each window. The pacer learns both the refresh rate and whether the swap really
        // waits.
        const bool synced = set_interval != nullptr && set_interval(1) != FALSE;
        window.pacer().set_refresh(GetDeviceCaps(window.dc(), VREFRESH), synced);
    }
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    // An empty client area, as a minimised window has, still counts as one pixel, so the painter
    // never gets a zero size.
    const int width = std::max<LONG>(1, client.right - client.left);
    const int height = std::max<LONG>(1, client.bottom - client.top);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::paint_scene(scene, width, height, m_text->atlas(), m_list);
    m_renderer->draw(m_list, m_text->atlas(), {0, 0, 0, 1});
    SwapBuffers(window.dc());
}

}  // namespace tesk::platform::windows_ui
