/*
 * Keeps each offset axis between minus its maximum and zero; a negative maximum counts as 0.
 */
#include "ui/scroll.hpp"

#include <algorithm>

namespace tesk::ui {

Point clamp_scroll_offset(Point offset, Size max_offset) {
    return {std::clamp(offset.x, -std::max(0.0f, max_offset.width), 0.0f),
            std::clamp(offset.y, -std::max(0.0f, max_offset.height), 0.0f)};
}

void ScrollHandle::set_offset(Point offset) {
    m_state->offset = clamp_scroll_offset(offset, m_state->max_offset);
    // An explicit offset cancels an item request that is still waiting.
    m_state->pending_item.reset();
}

void ScrollHandle::scroll_to_item_centered(std::size_t index) { m_state->pending_item = index; }

}  // namespace tesk::ui
