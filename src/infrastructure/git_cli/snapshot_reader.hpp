#pragma once

#include <filesystem>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory);

}  // namespace tesk::infrastructure::git_cli
