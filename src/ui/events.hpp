#pragma once
// Input events as the backend delivers them to a window, in the window's logical pixels.
//
// Key names, one notation for bindings and for listeners (lower case, layout independent: the key
// of the US layout at that scancode):
//   letters "a".."z", digits "0".."9", "f1".."f24",
//   "escape", "enter", "tab", "backspace", "delete", "insert", "space",
//   "home", "end", "pageup", "pagedown", "left", "right", "up", "down",
//   "shift", "control", "alt", "super" (a modifier pressed alone is a key event too),
//   punctuation as its character on the US layout: "-", "=", "[", "]", "\\", ";", "'", ",", ".", "/", "`".
// Keystroke text joins modifiers to the key with "-" ("ctrl-shift-t", "alt-f", "f5"); a sequence
// separates keystrokes with a blank ("shift shift"). Modifier words: "ctrl", "alt", "shift", "super"
// ("cmd" and "win" are read as "super").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/result.hpp"
#include "ui/geometry.hpp"

namespace tesk::ui {

struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
    bool any() const { return control || alt || shift || super; }
};

enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

// The buttons held during a move, as a bit set.
struct PressedButtons {
    std::uint8_t bits = 0;
    bool has(MouseButton b) const { return (bits >> static_cast<int>(b)) & 1u; }
    void set(MouseButton b, bool on) {
        auto m = static_cast<std::uint8_t>(1u << static_cast<int>(b));
        bits = on ? static_cast<std::uint8_t>(bits | m) : static_cast<std::uint8_t>(bits & ~m);
    }
    bool none() const { return bits == 0; }
    friend bool operator==(const PressedButtons&, const PressedButtons&) = default;
};

struct MouseDownEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;  // 2 for a double click
};

struct MouseUpEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
};

struct MouseMoveEvent {
    Point position;
    PressedButtons pressed;
    Modifiers modifiers;
};

// The pointer left the window.
struct MouseExitEvent {
    Point position;
    PressedButtons pressed;
    Modifiers modifiers;
};

// delta in logical pixels; positive y scrolls the content down (towards its start), as a wheel
// turned away from the user does.
struct ScrollWheelEvent {
    Point position;
    Point delta;
    Modifiers modifiers;
};

struct Keystroke {
    Modifiers modifiers;
    std::string key;                      // the key name in the notation above
    std::optional<std::string> key_char;  // the text the key produced (AltGr, dead keys, IME), if any
    // Compares modifiers and key name only: typed text does not take part in matching.
    bool matches(const Keystroke& other) const;
    bool is_modifier_key() const;
    std::string to_string() const;  // "ctrl-shift-t"
};

// Whether the text a key typed is character input: always without Ctrl, Alt or the platform key;
// with them only when it is not the key's own character (`unmodified`, as the layout puts it on
// the key without modifiers) in either case, as AltGr combinations type. Ctrl+1 typing "1" or
// Alt+Q typing "q" are shortcuts, not text.
bool is_character_input(const Modifiers& modifiers, std::string_view typed, std::string_view unmodified);

// Parses "ctrl-shift-t", "alt-f", "f5", "shift", "ctrl--".
Result<Keystroke> parse_keystroke(std::string_view text);
// Parses a blank-separated sequence: "shift shift".
Result<std::vector<Keystroke>> parse_keystrokes(std::string_view text);

struct KeyDownEvent {
    Keystroke keystroke;
    bool is_held = false;  // auto-repeat
    // The typed text is character input even though Ctrl, Alt or the platform key is held: AltGr
    // combinations and input-method output. Plain typing is character input too.
    bool is_character_input = false;
};

struct KeyUpEvent {
    Keystroke keystroke;
};

struct ModifiersChangedEvent {
    Modifiers modifiers;
};

using InputEvent = std::variant<MouseDownEvent, MouseUpEvent, MouseMoveEvent, MouseExitEvent, ScrollWheelEvent,
                                KeyDownEvent, KeyUpEvent, ModifiersChangedEvent>;

// Mouse and key listeners run in two phases: capture (root to target) then bubble (target to root).
enum class DispatchPhase : std::uint8_t { Capture = 0, Bubble = 1 };

}  // namespace tesk::ui
