#pragma once
// The thin scrollbar drawn over the right edge of a scrolling list or scroll container. It reads
// and moves the list through its scroll handle; the thumb can be dragged and the track pressed.
//
//   div().relative().flex_1().min_h(px(0))
//       .child(list("history", ...).track_scroll(handle).size_full())
//       .child(scrollbar::scrollbar("history-thumb-grab", handle, colors))
//
// Add it as the last child of the box that holds the list, so that it is drawn over the list.

#include <any>
#include <memory>
#include <optional>

#include "presentation/scrollbar/scrollbar_geometry.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/scroll.hpp"
#include "ui/window.hpp"

namespace tesk::presentation::scrollbar {

inline constexpr float kStripWidth = 11;
inline constexpr float kThumbInset = 3;
inline constexpr float kThumbWidth = 5;
inline constexpr float kThumbRadius = 2.5f;

// The grab offset of a running drag, kept by the window under the scrollbar's id.
using DragState = std::shared_ptr<std::optional<float>>;

// What prepaint hands to paint: nothing when there is nothing to scroll.
struct ScrollbarPrepaint {
    std::optional<ScrollbarGeometry> geometry;
    ui::Bounds strip;
    ui::HitboxId hitbox = 0;
    ui::ScrollHandle handle;
};

// Positioned at the top-right corner of its parent, 11 px wide and as high as the parent.
ui::Element scrollbar(ui::ElementId id, ui::ScrollHandle handle, const theme::ThemeColors& colors);

ScrollbarPrepaint scrollbar_prepaint(ui::Bounds strip, const ui::ScrollHandle& handle, ui::Window& window);
void scrollbar_paint(const ScrollbarPrepaint& layout, ui::Rgba thumb_color, ui::Window& window);

}  // namespace tesk::presentation::scrollbar
