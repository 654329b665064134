// Opening, closing and rebuilding the side-by-side view, and its change and file navigation.
#include <algorithm>

#include "presentation/app/tesk.hpp"
#include "presentation/changes/file_tree.hpp"
#include "presentation/split_diff/split_navigation.hpp"

namespace tesk::presentation::app {

// Nothing happens while a context menu or the search palette is open. An open view is simply
// dropped. Opening needs something to show: a comparison, a selected file, or commit details with
// at least one file. When only the commit is there, its first file is opened first, so that
// build_split_diff_state runs after a file has been chosen.
void Tesk::toggle_split_diff(ui::Window& window, ui::App& app) {
    if (context_menu || search_palette) return;
    const auto* details = std::get_if<domain::CommitDetails>(&commit_details);
    const bool has_files = details && !details->files.empty();
    if (!compare_title && !split_diff && !selected_file && !has_files) return;
    close_title_menu();
    window.focus(history_focus);
    if (split_diff) {
        split_diff.reset();
    } else {
        if (!compare_title && !selected_file && has_files) {
            // Taken as a copy, so the argument stays valid whatever open_file_diff does to
            // commit_details.
            const domain::ChangedFile first = details->files.front();
            open_file_diff(app, first);
        }
        build_split_diff_state();
    }
    notify();
}


// Replaces any earlier state as a whole, so the current change and column offset start again from
// their defaults. When diff_content holds something other than diff lines, the view still opens,
// with a default split.
void Tesk::build_split_diff_state() {
    SplitDiffState state;
    if (const auto* lines = std::get_if<std::vector<domain::DiffLine>>(&diff_content)) {
        state.split = domain::build_split_rows(*lines);
    }
    // A first change at row 12 or above leaves the scroll handle alone, while one at row 13 is
    // centred. The request goes to the handle before the state is moved into place.
    if (auto row = split_diff::first_change_to_centre(state.split)) {
        state.scroll_handle.scroll_to_item_centered(static_cast<std::size_t>(*row));
    }
    split_diff = std::move(state);
}

// The index is zero-based. There is no position without commit details, files or a selection, nor
// when the selected file is not in the commit's list.
std::optional<Tesk::FilePosition> Tesk::selected_file_position() const {
    const auto* details = std::get_if<domain::CommitDetails>(&commit_details);
    if (!details || details->files.empty() || !selected_file) return std::nullopt;
    const auto found = std::ranges::find_if(details->files, [&](const domain::ChangedFile& file) {
        return changes::same_changed_file(file, *selected_file);
    });
    if (found == details->files.end()) return std::nullopt;
    return FilePosition{static_cast<std::size_t>(found - details->files.begin()), details->files.size()};
}

void Tesk::step_file(ui::App& app, bool forward) {
    const std::optional<FilePosition> position = selected_file_position();
    if (!position) return;
    const std::optional<std::size_t> next = split_diff::step_file_index(position->index, position->count, forward);
    if (!next) return;
    // std::get cannot throw here, because a position exists only while commit_details holds
    // CommitDetails. The file is copied before open_file_diff runs.
    const domain::ChangedFile file = std::get<domain::CommitDetails>(commit_details).files[*next];
    open_file_diff(app, file);
    // Must follow open_file_diff, since the rows are built from diff_content.
    build_split_diff_state();
    notify();
}

void Tesk::step_change(bool forward) {
    // The empty check also keeps a count of 0 away from the modulo in the free function
    // step_change.
    if (!split_diff || split_diff->split.change_starts.empty()) return;
    const auto count = static_cast<std::uint64_t>(split_diff->split.change_starts.size());
    // Before "::" only namespaces and types are looked up, so split_diff names the namespace here
    // and the member everywhere else.
    split_diff->current_change = split_diff::step_change(split_diff->current_change, count, forward);
    split_diff->column_offset = 0;
    const std::uint64_t row = split_diff->split.change_starts[split_diff->current_change];
    split_diff->scroll_handle.scroll_to_item_centered(static_cast<std::size_t>(row));
    notify();
}

void Tesk::on_previous_change() { step_change(false); }
void Tesk::on_next_change() { step_change(true); }
void Tesk::on_previous_file(ui::App& app) { step_file(app, false); }
void Tesk::on_next_file(ui::App& app) { step_file(app, true); }

// True means the key belongs to the view, even if it changed nothing, such as a file step in a
// commit with one file. on_split_diff_key stops propagation on that result, and other keys travel
// on.
bool Tesk::split_diff_key(ui::Window& window, ui::App& app, const ui::KeyDownEvent& event) {
    const ui::Modifiers& mods = event.keystroke.modifiers;
    const auto action = split_diff::split_key_action(event.keystroke.key, mods.shift, mods.alt);
    if (!action) return false;
    switch (*action) {
        case split_diff::SplitKeyAction::NextChange:
            step_change(true);
            break;
        case split_diff::SplitKeyAction::PreviousChange:
            step_change(false);
            break;
        case split_diff::SplitKeyAction::PreviousFile:
            step_file(app, false);
            break;
        case split_diff::SplitKeyAction::NextFile:
            step_file(app, true);
            break;
        case split_diff::SplitKeyAction::ColumnsLeft:
            if (split_diff) {
                split_diff->column_offset = split_diff::columns_left(split_diff->column_offset);
                notify();
            }
            break;
        case split_diff::SplitKeyAction::ColumnsRight:
            if (split_diff) {
                split_diff->column_offset =
                    split_diff::columns_right(split_diff->column_offset, split_diff->split.widest);
                notify();
            }
            break;
        case split_diff::SplitKeyAction::Toggle:
            toggle_split_diff(window, app);
            break;
    }
    return true;
}

void Tesk::on_split_diff_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app) {
    if (split_diff_key(window, app, event)) window.stop_propagation();
}

}  // namespace tesk::presentation::app
