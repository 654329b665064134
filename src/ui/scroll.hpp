#pragma once
// Scroll handles, shared between a view and the scroll container or list it attaches the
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
    // Lists: the row height measured from the first item (0 when the rows come in several kinds),
    // and the item count.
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

// The offset clamped into [-max, 0] per axis.
Point clamp_scroll_offset(Point offset, Size max_offset);

}  // namespace tesk::ui
