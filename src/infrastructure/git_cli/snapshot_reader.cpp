#include "infrastructure/git_cli/snapshot_reader.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path&) {
    return fail("Reading repositories is not available yet");
}

}  // namespace tesk::infrastructure::git_cli
