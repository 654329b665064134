#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory);

// The same, calling `references_read` on the calling thread with the snapshot as far as it is read
// once its root, branch, HEAD, operation and references are, while the remotes and the upstream are
// still being read. It is not called when the read fails before.
Result<domain::RepositorySnapshot> read_repository(
    const std::filesystem::path& directory,
    const std::function<void(const domain::RepositorySnapshot&)>& references_read);

// The distinct paths with unmerged index entries, in index order.
Result<std::vector<std::string>> read_conflicted_paths(const std::filesystem::path& directory);

// The Git operation in progress from the marker files, or no kind.
Result<std::optional<std::string>> read_operation_state(const std::filesystem::path& directory);

}  // namespace tesk::infrastructure::git_cli
