/*
 * Cuts one run's output into lines, checks their count against the exit status, then hands them
 * out by position: root first, marker paths between, HEAD last.
 */
#include "infrastructure/git_cli/rev_parse_answers.hpp"

#include <iterator>

#include "domain/history/commit_hash.hpp"
#include "infrastructure/git_cli/operation_markers.hpp"

namespace tesk::infrastructure::git_cli {

std::optional<RevParseAnswers> parse_rev_parse_answers(std::string_view bytes, std::uint32_t status) {
    if (status != 0 && status != 1) return std::nullopt;
    if (bytes.find('\r') != std::string_view::npos || !bytes.ends_with('\n')) return std::nullopt;
    bytes.remove_suffix(1);
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = bytes.find('\n', start);
        // On the last line `end` is npos, and npos - start still covers the rest.
        lines.emplace_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // With three markers, exit 0 needs five lines and exit 1 four, so a path broken over two lines
    // is refused.
    const std::size_t expected = 1 + kOperationMarkers.size() + (status == 0 ? 1 : 0);
    if (lines.size() != expected || lines.front().empty()) return std::nullopt;
    RevParseAnswers answers;
    if (status == 0) {
        if (!domain::is_full_commit_hash(lines.back())) return std::nullopt;
        answers.head = std::move(lines.back());
        // Left in, HEAD's line would be taken for a marker path below.
        lines.pop_back();
    }
    answers.root = std::move(lines.front());
    answers.marker_paths.assign(std::make_move_iterator(lines.begin() + 1), std::make_move_iterator(lines.end()));
    return answers;
}

}  // namespace tesk::infrastructure::git_cli
