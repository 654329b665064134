#pragma once
// Where the thumb of a list's scrollbar sits and which scroll offset a press or drag asks for.
// Lengths in pixels along the strip; offsets follow the scroll handle (y ≤ 0 when scrolled down).

#include <optional>

namespace tesk::presentation::scrollbar {

struct ScrollbarGeometry {
    float thumb_start = 0;   // from the strip's top
    float thumb_length = 0;
    float travel = 0;        // strip height minus thumb length
    float max_scroll = 0;    // the list's maximum scroll distance
};

inline constexpr float kMinimumThumb = 24;

// Nothing when the strip has no height or the list has nothing to scroll.
std::optional<ScrollbarGeometry> scrollbar_geometry(float strip_height, float max_scroll, float offset_y);

// The grab offset for a press `g` pixels below the strip's top: where on the thumb it was grabbed,
// or the thumb's middle when the press is on the track (the thumb jumps under the pointer).
float grab_for_press(const ScrollbarGeometry& geometry, float g);

// The y offset that puts the thumb's grab point under a pointer `g` pixels below the strip's top.
float offset_for_pointer(const ScrollbarGeometry& geometry, float g, float grab);

}  // namespace tesk::presentation::scrollbar
