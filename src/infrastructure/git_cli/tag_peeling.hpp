#pragma once
// The commits that tags of tags resolve to. Only git can follow such a chain, so each one is asked
// of git; all of them are asked in as few runs as the command line allows.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// For each full reference name, in order, the commit its chain of tags ends at, or no value when
// it ends at something else. The first failing name gives the error.
Result<std::vector<std::optional<std::string>>> peel_tags_to_commits(const std::filesystem::path& root,
                                                                     const std::vector<std::string>& names);

// The same, one `rev-parse --verify --quiet` run per name.
Result<std::vector<std::optional<std::string>>> peel_tags_one_by_one(const std::filesystem::path& root,
                                                                     const std::vector<std::string>& names);

}  // namespace tesk::infrastructure::git_cli
