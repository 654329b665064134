#pragma once
// The snapshot of a real test repository; a failed read throws, which gtest reports with the text.

#include <filesystem>
#include <stdexcept>

#include "infrastructure/git_cli/snapshot_reader.hpp"

namespace tesk::infrastructure::git_cli {

inline domain::RepositorySnapshot read_ok(const std::filesystem::path& dir) {
    auto snapshot = read_repository(dir);
    if (!snapshot) throw std::runtime_error("read_repository failed: " + snapshot.error());
    return std::move(*snapshot);
}

}  // namespace tesk::infrastructure::git_cli
