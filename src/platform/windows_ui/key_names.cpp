#include "platform/windows_ui/key_names.hpp"

#include <windows.h>

#include <array>

namespace tesk::platform::windows_ui {
namespace {

struct ScanKey {
    unsigned scan;
    const char* name;
};

// Set-1 scan codes of the main block, named as the US layout labels them.
constexpr std::array kScanKeys{
    ScanKey{0x02, "1"},  ScanKey{0x03, "2"},  ScanKey{0x04, "3"},  ScanKey{0x05, "4"},  ScanKey{0x06, "5"},
    ScanKey{0x07, "6"},  ScanKey{0x08, "7"},  ScanKey{0x09, "8"},  ScanKey{0x0A, "9"},  ScanKey{0x0B, "0"},
    ScanKey{0x0C, "-"},  ScanKey{0x0D, "="},  ScanKey{0x10, "q"},  ScanKey{0x11, "w"},  ScanKey{0x12, "e"},
    ScanKey{0x13, "r"},  ScanKey{0x14, "t"},  ScanKey{0x15, "y"},  ScanKey{0x16, "u"},  ScanKey{0x17, "i"},
    ScanKey{0x18, "o"},  ScanKey{0x19, "p"},  ScanKey{0x1A, "["},  ScanKey{0x1B, "]"},  ScanKey{0x1E, "a"},
    ScanKey{0x1F, "s"},  ScanKey{0x20, "d"},  ScanKey{0x21, "f"},  ScanKey{0x22, "g"},  ScanKey{0x23, "h"},
    ScanKey{0x24, "j"},  ScanKey{0x25, "k"},  ScanKey{0x26, "l"},  ScanKey{0x27, ";"},  ScanKey{0x28, "'"},
    ScanKey{0x29, "`"},  ScanKey{0x2B, "\\"}, ScanKey{0x2C, "z"},  ScanKey{0x2D, "x"},  ScanKey{0x2E, "c"},
    ScanKey{0x2F, "v"},  ScanKey{0x30, "b"},  ScanKey{0x31, "n"},  ScanKey{0x32, "m"},  ScanKey{0x33, ","},
    ScanKey{0x34, "."},  ScanKey{0x35, "/"},  ScanKey{0x56, "\\"},
};

struct VirtualKey {
    unsigned vk;
    const char* name;
};

constexpr std::array kVirtualKeys{
    VirtualKey{VK_ESCAPE, "escape"},   VirtualKey{VK_RETURN, "enter"},     VirtualKey{VK_TAB, "tab"},
    VirtualKey{VK_BACK, "backspace"},  VirtualKey{VK_DELETE, "delete"},    VirtualKey{VK_INSERT, "insert"},
    VirtualKey{VK_SPACE, "space"},     VirtualKey{VK_HOME, "home"},        VirtualKey{VK_END, "end"},
    VirtualKey{VK_PRIOR, "pageup"},    VirtualKey{VK_NEXT, "pagedown"},    VirtualKey{VK_LEFT, "left"},
    VirtualKey{VK_RIGHT, "right"},     VirtualKey{VK_UP, "up"},            VirtualKey{VK_DOWN, "down"},
    VirtualKey{VK_SHIFT, "shift"},     VirtualKey{VK_LSHIFT, "shift"},     VirtualKey{VK_RSHIFT, "shift"},
    VirtualKey{VK_CONTROL, "control"}, VirtualKey{VK_LCONTROL, "control"}, VirtualKey{VK_RCONTROL, "control"},
    VirtualKey{VK_MENU, "alt"},        VirtualKey{VK_LMENU, "alt"},        VirtualKey{VK_RMENU, "alt"},
    VirtualKey{VK_LWIN, "super"},      VirtualKey{VK_RWIN, "super"},       VirtualKey{VK_APPS, "menu"},
    VirtualKey{VK_SUBTRACT, "-"},      VirtualKey{VK_ADD, "+"},            VirtualKey{VK_MULTIPLY, "*"},
    VirtualKey{VK_DIVIDE, "/"},        VirtualKey{VK_DECIMAL, "."},
};

}  // namespace

std::string key_name_for(unsigned virtual_key, unsigned scan_code, bool extended) {
    // The named keys first: the arrows and the editing block share scan codes with the keypad
    // and differ only by the extended bit, which their virtual-key codes already tell.
    for (const auto& key : kVirtualKeys) {
        if (key.vk == virtual_key) return key.name;
    }
    if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) {
        return std::string(1, static_cast<char>('0' + (virtual_key - VK_NUMPAD0)));
    }
    if (virtual_key >= VK_F1 && virtual_key <= VK_F24) return "f" + std::to_string(1 + (virtual_key - VK_F1));
    if (!extended) {
        for (const auto& key : kScanKeys) {
            if (key.scan == scan_code) return key.name;
        }
    }
    return {};
}

}  // namespace tesk::platform::windows_ui
