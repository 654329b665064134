#pragma once
// The straightforward text layout that the cached, linear one is checked against.

#include <optional>
#include <string>
#include <string_view>

#include "ui/text_layout.hpp"

namespace tesk::ui::testing {

std::string reference_truncate(TextLayouter& layouter, std::string_view text, const Font& font, float max_width);
TextLayout reference_layout(TextLayouter& layouter, std::string_view text, const Font& font,
                            const TextWrapOptions& options);
// What first differs between two layouts (lines, breaks, source offsets, glyph positions), or none.
std::optional<std::string> first_layout_difference(const TextLayout& got, const TextLayout& want);

}  // namespace tesk::ui::testing
