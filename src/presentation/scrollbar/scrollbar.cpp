/*
 * Draws a thumb over a strip and turns mouse input on it into vertical scroll offsets. Prepaint
 * measures the strip, computes the geometry from the scroll handle and reserves a hitbox; paint
 * then draws the thumb and registers the mouse handlers with that same geometry. A press stores
 * its grab offset in the shared drag state, moves read it, and a release clears it.
 */
#include "presentation/scrollbar/scrollbar.hpp"

namespace tesk::presentation::scrollbar {

namespace {

// The scrollbar changes only the vertical offset.
void scroll_to(ui::ScrollHandle handle, float y) {
    handle.set_offset(ui::Point{handle.offset().x, y});
}

// The optional is empty while no drag runs. The handlers copy the shared pointer, so those
// registered by a later paint see a drag that an earlier one started.
DragState drag_state(ui::Window& window) {
    return window.element_state<DragState>("drag", std::make_shared<std::optional<float>>());
}

}  // namespace

ui::Element scrollbar(ui::ElementId id, ui::ScrollHandle handle, const theme::ThemeColors& colors) {
    const ui::Rgba thumb = colors.muted_text;
    return ui::canvas([handle](ui::Bounds b, ui::Window& w, ui::App&) { return scrollbar_prepaint(b, handle, w); },
                      [thumb](ui::Bounds, ScrollbarPrepaint& layout, ui::Window& w, ui::App&) {
                          scrollbar_paint(layout, thumb, w);
                      })
        .id(std::move(id))
        .absolute()
        .top(ui::px(0))
        .right(ui::px(0))
        .w(ui::px(kStripWidth))
        .h(ui::full());
}

ScrollbarPrepaint scrollbar_prepaint(ui::Bounds strip, const ui::ScrollHandle& handle, ui::Window& window) {
    ScrollbarPrepaint layout;
    layout.strip = strip;
    layout.handle = handle;
    layout.geometry = scrollbar_geometry(strip.size.height, handle.max_offset().height, handle.offset().y);
    // The hitbox exists only together with a geometry; otherwise it stays 0 and paint returns
    // before using it.
    if (layout.geometry) layout.hitbox = window.insert_hitbox(strip, false);
    return layout;
}

void scrollbar_paint(const ScrollbarPrepaint& layout, ui::Rgba thumb_color, ui::Window& window) {
    const DragState drag = drag_state(window);
    if (!layout.geometry) return;
    const ScrollbarGeometry geometry = *layout.geometry;
    const ui::Bounds strip = layout.strip;
    window.paint_quad(ui::Quad{
        ui::Bounds::from_xywh(strip.left() + kThumbInset, strip.top() + geometry.thumb_start, kThumbWidth,
                              geometry.thumb_length),
        thumb_color, {}, {}, ui::Corners::all(kThumbRadius)});

    const ui::HitboxId hitbox = layout.hitbox;
    const ui::ScrollHandle handle = layout.handle;
    window.on_mouse_down([=](const ui::MouseDownEvent& e, ui::DispatchPhase phase, ui::Window& w, ui::App&) {
        // Left press with Alt held is left to other handlers, and so is a press outside the strip.
        if (phase != ui::DispatchPhase::Bubble || e.button != ui::MouseButton::Left || e.modifiers.alt) return;
        if (!w.is_hovered(hitbox)) return;
        const float g = e.position.y - strip.top();
        const float grab = grab_for_press(geometry, g);
        *drag = grab;
        // A press on the thumb leaves it in place, as the grab offset cancels out; a press on the
        // track centres the thumb under the pointer, as far as the ends allow.
        scroll_to(handle, offset_for_pointer(geometry, g, grab));
        w.request_redraw();
        w.stop_propagation();
    });
    window.on_mouse_move([=](const ui::MouseMoveEvent& e, ui::DispatchPhase phase, ui::Window& w, ui::App&) {
        // There is no hover test here, so a drag goes on when the pointer leaves the narrow strip.
        if (phase != ui::DispatchPhase::Bubble || !drag->has_value()) return;
        // The release may have happened where no mouse-up arrived; a move without the left button
        // ends the drag instead of scrolling on.
        if (!e.pressed.has(ui::MouseButton::Left) || e.modifiers.alt) {
            drag->reset();
            return;
        }
        scroll_to(handle, offset_for_pointer(geometry, e.position.y - strip.top(), **drag));
        w.request_redraw();
        w.stop_propagation();
    });
    window.on_mouse_up([=](const ui::MouseUpEvent& e, ui::DispatchPhase phase, ui::Window& w, ui::App&) {
        // A release that ends no drag is passed on untouched.
        if (phase != ui::DispatchPhase::Bubble || e.button != ui::MouseButton::Left || !drag->has_value()) return;
        drag->reset();
        w.stop_propagation();
    });
}

}  // namespace tesk::presentation::scrollbar
