/*
 * Merges optional text overrides into a resolved style, leaving unset fields alone, and turns the
 * style's line height into pixels.
 */
#include "ui/style.hpp"

namespace tesk::ui {

void TextStyle::refine(const TextStyleRefinement& r) {
    if (r.family) family = *r.family;
    if (r.size) size = *r.size;
    if (r.weight) weight = *r.weight;
    if (r.color) color = *r.color;
    if (r.underline) underline = *r.underline;
    if (r.line_height) line_height = *r.line_height;
    if (r.white_space) white_space = *r.white_space;
    if (r.truncate) truncate = *r.truncate;
    if (r.align) align = *r.align;
}

float TextStyle::resolved_line_height(float font_line_height) const {
    if (!line_height) return font_line_height;
    // Percent is handled first because resolve(std::nullopt) gives nothing for it: size 16 at 150
    // percent gives 24.
    if (line_height->unit == Length::Unit::Percent) return size * line_height->value / 100.0f;
    return line_height->resolve(std::nullopt).value_or(font_line_height);
}

}  // namespace tesk::ui
