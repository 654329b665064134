/*
 * Chooses the opening rectangle. restore_window_bounds takes the saved placement if it is finite,
 * large enough and wholly inside one display's work area; otherwise centred_default builds a
 * windowed one without a display id.
 */
#include "presentation/window_placement/window_placement.hpp"

#include <algorithm>
#include <cmath>

namespace tesk::presentation::window_placement {

namespace {

// The finite checks keep NaN and infinity from a stored session out of the geometry.
bool usable(const domain::WindowPlacement& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.width) && std::isfinite(p.height) &&
           p.width >= kMinimumWidth && p.height >= kMinimumHeight;
}

// Edges may touch.
bool contains(const ui::Bounds& area, const domain::WindowPlacement& p) {
    return p.x >= area.left() && p.y >= area.top() && p.x + p.width <= area.right() &&
           p.y + p.height <= area.bottom();
}

OpeningGeometry centred_default(std::span<const ui::Display> displays) {
    OpeningGeometry geometry;
    geometry.rectangle = ui::Bounds::from_xywh(0.0f, 0.0f, kDefaultWidth, kDefaultHeight);
    const auto primary = std::ranges::find_if(displays, &ui::Display::primary);
    if (primary == displays.end()) return geometry;
    const ui::Bounds& area = primary->visible_bounds;
    // On a work area of 1920 x 1040 at the origin the window lands at (360, 120); a smaller area
    // limits the size to its own. Without a primary display the rectangle stays at (0, 0).
    const float width = std::min(kDefaultWidth, area.size.width);
    const float height = std::min(kDefaultHeight, area.size.height);
    geometry.rectangle = ui::Bounds::from_xywh(area.left() + area.size.width / 2.0f - width / 2.0f,
                                               area.top() + area.size.height / 2.0f - height / 2.0f, width, height);
    return geometry;
}

}  // namespace

OpeningGeometry restore_window_bounds(const std::optional<domain::WindowPlacement>& saved,
                                      std::span<const ui::Display> displays) {
    if (saved && usable(*saved)) {
        for (const ui::Display& display : displays) {
            if (contains(display.visible_bounds, *saved)) {
                return OpeningGeometry{saved->mode, ui::Bounds::from_xywh(saved->x, saved->y, saved->width, saved->height),
                                       display.id};
            }
        }
    }
    return centred_default(displays);
}

}  // namespace tesk::presentation::window_placement
