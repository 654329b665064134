#pragma once
// Names of keys in the layer's notation, from SDL scancodes: the key that the US layout has at
// that position, so bindings such as "ctrl-o" work on every keyboard layout.

#include <cstdint>
#include <string>

namespace tesk::platform::sdl {

// The name for an SDL scancode ("a", "f5", "pageup", "[", "shift"); empty for keys without one.
std::string key_name_for_scancode(int scancode);

// Whether the scancode is a modifier key (shift, control, alt, super on either side).
bool is_modifier_scancode(int scancode);

}  // namespace tesk::platform::sdl
