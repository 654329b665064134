/*
 * Turns a navigation key into a new scroll offset and applies it to the list's handle, leaving the
 * horizontal offset alone. Offsets run from 0 at the top down to minus the maximum distance.
 */
#include "presentation/history/key_scroll.hpp"

#include <algorithm>
#include <cmath>

namespace tesk::presentation::history {

// A 400 px viewport holds 15 whole rows, so a page is 14 rows or 364 px.
std::optional<float> history_key_scroll_target(std::string_view key, float y, float max_distance,
                                               float viewport_height) {
    // One row less than a screenful, so the row at the edge stays in view; never less than a row.
    const float page = std::max(std::floor(viewport_height / kHistoryRowHeight) - 1.0f, 1.0f) * kHistoryRowHeight;
    const float bottom = max_distance > 0 ? -max_distance : 0.0f;
    float target = 0;
    if (key == "home") {
        target = 0;
    } else if (key == "end") {
        target = bottom;
    } else if (key == "pageup") {
        target = y + page;
    } else if (key == "pagedown") {
        target = y - page;
    } else {
        return std::nullopt;
    }
    // Keeps a page step near either end from overshooting; content that fits the viewport has both
    // limits at 0.
    return std::clamp(target, bottom, 0.0f);
}

bool scroll_history_by_key(ui::ScrollHandle handle, std::string_view key) {
    const ui::Point offset = handle.offset();
    const auto target =
        history_key_scroll_target(key, offset.y, handle.max_offset().height, handle.viewport_size().height);
    if (!target) return false;
    handle.set_offset(ui::Point{offset.x, *target});
    return true;
}

}  // namespace tesk::presentation::history
