#pragma once
// The magnetic window edges during the system's own move loop (a caption drag): a window subclass
// (subclass id 1, reference data 0) that hands each WM_MOVING proposal to the window's move-step
// hook, where the snapping is decided, and writes back what it returns. Shift held moves the
// window freely. The subclass removes itself at WM_NCDESTROY; every failure inside it falls back
// to the message's default processing.

#include <windows.h>

namespace tesk::platform::windows_ui {

// Installs the subclass on one of the backend's windows; false when the system refuses.
bool install_snap_subclass(HWND window);

}  // namespace tesk::platform::windows_ui
