/*
 * Limits scroll offsets, finds the rows a window shows, and records scroll requests in state that
 * copies of a handle share.
 */
#include "ui/scroll.hpp"

#include <algorithm>
#include <cmath>

namespace tesk::ui {

Point clamp_scroll_offset(Point offset, Size max_offset) {
    // Flooring the maximum at 0 keeps the clamp's lower bound from exceeding its upper one.
    return {std::clamp(offset.x, -std::max(0.0f, max_offset.width), 0.0f),
            std::clamp(offset.y, -std::max(0.0f, max_offset.height), 0.0f)};
}

RowRange rows_in_view(float rows_top, float row_height, std::size_t count, float view_top, float view_bottom,
                      std::size_t overscan) {
    // The negated comparisons also reject NaN.
    if (count == 0 || !(row_height > 0) || !(view_bottom > view_top)) return {};
    const double rows = static_cast<double>(count);
    // Row i covers [rows_top + i * h, rows_top + (i + 1) * h); it shows when it reaches past the
    // window's top and starts before its bottom.
    const double first = std::floor((static_cast<double>(view_top) - rows_top) / row_height);
    const double past = std::ceil((static_cast<double>(view_bottom) - rows_top) / row_height);
    // Clamping precedes the cast because converting a negative double to an unsigned type is
    // undefined.
    const double lo = std::clamp(first - static_cast<double>(overscan), 0.0, rows);
    const double hi = std::clamp(past + static_cast<double>(overscan), 0.0, rows);
    // Tests the unwidened range, so overscan alone cannot produce rows for a run out of view.
    if (!(hi > lo) || first >= rows || past <= 0) return {};
    return {static_cast<std::size_t>(lo), static_cast<std::size_t>(hi)};
}

void ScrollHandle::set_offset(Point offset) {
    m_state->offset = clamp_scroll_offset(offset, m_state->max_offset);
    // An explicit offset cancels a centring request still waiting.
    m_state->pending_item.reset();
}

void ScrollHandle::scroll_to_item_centered(std::size_t index) { m_state->pending_item = index; }

}  // namespace tesk::ui
