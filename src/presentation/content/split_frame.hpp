#pragma once
// The side-by-side frame that replaces the main row while the view is open: its header with the
// counts and navigation buttons, the two column headers, the "side-by-side" list and a key help line.

#include <string>
#include <utility>

#include "domain/history/commit.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::content {

// The title of the header: the comparison title, else the selected file's path, else "Diff".
std::string split_title(const app::Tesk& view);

// The revision texts of the "Before" and "After" column headers.
std::pair<std::string, std::string> split_revisions(const std::string& title, bool file_selected,
                                                    const domain::Commit* selected_commit);

// Only while the view's `split_diff` is present.
ui::Element split_frame(const app::Tesk& view, const theme::ThemeColors& colors,
                        const ui::WeakEntity<app::Tesk>& handle);

}  // namespace tesk::presentation::content
