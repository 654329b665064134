#pragma once
// One collapsible section of the sidebar: its header with arrow, title and count, and its rows.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository/snapshot.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::sidebar {

// Section 0 local branches, 1 remote branches, 2 tags; a header click folds or unfolds it. The
// header and the section's run of rows are siblings in the sidebar's scrolling column (not
// wrapped in a block of their own); the run takes the height of all its rows but builds only
// those in the column's viewport.
std::vector<ui::Element> reference_tree(std::size_t section, const domain::RepositorySnapshot& snapshot,
                           const std::array<bool, 3>& expanded_sections,
                           const std::optional<std::string>& applied_reference, const theme::ThemeColors& colors,
                           const ui::WeakEntity<app::Tesk>& view);

}  // namespace tesk::presentation::sidebar
