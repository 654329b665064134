#pragma once
// Drawing of the side-by-side view: the column headers, and the rows and cells of the
// "side-by-side" list.

#include <optional>
#include <span>
#include <string_view>

#include "domain/diff/diff_line.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"

namespace tesk::presentation::split_diff {

ui::Element split_column_header(ui::Rgba border, ui::Rgba label_color, ui::Rgba revision_color, std::string_view label,
                                std::string_view revision, std::optional<std::string_view> path);

// Nothing for an index at or beyond the row count.
std::optional<ui::Element> split_row(const theme::ThemeColors& colors, const app::SplitDiffState& state,
                                     std::span<const domain::DiffLine> lines, std::size_t index);

enum class Side : unsigned char { Old, New };

struct CellLook {
    bool changed = false;  // a removed/added row rather than a context line
    bool current = false;  // the row of the change the user is on
    std::uint64_t column_offset = 0;
};

// `other` is the display text of the paired cell on the other side, when there is one.
ui::Element split_cell(const theme::ThemeColors& colors, Side side, const std::optional<domain::SplitCell>& cell,
                       std::string_view display, std::optional<std::string_view> other, const CellLook& look);

}  // namespace tesk::presentation::split_diff
