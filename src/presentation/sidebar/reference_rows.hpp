#pragma once
// The rows inside the sidebar's sections and under "Remotes": one per reference, one per remote.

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

// One row per name of the section, for the names [start, end) (cut to the list); a click filters
// the history by the row's full reference, a right press on a local branch opens its branch menu.
// Every row has the same height.
std::vector<ui::Element> sidebar_reference_rows(std::size_t section, const std::vector<std::string>& names,
                                                std::size_t start, std::size_t end,
                                                const std::optional<std::string>& applied_reference,
                                                const domain::RepositorySnapshot& snapshot,
                                                const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view);

// One row per remote, with the upstream's ahead and behind counts under the upstream's remote; a
// left press opens the remote's menu.
std::vector<ui::Element> sidebar_remote_rows(const std::vector<std::string>& remote_names,
                                             const domain::RepositorySnapshot& snapshot,
                                             const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view);

}  // namespace tesk::presentation::sidebar
