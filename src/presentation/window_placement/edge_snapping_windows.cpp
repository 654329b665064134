/*
 * Adds snapping to the system's own move loop by subclassing the native window.
 * enable_edge_snapping passes a Win32 handle to install_snap_subclass, after which
 * snap_subclass_proc sees the window's messages and edits the rectangle of each WM_MOVING. The
 * visible frame and the dpi come from functions looked up at run time, with fallbacks when they
 * are absent.
 */
#include "presentation/window_placement/edge_snapping.hpp"

#include <windows.h>
#include <commctrl.h>
#include <dwmapi.h>

#include <iostream>

namespace tesk::presentation::window_placement {
namespace {

constexpr UINT_PTR kSubclassId = 1;

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// Run-time lookup lets the program start where the function does not exist; the result is then
// null. The module stays loaded because callers keep the pointer in a static.
template <typename Function>
Function lookup(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    if (handle == nullptr) handle = LoadLibraryW(module);
    return handle ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

PixelRect to_pixels(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The window's visible frame; the window rectangle where the desktop window manager cannot say.
RECT visible_frame(HWND window, const RECT& fallback) {
    static const auto get = lookup<DwmGetWindowAttributeFn>(L"dwmapi.dll", "DwmGetWindowAttribute");
    RECT frame{};
    if (get && SUCCEEDED(get(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame))) return frame;
    return fallback;
}

std::uint32_t window_dpi(HWND window) {
    static const auto get = lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    const UINT dpi = get ? get(window) : 0;
    return dpi != 0 ? dpi : 96;
}

// The magnetic edges of the system's own move loop: each WM_MOVING proposal is moved onto the
// nearer work-area edge of each axis when the visible frame comes within the threshold.
LRESULT CALLBACK snap_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR) {
    // The subclass has to be removed before the window is gone; the message still goes on down the
    // chain.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, snap_subclass_proc, id);
        return DefSubclassProc(window, message, wparam, lparam);
    }
    if (message != WM_MOVING || lparam == 0 || (GetKeyState(VK_SHIFT) & 0x8000) != 0) {
        return DefSubclassProc(window, message, wparam, lparam);
    }
    // For WM_MOVING, lparam points to the rectangle the system is about to use, so changing it in
    // place moves the window.
    auto* proposed = reinterpret_cast<RECT*>(lparam);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(proposed, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return DefSubclassProc(window, message, wparam, lparam);
    }
    // The border widths are measured on the window as it stands now, because the proposed
    // rectangle has no visible frame of its own yet.
    RECT current{};
    if (!GetWindowRect(window, &current)) return DefSubclassProc(window, message, wparam, lparam);
    const RECT frame = visible_frame(window, current);
    const auto offsets = snap_offsets(to_pixels(*proposed), to_pixels(monitor.rcWork), to_pixels(current),
                                      to_pixels(frame), snap_threshold(window_dpi(window)));
    if (offsets == SnapOffsets{}) return DefSubclassProc(window, message, wparam, lparam);
    OffsetRect(proposed, offsets.dx, offsets.dy);
    // TRUE tells the system that the message was handled and the rectangle changed.
    return TRUE;
}

}  // namespace

// The procedure and the id together identify a subclass, so a repeated call updates the existing
// entry instead of stacking a second one.
bool install_snap_subclass(void* native_window) {
    return native_window != nullptr &&
           SetWindowSubclass(static_cast<HWND>(native_window), snap_subclass_proc, kSubclassId, 0) != FALSE;
}

void enable_edge_snapping(ui::Window& window) {
    const auto native = window.native_handle();
    if (native.kind != ui::NativeWindowHandle::Kind::Win32) return;
    if (!install_snap_subclass(native.handle)) std::cerr << "Could not enable magnetic window edges\n" << std::flush;
}

}  // namespace tesk::presentation::window_placement
