#pragma once
// Running a command that can stop on a conflict (merge, rebase, cherry-pick, revert) and telling
// the user how to go on when it does.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// args[0] is the git subcommand. Exit 0 gives git's output; a failure that left conflicted paths
// gives the continue-or-abort explanation with git's error text; any other failure "git {} failed: {}".
Result<std::string> run_conflict_aware(const std::filesystem::path& root, const std::vector<std::string>& args);

// The failure's text from git's error text and the conflicted paths read after it; a read that
// failed is no conflict.
std::string conflict_failure(std::string_view subcommand, std::string_view details,
                             const Result<std::vector<std::string>>& conflicted);

}  // namespace tesk::infrastructure::git_cli
