#pragma once
// Draws a side-by-side model as plain text so tests can compare whole pictures:
//   "  == text"                      a full-width row
//   "> 3:-old | 3:+new"              a pair (">" marks a change start), "." an absent cell,
//                                    " $" after a cell whose line has no newline at the end
// and a last line "removed R, added A, widest W".

#include <span>
#include <string>

#include "domain/diff/diff_line.hpp"
#include "domain/split_diff/split_diff.hpp"

namespace tesk::testing {

std::string draw_split_diff(const domain::SplitDiff& diff, std::span<const domain::DiffLine> lines);

}  // namespace tesk::testing
