/*
 * Turns Alt presses inside the main window into moves and resizes. The gesture element's paint
 * step runs resize_gesture_overlay, which sets the cursor and registers three mouse listeners
 * sharing one optional Drag. A left press starts a window move and leaves the Drag alone; a right
 * press picks an edge and fills the Drag through begin_window_move. Later mouse moves compute a
 * rectangle from the start values in the Drag and post it to the app, and releasing the button
 * empties the Drag.
 */
#include "presentation/window_gestures/window_gestures.hpp"

#include <algorithm>
#include <memory>

#include "ui/app.hpp"

namespace tesk::presentation::window_gestures {

namespace {

using State = std::shared_ptr<std::optional<Drag>>;

// A corner passes two of these four tests, one per axis, so resized_rect moves two sides for a
// corner and one for a plain edge.
bool moves_left(ResizeEdge e) { return e == ResizeEdge::Left || e == ResizeEdge::TopLeft || e == ResizeEdge::BottomLeft; }
bool moves_right(ResizeEdge e) {
    return e == ResizeEdge::Right || e == ResizeEdge::TopRight || e == ResizeEdge::BottomRight;
}
bool moves_top(ResizeEdge e) { return e == ResizeEdge::Top || e == ResizeEdge::TopLeft || e == ResizeEdge::TopRight; }
bool moves_bottom(ResizeEdge e) {
    return e == ResizeEdge::Bottom || e == ResizeEdge::BottomLeft || e == ResizeEdge::BottomRight;
}

ui::CursorStyle cursor_for(ResizeEdge edge) {
    switch (edge) {
        case ResizeEdge::Top:
        case ResizeEdge::Bottom: return ui::CursorStyle::ResizeUpDown;
        case ResizeEdge::Left:
        case ResizeEdge::Right: return ui::CursorStyle::ResizeLeftRight;
        case ResizeEdge::TopLeft:
        case ResizeEdge::BottomRight: return ui::CursorStyle::ResizeUpLeftDownRight;
        case ResizeEdge::TopRight:
        case ResizeEdge::BottomLeft: return ui::CursorStyle::ResizeUpRightDownLeft;
    }
    return ui::CursorStyle::Arrow;
}

// Alt without Control: Control with Alt is a shortcut (and AltGr on some systems), not a gesture.
bool gesture_modifiers(const ui::Modifiers& m) { return m.alt && !m.control; }

// Applies one step of a resize on a later turn of the loop, outside the event handler.
void on_resize_gesture_move(ui::App& app, ui::WindowId id, ui::Bounds rect) {
    // Captures the id rather than the window, which may be closed by then; App::window returns
    // null in that case and the step is dropped.
    app.post([id, rect](ui::App& a) {
        if (ui::Window* window = a.window(id)) window->set_bounds(rect);
    });
}

}  // namespace

// Splits each axis into thirds. In a 900 x 600 area, (100, 100) gives TopLeft; (100, 300) gives
// Left, since dy 300 is not below 200; (400, 250) is in the middle ninth and gives Top, since 250
// <= 400. A point exactly on a centre line counts as right or bottom.
ResizeEdge pick_resize_edge(ui::Point position, ui::Size size) {
    const float x = position.x, y = position.y, w = size.width, h = size.height;
    const float dx = std::min(x, w - x);
    const float dy = std::min(y, h - y);
    const bool near_x = dx < w / 3;
    const bool near_y = dy < h / 3;
    const bool left = x < w / 2;
    const bool top = y < h / 2;
    if (near_x && near_y) {
        if (left) return top ? ResizeEdge::TopLeft : ResizeEdge::BottomLeft;
        return top ? ResizeEdge::TopRight : ResizeEdge::BottomRight;
    }
    if (near_x) return left ? ResizeEdge::Left : ResizeEdge::Right;
    if (near_y) return top ? ResizeEdge::Top : ResizeEdge::Bottom;
    // The middle ninth: the nearer direction wins, top or bottom on a tie.
    if (dy <= dx) return top ? ResizeEdge::Top : ResizeEdge::Bottom;
    return left ? ResizeEdge::Left : ResizeEdge::Right;
}

// The minimum is enforced by clamping the moving side against the fixed one. With left 100, right
// 1300 and a minimum width of 960, dragging Left by 400 gives min(500, 340) = 340, so the width
// stops at 960 and the right side does not shift.
ui::Bounds resized_rect(const Drag& drag, ui::Point delta, ui::Size minimum) {
    float left = drag.rect.left(), top = drag.rect.top(), right = drag.rect.right(), bottom = drag.rect.bottom();
    if (moves_left(drag.edge)) left = std::min(left + delta.x, right - minimum.width);
    if (moves_right(drag.edge)) right = std::max(right + delta.x, left + minimum.width);
    if (moves_top(drag.edge)) top = std::min(top + delta.y, bottom - minimum.height);
    if (moves_bottom(drag.edge)) bottom = std::max(bottom + delta.y, top + minimum.height);
    return ui::Bounds::from_xywh(left, top, right - left, bottom - top);
}

ui::Element resize_gesture_element() {
    return ui::canvas([](ui::Bounds, ui::Window&, ui::App&) {},
                      [](ui::Bounds, ui::Window& w, ui::App&) { resize_gesture_overlay(w); });
}

void begin_window_move(ui::Window& window, std::optional<Drag>& state, std::optional<ResizeEdge> edge) {
    const ui::WindowCapabilities can = window.capabilities();
    if (!edge) {
        if (can.move) window.start_window_move();
        return;
    }
    if (!can.resize) return;
    const auto pointer = window.global_pointer_position();
    if (!pointer) return;
    // Keeps the starting pointer and rectangle so that each step is computed from them, not from
    // the previous step; rounding or a skipped step cannot add up.
    state = Drag{*pointer, window.bounds(), *edge};
    // The resize cursor is set while painting, so it needs a new frame to appear.
    window.request_redraw();
}

void resize_gesture_overlay(ui::Window& window) {
    // The listeners below copy this shared pointer, so a drag recorded by the press is visible to
    // the move and release listeners.
    const State state = window.element_state<State>("alt-resize", std::make_shared<std::optional<Drag>>());
    if (state->has_value() && window.is_active()) window.set_cursor(cursor_for((*state)->edge));

    window.on_mouse_down([state](const ui::MouseDownEvent& e, ui::DispatchPhase phase, ui::Window& w, ui::App&) {
        // Acting in the capture phase, together with stop_propagation, takes the press before the
        // content under the pointer can handle it.
        if (phase != ui::DispatchPhase::Capture || !gesture_modifiers(e.modifiers) || w.is_fullscreen()) return;
        if (e.button == ui::MouseButton::Left) {
            w.stop_propagation();
            begin_window_move(w, *state, std::nullopt);
        } else if (e.button == ui::MouseButton::Right) {
            w.stop_propagation();
            // A maximized window is not resized, but the press has already been consumed and does
            // not reach the content.
            if (w.is_maximized()) return;
            begin_window_move(w, *state, pick_resize_edge(e.position, w.viewport_size()));
        }
    });
    window.on_mouse_move([state](const ui::MouseMoveEvent& e, ui::DispatchPhase phase, ui::Window& w, ui::App& a) {
        if (phase != ui::DispatchPhase::Capture || !state->has_value()) return;
        // Ends a drag whose release was never delivered here, or whose window lost activation. Alt
        // is not tested, so letting go of it midway does not stop the resize.
        if (!e.pressed.has(ui::MouseButton::Right) || !w.is_active()) {
            state->reset();
            w.request_redraw();
            return;
        }
        w.stop_propagation();
        // Global coordinates are needed because dragging the left or top side moves the window's
        // own origin under the pointer.
        const auto pointer = w.global_pointer_position();
        if (!pointer) return;
        const Drag& drag = **state;
        on_resize_gesture_move(a, w.id(), resized_rect(drag, *pointer - drag.cursor, kMinimumWindowSize));
    });
    window.on_mouse_up([state](const ui::MouseUpEvent& e, ui::DispatchPhase phase, ui::Window& w, ui::App&) {
        if (phase != ui::DispatchPhase::Capture || e.button != ui::MouseButton::Right || !state->has_value()) return;
        state->reset();
        w.stop_propagation();
        w.request_redraw();
    });
}

}  // namespace tesk::presentation::window_gestures
