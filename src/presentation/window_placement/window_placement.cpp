#include "presentation/window_placement/window_placement.hpp"

#include <algorithm>
#include <cmath>

namespace tesk::presentation::window_placement {

namespace {

bool usable(const domain::WindowPlacement& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.width) && std::isfinite(p.height) &&
           p.width >= kMinimumWidth && p.height >= kMinimumHeight;
}

// Edges may touch.
bool contains(const Area& area, const domain::WindowPlacement& p) {
    return p.x >= area.x && p.y >= area.y && p.x + p.width <= area.x + area.width &&
           p.y + p.height <= area.y + area.height;
}

OpeningGeometry centred_default(std::span<const DisplayArea> displays) {
    OpeningGeometry geometry;
    geometry.rectangle = Area{0.0f, 0.0f, kDefaultWidth, kDefaultHeight};
    const auto primary = std::ranges::find_if(displays, &DisplayArea::primary);
    if (primary == displays.end()) return geometry;
    const Area& area = primary->visible_area;
    const float width = std::min(kDefaultWidth, area.width);
    const float height = std::min(kDefaultHeight, area.height);
    geometry.rectangle = Area{area.x + area.width / 2.0f - width / 2.0f, area.y + area.height / 2.0f - height / 2.0f,
                              width, height};
    return geometry;
}

}  // namespace

OpeningGeometry restore_window_bounds(const std::optional<domain::WindowPlacement>& saved,
                                      std::span<const DisplayArea> displays) {
    if (saved && usable(*saved)) {
        for (const DisplayArea& display : displays) {
            if (contains(display.visible_area, *saved)) {
                return OpeningGeometry{saved->mode, Area{saved->x, saved->y, saved->width, saved->height}, display.id};
            }
        }
    }
    return centred_default(displays);
}

}  // namespace tesk::presentation::window_placement
