#pragma once
// Scroll handles, shared between a view and the scroll container or uniform list it attaches the
// handle to. The offset has y ≤ 0 when scrolled down (content moves up); the maximum offset is
// the content's overflow after the last layout, as a non-negative distance per axis.

#include <cstddef>
#include <memory>
#include <optional>

#include "ui/geometry.hpp"

namespace tesk::ui {

class ScrollHandle {
public:
    ScrollHandle() : m_state(std::make_shared<State>()) {}

    Point offset() const { return m_state->offset; }
    // Clamped into the range of the last layout (the next layout clamps again).
    void set_offset(Point offset);
    Size max_offset() const { return m_state->max_offset; }
    Size viewport_size() const { return m_state->viewport.size; }
    Bounds viewport_bounds() const { return m_state->viewport; }
    // Uniform lists: the row height measured from the first item, and the item count.
    float item_height() const { return m_state->item_height; }
    std::size_t item_count() const { return m_state->item_count; }
    // Scrolls so that the item is centred in the viewport, clamped to the content; applied at
    // the list's next layout when its row height is not known yet.
    void scroll_to_item_centered(std::size_t index);
    friend bool operator==(const ScrollHandle& a, const ScrollHandle& b) { return a.m_state == b.m_state; }

    // Used by the framework's layout of the scrolling element.
    struct State {
        Point offset;
        Size max_offset;
        Bounds viewport;
        Size content;
        float item_height = 0;
        std::size_t item_count = 0;
        std::optional<std::size_t> pending_item;
    };
    State& state() const { return *m_state; }

private:
    std::shared_ptr<State> m_state;
};

using UniformListScrollHandle = ScrollHandle;

// The offset clamped into [-max, 0] per axis.
Point clamp_scroll_offset(Point offset, Size max_offset);

// A run of `count` rows of `row_height`, the first at `rows_top`, seen through a window from
// `view_top` to `view_bottom` (all on one vertical axis): the rows [start, end) that reach into
// the window, widened by `overscan` rows on each side and kept within the run. An empty range
// (start == end) when none shows or the rows have no height.
struct RowRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};
RowRange rows_in_view(float rows_top, float row_height, std::size_t count, float view_top, float view_bottom,
                      std::size_t overscan);

}  // namespace tesk::ui
