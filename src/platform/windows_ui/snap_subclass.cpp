#include "platform/windows_ui/snap_subclass.hpp"

#include <commctrl.h>

#include "platform/windows_ui/win32_window.hpp"

namespace tesk::platform::windows_ui {
namespace {

constexpr UINT_PTR kSubclassId = 1;

LRESULT CALLBACK snap_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, snap_subclass_proc, id);
        return DefSubclassProc(window, message, wparam, lparam);
    }
    if (message != WM_MOVING || lparam == 0 || (GetKeyState(VK_SHIFT) & 0x8000) != 0) {
        return DefSubclassProc(window, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefSubclassProc(window, message, wparam, lparam);
    auto* proposed = reinterpret_cast<RECT*>(lparam);
    const auto moved = self->move_step(*proposed);
    if (!moved) return DefSubclassProc(window, message, wparam, lparam);
    *proposed = *moved;
    return TRUE;
}

}  // namespace

bool install_snap_subclass(HWND window) {
    return window != nullptr && SetWindowSubclass(window, snap_subclass_proc, kSubclassId, 0) != FALSE;
}

}  // namespace tesk::platform::windows_ui
