#pragma once
// Vector forms of the window caption glyphs (minimise U+E921, maximise U+E922, restore U+E923,
// close U+E8BB) for machines without a font that has them. Drawn as strokes on an em square
// centred on the glyph's centre.

#include <span>
#include <vector>

namespace tesk::platform::text {

struct IconPoint {
    float x = 0;  // in em, from the icon's centre, right positive
    float y = 0;  // in em, from the icon's centre, down positive
};

struct IconStroke {
    std::vector<IconPoint> points;
    bool closed = false;
};

// The strokes of a caption glyph; empty for any other code point.
std::span<const IconStroke> caption_icon_strokes(char32_t code_point);

// The stroke width for an icon of `em_px` device pixels: one device pixel at the usual sizes.
float caption_icon_stroke_width(float em_px);

}  // namespace tesk::platform::text
