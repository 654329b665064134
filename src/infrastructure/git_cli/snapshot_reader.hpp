#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory);

// The distinct paths with unmerged index entries, in index order.
Result<std::vector<std::string>> read_conflicted_paths(const std::filesystem::path& directory);

// The Git operation in progress from the marker files, or no kind.
Result<std::optional<std::string>> read_operation_state(const std::filesystem::path& directory);

}  // namespace tesk::infrastructure::git_cli
