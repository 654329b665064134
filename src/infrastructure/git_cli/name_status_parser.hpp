#pragma once
// `git diff --name-status -z` output: records of a status field and one path, or two for renames
// and copies, every field ended by a NUL byte.

#include <string_view>
#include <vector>

#include "domain/details/commit_details.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// The kind of a status field by its first byte; an empty field is Other.
domain::ChangeKind change_kind_from_status(std::string_view status);

// The changed files in Git's order (not yet sorted); paths decoded with replacement.
Result<std::vector<domain::ChangedFile>> parse_name_status(std::string_view bytes);

// Stable sort by path in ascending byte order.
void sort_changed_files(std::vector<domain::ChangedFile>& files);

}  // namespace tesk::infrastructure::git_cli
