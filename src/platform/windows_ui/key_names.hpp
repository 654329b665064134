#pragma once
// The layer's key names (ui/events.hpp) for Windows key messages. Letters, digits and punctuation
// are named by their scan code as on the US layout, so a key binding works on every keyboard
// layout; the other keys by their virtual-key code.

#include <string>

namespace tesk::platform::windows_ui {

// `scan_code` is bits 16 to 23 of the key message's lParam, `extended` its bit 24.
std::string key_name_for(unsigned virtual_key, unsigned scan_code, bool extended);

}  // namespace tesk::platform::windows_ui
