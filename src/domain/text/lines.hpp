#pragma once
// Splitting git's line-oriented output.

#include <string_view>
#include <vector>

namespace tesk::domain::text {

// Lines split at LF with a CR before the LF dropped; the text after the last LF counts only
// when it is not empty (so "a\nb\n" and "a\nb" both give two lines).
std::vector<std::string_view> split_lines(std::string_view text);

// Pieces between NUL bytes, empty pieces skipped.
std::vector<std::string_view> split_nul_records(std::string_view bytes);

}  // namespace tesk::domain::text
