#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "domain/details/commit_details.hpp"
#include "domain/diff/diff_line.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& repository,
                                                  const std::string& commit_id);
Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& repository,
                                                      const std::string& commit_id,
                                                      const domain::ChangedFile& file);

}  // namespace tesk::infrastructure::git_cli
