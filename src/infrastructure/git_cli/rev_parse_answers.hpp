#pragma once
// The root, the operation markers' paths and HEAD, asked of one `rev-parse` run: what its output
// must look like to be taken as it stands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk::infrastructure::git_cli {

struct RevParseAnswers {
    std::string root;
    std::vector<std::string> marker_paths;
    std::optional<std::string> head;  // none on an unborn branch
};

// The run's output and exit status (0, or 1 when HEAD does not resolve, which prints no line). None
// when the output is not the plain form: a CR anywhere, no final LF, another number of lines than
// the root, one per marker and (on exit 0) HEAD, an empty root, or a HEAD that is no full commit
// id. Then each is asked on its own, which gives each its own value or error.
std::optional<RevParseAnswers> parse_rev_parse_answers(std::string_view bytes, std::uint32_t status);

}  // namespace tesk::infrastructure::git_cli
