/*
 * Builds one rev-parse query that asks for each marker's location and reads the answer back by
 * position, so path i belongs to kOperationMarkers[i].
 */
#include "infrastructure/git_cli/operation_markers.hpp"

#include "domain/text/lines.hpp"
#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"

namespace tesk::infrastructure::git_cli {

std::vector<std::string> operation_marker_arguments() {
    std::vector<std::string> args{"rev-parse", "--path-format=absolute"};
    for (const auto& marker : kOperationMarkers) {
        args.emplace_back("--git-path");
        args.emplace_back(marker.name);
    }
    return args;
}

Result<std::vector<std::string>> parse_marker_paths(std::string_view text) {
    const auto lines = domain::text::split_lines(text);
    if (lines.size() < kOperationMarkers.size()) return fail("Missing Git state path");
    std::vector<std::string> paths;
    paths.reserve(kOperationMarkers.size());
    // The size check above keeps lines[i] in range.
    for (std::size_t i = 0; i < kOperationMarkers.size(); ++i) paths.emplace_back(lines[i]);
    return paths;
}

std::string_view sequencer_kind(std::string_view todo) {
    // The whole text is tested, so one bad byte after a leading "pick" still gives "index".
    if (!domain::text::is_valid_utf8(todo)) return "index";
    const std::string_view word = domain::text::first_word(todo);
    // The word must match in full: "pick 1a2b" gives "cherry-pick", "p 1a2b" gives "index".
    if (word == "revert") return "revert";
    if (word == "pick") return "cherry-pick";
    return "index";
}

}  // namespace tesk::infrastructure::git_cli
