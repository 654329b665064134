#pragma once
// Where the main window opens: the saved placement when a display still shows all of it, else a
// 1200 x 800 window centred on the primary display's work area.

#include <optional>
#include <span>

#include "domain/session/session_state.hpp"
#include "ui/backend.hpp"

namespace tesk::presentation::window_placement {

struct OpeningGeometry {
    domain::WindowMode mode = domain::WindowMode::Windowed;
    ui::Bounds rectangle;                // the restore rectangle, global logical pixels
    std::optional<ui::DisplayId> display;  // the display that showed the saved rectangle

    friend bool operator==(const OpeningGeometry&, const OpeningGeometry&) = default;
};

inline constexpr float kMinimumWidth = 960.0f;
inline constexpr float kMinimumHeight = 480.0f;
inline constexpr float kDefaultWidth = 1200.0f;
inline constexpr float kDefaultHeight = 800.0f;

// `displays` in the window system's order; their visible areas are the work areas.
OpeningGeometry restore_window_bounds(const std::optional<domain::WindowPlacement>& saved,
                                      std::span<const ui::Display> displays);

}  // namespace tesk::presentation::window_placement
