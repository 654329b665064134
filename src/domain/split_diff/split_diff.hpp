#pragma once
// The side-by-side model of one patch: old text on the left, new text on the right, removed and
// added lines paired row by row. Rows refer to lines by their index in the patch's DiffLine list,
// so the model stays small next to the text it describes.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "domain/diff/diff_line.hpp"

namespace tesk::domain {

struct SplitCell {
    std::uint64_t line = 0;    // index into the patch's line list
    std::uint64_t number = 0;  // old number on the left, new number on the right
    bool no_newline = false;   // the next patch line is Git's "\ No newline at end of file"

    friend bool operator==(const SplitCell&, const SplitCell&) = default;
};

struct SplitRow {
    // Drawn across both columns: hunk headers, kept file headers, binary notices and content
    // lines outside a numbered hunk.
    struct FullWidth {
        std::uint64_t line = 0;
        friend bool operator==(const FullWidth&, const FullWidth&) = default;
    };
    // A context line (both cells, same line) or removed/added lines paired by position.
    struct Pair {
        std::optional<SplitCell> old;
        std::optional<SplitCell> new_;  // `new` is a keyword
        friend bool operator==(const Pair&, const Pair&) = default;
    };

    std::variant<FullWidth, Pair> value;

    [[nodiscard]] const FullWidth* full_width() const { return std::get_if<FullWidth>(&value); }
    [[nodiscard]] const Pair* pair() const { return std::get_if<Pair>(&value); }

    friend bool operator==(const SplitRow&, const SplitRow&) = default;
};

struct SplitDiff {
    std::vector<SplitRow> rows;
    std::vector<std::uint64_t> change_starts;  // row index of each run's first Pair row, ascending
    std::uint64_t removed = 0;
    std::uint64_t added = 0;
    std::uint64_t widest = 0;  // columns after the first character; a tab counts 4

    friend bool operator==(const SplitDiff&, const SplitDiff&) = default;
};

// Never fails; an empty list gives an empty model.
SplitDiff build_split_rows(std::span<const DiffLine> lines);

// Display width of a numbered content line: characters after the first, tab = 4, others 1.
std::uint64_t split_line_width(std::string_view text);

}  // namespace tesk::domain
