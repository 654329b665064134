#pragma once
// Parsing of `ls-files --unmerged -z`: the paths with conflicts.

#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// Each NUL-terminated record is "<mode> <object> <stage>\t<path>". Git lists the stages of one path
// together, so each path is given once, in index order. A record without a TAB is an error.
Result<std::vector<std::string>> parse_unmerged_paths(std::string_view bytes);

}  // namespace tesk::infrastructure::git_cli
