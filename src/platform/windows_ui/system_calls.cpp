#include "platform/windows_ui/system_calls.hpp"

#include <dwmapi.h>

namespace tesk::platform::windows_ui {
namespace {

template <typename Function>
Function lookup(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    if (handle == nullptr) handle = LoadLibraryW(module);
    return handle ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

using SetAwarenessContext = BOOL(WINAPI*)(HANDLE);
using SetAwareness = HRESULT(WINAPI*)(int);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
using DwmExtendFrameFn = HRESULT(WINAPI*)(HWND, const MARGINS*);

const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3));

}  // namespace

void adopt_per_monitor_dpi_awareness() {
    if (auto set = lookup<SetAwarenessContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        if (set(kPerMonitorAwareV2) || set(kPerMonitorAware)) return;
    }
    if (auto set = lookup<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        if (SUCCEEDED(set(2))) return;  // PROCESS_PER_MONITOR_DPI_AWARE
    }
    SetProcessDPIAware();
}

unsigned dpi_of_window(HWND window) {
    static const auto get = lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    if (get && window) {
        if (const UINT dpi = get(window)) return dpi;
    }
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(window, dc);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

unsigned dpi_of_monitor(HMONITOR monitor) {
    static const auto get = lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0;
    UINT y = 0;
    if (get && SUCCEEDED(get(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0) return x;
    return dpi_of_window(nullptr);
}

int system_metric(int index, unsigned dpi) {
    static const auto get = lookup<GetSystemMetricsForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
    if (get) return get(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(dpi_of_window(nullptr)));
}

void adjust_window_rect(RECT& rect, DWORD style, DWORD ex_style, unsigned dpi) {
    static const auto adjust = lookup<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    if (adjust && adjust(&rect, style, FALSE, ex_style, dpi)) return;
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
}

bool is_cloaked(HWND window) {
    static const auto get = lookup<DwmGetWindowAttributeFn>(L"dwmapi.dll", "DwmGetWindowAttribute");
    DWORD cloaked = 0;
    return get && SUCCEEDED(get(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
}

void extend_frame(HWND window) {
    static const auto extend = lookup<DwmExtendFrameFn>(L"dwmapi.dll", "DwmExtendFrameIntoClientArea");
    const MARGINS margins{0, 0, 1, 0};
    if (extend) (void)extend(window, &margins);
}

}  // namespace tesk::platform::windows_ui
