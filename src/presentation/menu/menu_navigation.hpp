#pragma once
// Moving the highlight of an open menu over its enabled rows.

#include <cstdint>
#include <optional>
#include <vector>

#include "presentation/menu/menu_model.hpp"

namespace tesk::presentation::menu {

// The first enabled row, or 0 when no row is enabled.
std::uint64_t first_enabled_row(const std::vector<MenuItem>& rows);

// The next (or previous) enabled row after `from`, wrapping around; nothing when no row is enabled.
// With one enabled row the search comes back to it.
std::optional<std::uint64_t> step_enabled_row(const std::vector<MenuItem>& rows, std::uint64_t from, bool forward);

}  // namespace tesk::presentation::menu
