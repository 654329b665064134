#pragma once
// The marker files Git leaves in its directory while an operation is in progress, and what each
// one means.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

struct OperationMarker {
    std::string_view name;  // the path inside the Git directory
    std::string_view kind;  // empty for the sequencer, whose kind comes from its todo file
};

// In the order they are tested: the first one that exists decides.
inline constexpr std::array<OperationMarker, 7> kOperationMarkers = {{
    {"rebase-merge", "rebase"},
    {"rebase-apply", "rebase"},
    {"REBASE_HEAD", "rebase"},
    {"MERGE_HEAD", "merge"},
    {"REVERT_HEAD", "revert"},
    {"CHERRY_PICK_HEAD", "cherry-pick"},
    {"sequencer", ""},
}};

// `rev-parse --path-format=absolute` followed by `--git-path <marker>` for every marker.
std::vector<std::string> operation_marker_arguments();

// One path per marker from the `rev-parse` output (LF-separated, a CR before the LF dropped);
// extra lines are ignored, too few is an error.
Result<std::vector<std::string>> parse_marker_paths(std::string_view text);

// The kind of a sequencer run from the contents of its todo file: its first word "pick" is a
// cherry-pick, "revert" a revert; anything else (or nothing, or text that is not UTF-8) "index".
std::string_view sequencer_kind(std::string_view todo);

}  // namespace tesk::infrastructure::git_cli
