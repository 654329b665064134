#pragma once
// Gives every line of a unified patch its kind. The only state is whether the walk is inside a
// hunk, so one classifier walks one patch, line by line, in order.

#include <span>
#include <string_view>
#include <vector>

#include "domain/diff/diff_line.hpp"

namespace tesk::domain {

struct DiffLineClassifier {
    bool in_hunk = false;

    // Looks at the first 16 bytes of the line at most.
    DiffLineKind classify(std::string_view line);
};

// One DiffLine per input line, in order, text copied unchanged; starts outside any hunk.
std::vector<DiffLine> classify_diff_lines(std::span<const std::string_view> lines);

// Git's patch output as lines: split at LF (a CR before the LF goes too, a lone CR stays; a final
// LF makes no empty last line), decoded as UTF-8 with replacement, classified in order.
std::vector<DiffLine> parse_patch_lines(std::string_view patch_bytes);

}  // namespace tesk::domain
