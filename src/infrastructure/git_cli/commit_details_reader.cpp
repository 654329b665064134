#include "infrastructure/git_cli/commit_details_reader.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::CommitDetails> read_commit_details(const std::filesystem::path&, const std::string&) {
    return fail("Reading commit details is not available yet");
}

Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path&, const std::string&,
                                                      const domain::ChangedFile&) {
    return fail("Reading patches is not available yet");
}

}  // namespace tesk::infrastructure::git_cli
