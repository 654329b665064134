/*
 * Supplies the caption glyphs as polylines chosen by code point, in em units that still have to be
 * scaled to a size. Each shape is a function-local static, built on first use and kept until the
 * program ends, so the returned span stays valid. A code point without a shape gives an empty
 * span.
 */
#include "platform/text/caption_icons.hpp"

#include <algorithm>
#include <cmath>

namespace tesk::platform::text {
namespace {

const std::vector<IconStroke>& minimise() {
    static const std::vector<IconStroke> strokes{{{{-0.5f, 0.0f}, {0.5f, 0.0f}}, false}};
    return strokes;
}

const std::vector<IconStroke>& maximise() {
    static const std::vector<IconStroke> strokes{
        {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, true}};
    return strokes;
}

// Two windows: the front one lower left, the one behind showing its top and right edges.
const std::vector<IconStroke>& restore() {
    // The rear outline starts on the front one's top edge (y = -0.3) and ends on its right edge (x
    // = 0.3); left open, it draws no line across the front window.
    static const std::vector<IconStroke> strokes{
        {{{-0.5f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.5f}, {-0.5f, 0.5f}}, true},
        {{{-0.3f, -0.3f}, {-0.3f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.3f}, {0.3f, 0.3f}}, false}};
    return strokes;
}

const std::vector<IconStroke>& close() {
    static const std::vector<IconStroke> strokes{{{{-0.5f, -0.5f}, {0.5f, 0.5f}}, false},
                                                 {{{-0.5f, 0.5f}, {0.5f, -0.5f}}, false}};
    return strokes;
}

}  // namespace

std::span<const IconStroke> caption_icon_strokes(char32_t code_point) {
    switch (code_point) {
        case 0xE921: return minimise();
        case 0xE922: return maximise();
        case 0xE923: return restore();
        case 0xE8BB: return close();
        default: return {};
    }
}

// Rounded to whole pixels: 10 gives 1, 24 gives round(2.4) = 2.
float caption_icon_stroke_width(float em_px) { return std::max(1.0f, std::round(em_px / 10.0f)); }

}  // namespace tesk::platform::text
