#pragma once
// Where the main window opens: the saved placement when a display still shows all of it, else a
// 1200 x 800 window centred on the primary display's work area.

#include <cstdint>
#include <optional>
#include <span>

#include "domain/session/session_state.hpp"

namespace tesk::presentation::window_placement {

// A rectangle in global logical pixels.
struct Area {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const Area&, const Area&) = default;
};

// One display as the window system lists it: its identity and its visible (work) area.
struct DisplayArea {
    std::uint64_t id = 0;
    Area visible_area;
    bool primary = false;
};

struct OpeningGeometry {
    domain::WindowMode mode = domain::WindowMode::Windowed;
    Area rectangle;                      // the restore rectangle
    std::optional<std::uint64_t> display;  // the display that showed the saved rectangle

    friend bool operator==(const OpeningGeometry&, const OpeningGeometry&) = default;
};

inline constexpr float kMinimumWidth = 960.0f;
inline constexpr float kMinimumHeight = 480.0f;
inline constexpr float kDefaultWidth = 1200.0f;
inline constexpr float kDefaultHeight = 800.0f;

// `displays` in the window system's order.
OpeningGeometry restore_window_bounds(const std::optional<domain::WindowPlacement>& saved,
                                      std::span<const DisplayArea> displays);

}  // namespace tesk::presentation::window_placement
