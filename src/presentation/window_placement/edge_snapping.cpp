/*
 * Computes the small shift that makes a dragged window stick to the work area. snap_move_step
 * takes a proposed rectangle, finds its display, converts everything to device pixels, asks
 * snap_offsets for a shift per axis and converts that back to logical units. enable_edge_snapping
 * installs this as the window's move step. The pixel arithmetic itself depends on no window and
 * keeps no state.
 */
#include "presentation/window_placement/edge_snapping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "ui/app.hpp"

namespace tesk::presentation::window_placement {

namespace {

// The nearer of the two edge distances of one axis, or 0 beyond the threshold.
std::int32_t axis_offset(std::int32_t d_start, std::int32_t d_end, std::int32_t threshold) {
    // With distances -10 and 4 and a threshold of 12 the result is 4. A distance equal to the
    // threshold still snaps.
    const std::int32_t d = std::abs(d_start) > std::abs(d_end) ? d_end : d_start;
    return std::abs(d) > threshold ? 0 : d;
}

std::int32_t device(float logical, float scale) { return static_cast<std::int32_t>(std::lround(logical * scale)); }

// Rounds the edges, not the size, so two rectangles sharing a logical edge also share the pixel
// edge.
PixelRect to_device(const ui::Bounds& b, float scale) {
    return {device(b.left(), scale), device(b.top(), scale), device(b.right(), scale), device(b.bottom(), scale)};
}

float overlap_area(const ui::Bounds& a, const ui::Bounds& b) {
    const ui::Bounds i = a.intersect(b);
    return i.size.width * i.size.height;
}

// An axis on which the rectangles overlap or touch adds 0; gaps of 30 and 40 give 50.
float distance(const ui::Bounds& a, const ui::Bounds& b) {
    const float dx = std::max({0.0f, b.left() - a.right(), a.left() - b.right()});
    const float dy = std::max({0.0f, b.top() - a.bottom(), a.top() - b.bottom()});
    return std::hypot(dx, dy);
}

}  // namespace

// Adding 48, half of 96, rounds to the nearest pixel: 100 dpi gives 1248 / 96 = 13.
std::int32_t snap_threshold(std::uint32_t dpi) { return static_cast<std::int32_t>((dpi * 12 + 48) / 96); }

SnapOffsets snap_offsets(const PixelRect& r, const PixelRect& a, const PixelRect& w, const PixelRect& f,
                         std::int32_t threshold) {
    // The second term corrects for an invisible border. With a 7 pixel border on the left, w.left
    // - f.left is -7; a proposed left of -3 against a work area at 0 gives 3 - 7 = -4, which puts
    // the window at -7 and its visible frame at 0.
    const std::int32_t dx_start = (a.left - r.left) + (w.left - f.left);
    const std::int32_t dx_end = (a.right - r.right) + (w.right - f.right);
    const std::int32_t dy_start = (a.top - r.top) + (w.top - f.top);
    const std::int32_t dy_end = (a.bottom - r.bottom) + (w.bottom - f.bottom);
    return {axis_offset(dx_start, dx_end, threshold), axis_offset(dy_start, dy_end, threshold)};
}

std::optional<ui::Display> nearest_display(std::span<const ui::Display> displays, const ui::Bounds& rect) {
    const ui::Display* best = nullptr;
    float best_overlap = 0;
    for (const auto& d : displays) {
        const float overlap = overlap_area(d.bounds, rect);
        // The strict comparison lets the earlier display win a tie and leaves best null when
        // nothing overlaps, which leads to the search by distance.
        if (overlap > best_overlap) {
            best_overlap = overlap;
            best = &d;
        }
    }
    if (!best) {
        float best_distance = 0;
        for (const auto& d : displays) {
            const float dist = distance(d.bounds, rect);
            if (!best || dist < best_distance) {
                best_distance = dist;
                best = &d;
            }
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

ui::Bounds snap_move_step(const ui::Bounds& proposed, ui::Window& window, std::span<const ui::Display> displays) {
    if (window.modifiers().shift || !window.capabilities().snap) return proposed;
    const auto display = nearest_display(displays, proposed);
    if (!display) return proposed;
    // The scale is a divisor below, so a missing or negative one is replaced by 1.
    const float scale = display->scale_factor > 0 ? display->scale_factor : 1.0f;
    // The window system draws no invisible border around this window: its frame is its rectangle.
    const PixelRect current = to_device(window.bounds(), scale);
    const SnapOffsets offsets =
        snap_offsets(to_device(proposed, scale), to_device(display->visible_bounds, scale), current, current,
                     snap_threshold(static_cast<std::uint32_t>(std::lround(96 * scale))));
    if (offsets == SnapOffsets{}) return proposed;
    // At scale 1.5 the threshold is 18 device pixels, and an offset of 15 becomes 10 logical
    // units.
    return proposed.offset(ui::Point{static_cast<float>(offsets.dx) / scale, static_cast<float>(offsets.dy) / scale});
}

void enable_edge_snapping(ui::Window& window) {
    if (!window.capabilities().snap) return;
    const bool enabled = window.set_move_step([](const ui::Bounds& proposed, ui::Window& w, ui::App& app) {
        return snap_move_step(proposed, w, app.displays());
    });
    if (!enabled) std::cerr << "Could not enable magnetic window edges\n" << std::flush;
}

}  // namespace tesk::presentation::window_placement
