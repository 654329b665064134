/*
 * Converts window modes to names and back, with the spellings kept only in the switch.
 */
#include "domain/session/session_state.hpp"

namespace tesk::domain {

std::string_view window_mode_name(WindowMode mode) {
    switch (mode) {
        case WindowMode::Windowed: return "windowed";
        case WindowMode::Maximized: return "maximized";
        case WindowMode::Fullscreen: return "fullscreen";
    }
    return "windowed";
}

std::optional<WindowMode> window_mode_from_name(std::string_view name) {
    // A mode absent from this list cannot be read back from its name. Matching is case-sensitive.
    for (const WindowMode mode : {WindowMode::Windowed, WindowMode::Maximized, WindowMode::Fullscreen}) {
        if (name == window_mode_name(mode)) return mode;
    }
    return std::nullopt;
}

}  // namespace tesk::domain
