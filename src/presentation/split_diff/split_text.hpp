#pragma once
// What a side-by-side cell shows of its line: the text without its diff column, tabs as four
// blanks, the first `column_offset` characters hidden, and the part that differs from the paired
// line on the other side.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/diff/diff_line.hpp"

namespace tesk::presentation::split_diff {

// The display text of line `index`: a leading blank, "+" or "-" dropped, every tab replaced by
// exactly four blanks (not aligned to tab stops). Empty for an index beyond the lines.
std::string split_line_text(std::span<const domain::DiffLine> lines, std::uint64_t index);

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct ShownCellText {
    std::string_view text;              // the display text after the hidden characters
    std::optional<ByteRange> highlight;  // into `text`; absent when nothing shown differs
};

// `display` with its first `column_offset` characters (not bytes) removed, and, when `other` is
// given, the differing part of `display` against it moved into the shown text.
ShownCellText shown_cell_text(std::string_view display, std::optional<std::string_view> other,
                              std::uint64_t column_offset);

}  // namespace tesk::presentation::split_diff
