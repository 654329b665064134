#pragma once
// Merging a local branch into the current one, under the title git gives a merge of the branch's
// short name.

#include <filesystem>
#include <string>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// The message `git merge <short_name>` would make for merging `commit`: git's own merge message
// formatter is given the same line git merge hands it, so every rule of the title (the " into"
// part and the configured log and description) stays git's.
Result<std::string> branch_merge_message(const std::filesystem::path& root, const std::string& short_name,
                                         const std::string& commit);

// Merges the branch by its full reference name, which the caller verified in the snapshot, with
// the message of branch_merge_message. May stop on a conflict, as run_conflict_aware tells.
Result<std::string> merge_local_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name,
                                       const std::string& full_ref);

}  // namespace tesk::infrastructure::git_cli
