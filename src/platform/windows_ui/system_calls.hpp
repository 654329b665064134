#pragma once
// The calls of newer Windows versions that the backend uses when they are there (looked up at
// run time, so the program starts on systems and under Wine versions without them), each with the
// fallback of older systems.

#include <windows.h>

namespace tesk::platform::windows_ui {

inline constexpr const wchar_t* kWindowClass = L"TeskWindow";

// Per-monitor DPI awareness (version 2 where offered); the system-wide awareness elsewhere.
void adopt_per_monitor_dpi_awareness();
unsigned dpi_of_window(HWND window);
unsigned dpi_of_monitor(HMONITOR monitor);
int system_metric(int index, unsigned dpi);
// The outer rectangle of a window of `style` whose client area is `rect`.
void adjust_window_rect(RECT& rect, DWORD style, DWORD ex_style, unsigned dpi);
// Whether the desktop window manager hides (cloaks) the window; false where it cannot tell.
bool is_cloaked(HWND window);
// A drop shadow and the system's frame animations for a window without a system title bar.
void extend_frame(HWND window);

}  // namespace tesk::platform::windows_ui
