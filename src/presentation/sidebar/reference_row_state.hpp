#pragma once
// How a sidebar row is marked: the reference the history is filtered by, and the current branch.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "domain/repository/snapshot.hpp"

namespace tesk::presentation::sidebar {

// The full reference name of a row: the section's prefix and the short name.
std::string full_reference_name(std::size_t section, std::string_view name);

// The row's reference is the applied filter's reference, byte for byte.
bool reference_row_selected(std::string_view full_name, const std::optional<std::string>& applied_reference);

// Only a local branch can be current: a tag or remote branch of the same name is not.
bool reference_row_current(std::size_t section, std::string_view name, const domain::RepositorySnapshot& snapshot);

// A section header is marked while the applied reference lies inside its section.
bool section_holds_reference(std::size_t section, const std::optional<std::string>& applied_reference);

// "▸  Local branches (3)" or "▾  Tags (0)".
std::string section_header_text(std::size_t section, std::size_t count, bool expanded);

}  // namespace tesk::presentation::sidebar
