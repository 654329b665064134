#pragma once
// Magnetic window edges: while the main window is dragged by its caption, its visible frame jumps
// onto an edge of the work area once it comes within a few pixels of it, on each axis on its own.

#include <cstdint>
#include <optional>
#include <span>

#include "ui/backend.hpp"
#include "ui/window.hpp"

namespace tesk::presentation::window_placement {

// A rectangle in device pixels: left, top, right, bottom.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct SnapOffsets {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    friend bool operator==(const SnapOffsets&, const SnapOffsets&) = default;
};

// The snapping distance in device pixels: 12 at 96 dpi, 15 at 120, 18 at 144, 24 at 192.
std::int32_t snap_threshold(std::uint32_t dpi);

// How far to move the proposed rectangle so that its visible frame lies on the nearer work-area
// edge of each axis, or 0 on an axis where that edge is farther than `threshold`. `window` is the
// window's current outer rectangle and `frame` its visible part (they differ by invisible resize
// borders where the system has them); on equal distances the left or top edge wins.
SnapOffsets snap_offsets(const PixelRect& proposed, const PixelRect& work_area, const PixelRect& window,
                         const PixelRect& frame, std::int32_t threshold);

// The display nearest to a rectangle: the one it overlaps most, else the closest one.
std::optional<ui::Display> nearest_display(std::span<const ui::Display> displays, const ui::Bounds& rect);

// One step of a caption drag: the proposed outer rectangle moved onto the work area's edges, or
// unchanged while Shift is held or when the window cannot be placed.
ui::Bounds snap_move_step(const ui::Bounds& proposed, ui::Window& window, std::span<const ui::Display> displays);

// Makes the main window's caption drags snap: each step of a move (the backend's own on Linux, the
// system's move loop on Windows) goes through snap_move_step. Windows that cannot be placed
// (Wayland) skip it; when the backend cannot arrange it, "Could not enable magnetic window edges"
// goes to standard error and the run goes on without snapping.
void enable_edge_snapping(ui::Window& window);

}  // namespace tesk::presentation::window_placement
