#pragma once
// Deleting a local branch, refused for the current branch, any default branch and a branch whose
// commits HEAD does not contain.

#include <optional>
#include <string>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// A default branch is "main", "master", "trunk", the configured init.defaultBranch, or the branch a
// remote's HEAD points at.
bool is_default_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name,
                       const std::optional<std::string>& configured_default);

Result<std::string> delete_local_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name,
                                        const std::string& full_ref);

}  // namespace tesk::infrastructure::git_cli
