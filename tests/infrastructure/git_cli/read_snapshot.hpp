#pragma once
// The snapshot of a real test repository; a failed read throws, which gtest reports with the text.

#include <filesystem>
#include <stdexcept>

#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {

inline domain::RepositorySnapshot read_ok(const std::filesystem::path& dir) {
    auto snapshot = read_repository(dir);
    if (!snapshot) throw std::runtime_error("read_repository failed: " + snapshot.error());
    return std::move(*snapshot);
}

// A new repository with one empty commit at `dir`, a place where no GitRepo can be made (a folder
// name that is not UTF-8, say).
inline void init_repository_at(const std::filesystem::path& dir) {
    std::filesystem::create_directory(dir);
    testing::run_git_raw({"init", "-q", dir.string()}, dir.parent_path());
    testing::run_git_raw({"commit", "-q", "--allow-empty", "-m", "x"}, dir);
}

}  // namespace tesk::infrastructure::git_cli
