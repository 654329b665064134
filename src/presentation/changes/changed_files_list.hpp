#pragma once
// The changed files of the selected commit as a directory tree with a change badge per file;
// clicking a file opens its patch. The tree rows are built once per loaded details; a frame
// builds only the rows in view, so a commit touching 100,000 files draws as fast as a small one.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "domain/details/commit_details.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/changes/file_tree.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/row_kinds.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::changes {

// The tree rows of a commit's changed files with their row kinds (rows of one kind are equally
// high: file rows, one-line directory rows, directory rows of each larger number of lines).
struct ChangedFileTree {
    std::vector<FileTreeRow> rows;
    ui::RowKinds kinds;
};

std::uint8_t changed_file_row_kind(const FileTreeRow& row);
ChangedFileTree changed_file_tree(std::span<const domain::ChangedFile> files);

struct ChangedFilesInput {
    const theme::ThemeColors& colors;
    const app::CommitDetailsState& details;
    const std::optional<domain::ChangedFile>& selected_file;
    // The rows of the loaded details' files (ignored while none are loaded).
    std::shared_ptr<const ChangedFileTree> tree;
};

ui::Element changed_files_list(const ChangedFilesInput& input, const ui::WeakEntity<app::Tesk>& view);

}  // namespace tesk::presentation::changes
