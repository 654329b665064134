#pragma once
// The changed files of the selected commit as a directory tree with a change badge per file;
// clicking a file opens its patch.

#include <optional>

#include "domain/details/commit_details.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::changes {

struct ChangedFilesInput {
    const theme::ThemeColors& colors;
    const app::CommitDetailsState& details;
    const std::optional<domain::ChangedFile>& selected_file;
};

ui::Element changed_files_list(const ChangedFilesInput& input, const ui::WeakEntity<app::Tesk>& view);

}  // namespace tesk::presentation::changes
