/*
 * Turns SDL scancodes into key names by position, not by the character the active layout produces.
 * Letters, digits and function keys are computed from their contiguous scancode ranges, and the
 * remaining named keys are found in a table. The table entries called shift, control, alt and
 * super cover the same eight scancodes that the modifier test accepts, so the two have to change
 * together.
 */
#include "platform/sdl/key_names.hpp"

#include <SDL.h>

#include <array>

namespace tesk::platform::sdl {
namespace {

struct NamedKey {
    SDL_Scancode scancode;
    const char* name;
};

// Several scancodes share a name, such as both Shift keys or Return and the keypad's Enter, so a
// name cannot be turned back into one scancode. A key in neither this table nor the ranges below
// has no name.
constexpr std::array kNamedKeys{
    NamedKey{SDL_SCANCODE_ESCAPE, "escape"},       NamedKey{SDL_SCANCODE_RETURN, "enter"},
    NamedKey{SDL_SCANCODE_KP_ENTER, "enter"},      NamedKey{SDL_SCANCODE_RETURN2, "enter"},
    NamedKey{SDL_SCANCODE_TAB, "tab"},             NamedKey{SDL_SCANCODE_BACKSPACE, "backspace"},
    NamedKey{SDL_SCANCODE_DELETE, "delete"},       NamedKey{SDL_SCANCODE_INSERT, "insert"},
    NamedKey{SDL_SCANCODE_SPACE, "space"},         NamedKey{SDL_SCANCODE_HOME, "home"},
    NamedKey{SDL_SCANCODE_END, "end"},             NamedKey{SDL_SCANCODE_PAGEUP, "pageup"},
    NamedKey{SDL_SCANCODE_PAGEDOWN, "pagedown"},   NamedKey{SDL_SCANCODE_LEFT, "left"},
    NamedKey{SDL_SCANCODE_RIGHT, "right"},         NamedKey{SDL_SCANCODE_UP, "up"},
    NamedKey{SDL_SCANCODE_DOWN, "down"},           NamedKey{SDL_SCANCODE_LSHIFT, "shift"},
    NamedKey{SDL_SCANCODE_RSHIFT, "shift"},        NamedKey{SDL_SCANCODE_LCTRL, "control"},
    NamedKey{SDL_SCANCODE_RCTRL, "control"},       NamedKey{SDL_SCANCODE_LALT, "alt"},
    NamedKey{SDL_SCANCODE_RALT, "alt"},            NamedKey{SDL_SCANCODE_LGUI, "super"},
    NamedKey{SDL_SCANCODE_RGUI, "super"},          NamedKey{SDL_SCANCODE_MINUS, "-"},
    NamedKey{SDL_SCANCODE_EQUALS, "="},            NamedKey{SDL_SCANCODE_LEFTBRACKET, "["},
    NamedKey{SDL_SCANCODE_RIGHTBRACKET, "]"},      NamedKey{SDL_SCANCODE_BACKSLASH, "\\"},
    NamedKey{SDL_SCANCODE_NONUSHASH, "\\"},        NamedKey{SDL_SCANCODE_SEMICOLON, ";"},
    NamedKey{SDL_SCANCODE_APOSTROPHE, "'"},        NamedKey{SDL_SCANCODE_COMMA, ","},
    NamedKey{SDL_SCANCODE_PERIOD, "."},            NamedKey{SDL_SCANCODE_SLASH, "/"},
    NamedKey{SDL_SCANCODE_GRAVE, "`"},             NamedKey{SDL_SCANCODE_KP_MINUS, "-"},
    NamedKey{SDL_SCANCODE_KP_PLUS, "+"},           NamedKey{SDL_SCANCODE_KP_MULTIPLY, "*"},
    NamedKey{SDL_SCANCODE_KP_DIVIDE, "/"},         NamedKey{SDL_SCANCODE_KP_PERIOD, "."},
    NamedKey{SDL_SCANCODE_MENU, "menu"},           NamedKey{SDL_SCANCODE_APPLICATION, "menu"},
};

}  // namespace

std::string key_name_for_scancode(int scancode) {
    const auto code = static_cast<SDL_Scancode>(scancode);
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        // SDL numbers A to Z without gaps, so SDL_SCANCODE_C is 2 past A and gives "c".
        return std::string(1, static_cast<char>('a' + (code - SDL_SCANCODE_A)));
    }
    // SDL orders the digit row 1..9 then 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        return std::string(1, static_cast<char>('1' + (code - SDL_SCANCODE_1)));
    }
    // Zero sits after 9 in the numbering, so the formula above would give the character after '9',
    // which is ':'.
    if (code == SDL_SCANCODE_0) return "0";
    // Num Lock plays no part: keypad 7 is "7" in either state.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
        return std::string(1, static_cast<char>('1' + (code - SDL_SCANCODE_KP_1)));
    }
    if (code == SDL_SCANCODE_KP_0) return "0";
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return "f" + std::to_string(1 + (code - SDL_SCANCODE_F1));
    // F13 to F24 form a second range apart from F1 to F12, hence the separate base: F15 is 13 + 2.
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) return "f" + std::to_string(13 + (code - SDL_SCANCODE_F13));
    for (const auto& key : kNamedKeys) {
        if (key.scancode == code) return key.name;
    }
    return {};
}

bool is_modifier_scancode(int scancode) {
    switch (static_cast<SDL_Scancode>(scancode)) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI: return true;
        default: return false;
    }
}

}  // namespace tesk::platform::sdl
