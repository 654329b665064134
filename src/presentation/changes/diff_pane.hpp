#pragma once
// The unified diff pane under the history: a header with the title and its buttons, and the
// patch as one monospace row per line, coloured by kind, scrolling both ways.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "domain/diff/diff_line.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/scroll.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::changes {

struct DiffRowLook {
    ui::Rgba text;
    std::optional<ui::Rgba> background;
};
DiffRowLook diff_row_look(const theme::ThemeColors& colors, domain::DiffLineKind kind);

struct DiffPaneInput {
    const theme::ThemeColors& colors;
    std::string_view title;
    const app::DiffContent* content = nullptr;  // absent while the patch loads
    const ui::ScrollHandle& list_state;
    std::optional<std::size_t> widest_line;  // the row the list measures its content width from
};

// The lines must stay unchanged until the frame is laid out (the list builds its rows then).
ui::Element diff_pane(const DiffPaneInput& input, const ui::WeakEntity<app::Tesk>& view);

// One row per index in [start, end) below the line count.
std::vector<ui::Element> diff_line_rows(const theme::ThemeColors& colors, std::span<const domain::DiffLine> lines,
                                        std::size_t start, std::size_t end);

}  // namespace tesk::presentation::changes
