#pragma once
// The commit details panel: the selected commit's message, merge note, reference labels and
// fields, and below them the changed-files list. Built every frame; it keeps no state.

#include <memory>
#include <optional>
#include <string_view>

#include "domain/details/commit_details.hpp"
#include "domain/graph/lane.hpp"
#include "domain/history/commit.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/changes/changed_files_list.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::details {

struct DetailsPanelInput {
    const theme::ThemeColors& colors;
    const domain::Commit* commit = nullptr;      // the selected commit among the loaded ones
    const domain::Decorations* decorations = nullptr;  // its reference labels
    const app::CommitDetailsState& details;
    const std::optional<domain::ChangedFile>& selected_file;
    std::shared_ptr<const changes::ChangedFileTree> file_tree;  // the rows of the loaded files
};

ui::Element commit_details_panel(const DetailsPanelInput& input, const ui::WeakEntity<app::Tesk>& view);

ui::Element section_header(const theme::ThemeColors& colors, std::string_view title);
ui::Element details_field(const theme::ThemeColors& colors, std::string_view label, std::string value);
// Appends one text row per reference label.
ui::Div details_reference_rows(ui::Div container, const theme::ThemeColors& colors,
                               const domain::Decorations& decorations);

}  // namespace tesk::presentation::details
