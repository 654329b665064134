/*
 * Converts both ways between a list's scroll offset and its thumb's place on the strip.
 */
#include "presentation/scrollbar/scrollbar_geometry.hpp"

#include <algorithm>

namespace tesk::presentation::scrollbar {

std::optional<ScrollbarGeometry> scrollbar_geometry(float strip_height, float max_scroll, float offset_y) {
    const float a = strip_height;
    const float b = max_scroll;
    // The negated comparisons also reject NaN.
    if (!(a > 0) || !(b > 0)) return std::nullopt;
    // Half the strip caps the minimum, so a short strip keeps room for travel.
    const float minimum = std::min(kMinimumThumb, a / 2);
    // Strip 200 and scroll distance 600 give a thumb of 50 and travel of 150; offset -300 puts its
    // start at 75.
    const float proportional = a / (a + b) * a;
    const float t = minimum < proportional ? proportional : minimum;
    ScrollbarGeometry g;
    g.thumb_length = t;
    g.travel = a - t;
    g.max_scroll = b;
    g.thumb_start = std::clamp(-offset_y / b, 0.0f, 1.0f) * g.travel;
    return g;
}

float grab_for_press(const ScrollbarGeometry& geometry, float g) {
    const bool on_track = g < geometry.thumb_start || g > geometry.thumb_start + geometry.thumb_length;
    return on_track ? geometry.thumb_length / 2 : g - geometry.thumb_start;
}

float offset_for_pointer(const ScrollbarGeometry& geometry, float g, float grab) {
    // With those numbers, pointer 100 and grab 25 give 0.5, hence -300.
    const float fraction = geometry.travel > 0 ? std::clamp((g - grab) / geometry.travel, 0.0f, 1.0f) : 0.0f;
    return -fraction * geometry.max_scroll;
}

}  // namespace tesk::presentation::scrollbar
