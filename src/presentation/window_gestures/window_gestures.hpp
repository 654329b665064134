#pragma once
// Alt with the left button moves the main window from anywhere inside it; Alt with the right
// button resizes it from the edge or corner nearest to where the drag started.

#include <cstdint>
#include <optional>

#include "ui/backend.hpp"
#include "ui/element.hpp"
#include "ui/geometry.hpp"
#include "ui/window.hpp"

namespace tesk::presentation::window_gestures {

using ui::ResizeEdge;

// A running resize: the pointer and the window's outer rectangle when it started (global
// logical pixels) and the edge being dragged.
struct Drag {
    ui::Point cursor;
    ui::Bounds rect;
    ResizeEdge edge = ResizeEdge::Bottom;
};

// The edge or corner nearest to a content point of a content area of size `size`.
ResizeEdge pick_resize_edge(ui::Point position, ui::Size size);

// The window rectangle after the pointer moved by `delta` while resizing `drag.edge`; the opposite
// sides stay put and the window keeps `minimum`.
ui::Bounds resized_rect(const Drag& drag, ui::Point delta, ui::Size minimum);

// The gesture element: the first child of the main window's root; it draws nothing.
ui::Element resize_gesture_element();

// The paint step of the gesture element: the cursor of a running resize and the window-wide
// mouse listeners.
void resize_gesture_overlay(ui::Window& window);

// Starts a move (no edge) or records a resize from the current press.
void begin_window_move(ui::Window& window, std::optional<Drag>& state, std::optional<ResizeEdge> edge);

// The smallest the main window gets while resized, in logical pixels.
inline constexpr ui::Size kMinimumWindowSize{960, 480};

}  // namespace tesk::presentation::window_gestures
