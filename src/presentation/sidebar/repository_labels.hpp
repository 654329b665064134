#pragma once
// The two texts that name the open repository: its display name and its branch label.

#include <string>

#include "domain/repository/snapshot.hpp"

namespace tesk::presentation::sidebar {

// The last component of the root (the whole root when it has none), as valid text.
std::string repository_name(const domain::RepositorySnapshot& snapshot);

// "No HEAD", "Detached HEAD (<12 digits>)", "<branch> (unborn)" or the branch name.
std::string branch_label(const domain::RepositorySnapshot& snapshot);

}  // namespace tesk::presentation::sidebar
