/*
 * Sorts the lines of a patch into kinds and lays them out as numbered side-by-side rows.
 * plain_split_rows takes lines in the form plain_classify returns; at each hunk line it gets both
 * start numbers from plain_hunk_start, and it measures numbered lines with plain_width. Rows and
 * cells hold indexes into the line list, not text, so they mean something only next to that same
 * list. plain_affixes stands apart: it compares two texts and finds the part of the first that
 * differs. No state outlives a call.
 */
#pragma once
// Plain versions of the patch rules: line kinds, hunk start numbers and the side-by-side rows,
// written step by step from their definitions.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/diff/diff_line.hpp"
#include "domain/split_diff/split_diff.hpp"
#include "support/plain_text.hpp"

namespace tesk::fuzz {

using domain::DiffLine;
using domain::DiffLineKind;

inline std::vector<DiffLine> plain_classify(const std::vector<std::string>& lines) {
    std::vector<DiffLine> out;
    bool in_hunk = false;
    for (const auto& line : lines) {
        DiffLineKind kind;
        // Tested before the hunk state, so a new file section ends an open hunk. Once in_hunk is
        // set, a line like "--- a" is a removed line, while before the first hunk it is a header.
        if (line.size() >= 11 && line.compare(0, 11, "diff --git ") == 0) {
            kind = DiffLineKind::Header;
            in_hunk = false;
        } else if (line.size() >= 2 && line[0] == '@' && line[1] == '@') {
            kind = DiffLineKind::Hunk;
            in_hunk = true;
        } else if (in_hunk) {
            // An empty line has no sign to read and counts as context. So does a line starting
            // with a backslash, which plain_split_rows later recognises by its text.
            kind = line.empty()       ? DiffLineKind::Context
                   : line[0] == '+'   ? DiffLineKind::Added
                   : line[0] == '-'   ? DiffLineKind::Removed
                                      : DiffLineKind::Context;
        } else if ((line.size() >= 13 && line.compare(0, 13, "Binary files ") == 0) || line == "GIT binary patch") {
            kind = DiffLineKind::Binary;
        } else {
            kind = DiffLineKind::Header;
        }
        out.push_back({line, kind});
    }
    return out;
}

// Digits with one optional leading "+", no overflow of 64 bits.
inline std::optional<std::uint64_t> plain_number(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so nothing wraps. With value 1844674407370955161, a digit of 5
        // gives exactly the 64-bit maximum and passes; a digit of 6 lowers the bound to
        // 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

struct PlainHunkStart {
    std::uint64_t old_start = 0;
    std::uint64_t new_start = 0;
};

// For valid UTF-8 lines.
inline std::optional<PlainHunkStart> plain_hunk_start(std::string_view line) {
    if (line.size() < 3 || line.substr(0, 3) != "@@ ") return std::nullopt;
    const auto tokens = plain_words(line.substr(3));
    // plain_words returns no empty words, so reading the first character of each token is valid
    // once two tokens exist.
    if (tokens.size() < 2 || tokens[0][0] != '-' || tokens[1][0] != '+') return std::nullopt;
    const auto number = [](const std::string& token) {
        const std::string_view rest = std::string_view(token).substr(1);
        // Without a comma, find returns npos and the whole rest is the number: "@@ -12,3 +15 @@"
        // gives 12 and 15.
        return plain_number(rest.substr(0, rest.find(',')));
    };
    const auto old_start = number(tokens[0]);
    const auto new_start = number(tokens[1]);
    if (!old_start || !new_start) return std::nullopt;
    return PlainHunkStart{*old_start, *new_start};
}

// Counts from the second character, because the first is the line's sign. A tab is a flat 4, not a
// step to a tab stop: "+", a tab and "ab" give 6. An empty line gives 0.
inline std::uint64_t plain_width(std::string_view text) {
    const auto chars = plain_decode(text);
    std::uint64_t width = 0;
    for (std::size_t i = 1; i < chars.size(); ++i) width += chars[i].value == '\t' ? 4 : 1;
    return width;
}

inline domain::SplitDiff plain_split_rows(const std::vector<DiffLine>& lines) {
    using domain::SplitCell;
    using domain::SplitRow;
    domain::SplitDiff out;
    std::vector<SplitCell> removed;
    std::vector<SplitCell> added;
    bool numbering = false;
    std::uint64_t old_number = 0;
    std::uint64_t new_number = 0;
    // Stays at the maximum instead of wrapping to 0, since a hunk may start at any 64-bit number.
    const auto bump = [](std::uint64_t& n) {
        if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
    };
    const auto is_marker = [&](std::size_t i) {
        return i < lines.size() && lines[i].text.size() >= 2 && lines[i].text[0] == '\\' && lines[i].text[1] == ' ';
    };
    // Pairs the waiting removed and added lines by position and leaves the shorter side's cells
    // unset: 3 removed and 1 added make 3 rows, the last two with only an old cell. The block's
    // first row index is recorded before its rows are pushed.
    const auto flush = [&] {
        const std::size_t n = removed.size() > added.size() ? removed.size() : added.size();
        if (n == 0) return;
        out.change_starts.push_back(out.rows.size());
        out.removed += removed.size();
        out.added += added.size();
        for (std::size_t k = 0; k < n; ++k) {
            SplitRow::Pair pair;
            if (k < removed.size()) pair.old = removed[k];
            if (k < added.size()) pair.new_ = added[k];
            out.rows.push_back({pair});
        }
        removed.clear();
        added.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DiffLine& line = lines[i];
        // Skipped before the flush below, so a marker between a removed and an added line does not
        // split their block. The line before it has already picked the marker up through
        // is_marker(i + 1).
        if (numbering && is_marker(i)) continue;
        const bool change = line.kind == DiffLineKind::Added || line.kind == DiffLineKind::Removed;
        if (!change) flush();
        if (change || line.kind == DiffLineKind::Context) {
            // Without a readable hunk start there are no numbers to give, so the line spans the
            // full width. Both queues are empty here, because every line that clears numbering has
            // flushed first.
            if (!numbering) {
                out.rows.push_back({SplitRow::FullWidth{i}});
                continue;
            }
            const bool no_newline = is_marker(i + 1);
            const std::uint64_t width = plain_width(line.text);
            if (width > out.widest) out.widest = width;
            if (line.kind == DiffLineKind::Removed) {
                removed.push_back({i, old_number, no_newline});
                bump(old_number);
            } else if (line.kind == DiffLineKind::Added) {
                added.push_back({i, new_number, no_newline});
                bump(new_number);
            } else {
                out.rows.push_back({SplitRow::Pair{SplitCell{i, old_number, no_newline}, SplitCell{i, new_number, no_newline}}});
                bump(old_number);
                bump(new_number);
            }
        } else if (line.kind == DiffLineKind::Header || line.kind == DiffLineKind::Binary) {
            numbering = false;
            const std::string& t = line.text;
            const bool dropped = (t.size() >= 6 && t.compare(0, 6, "index ") == 0) ||
                                 (t.size() >= 4 && (t.compare(0, 4, "--- ") == 0 || t.compare(0, 4, "+++ ") == 0));
            if (!dropped) out.rows.push_back({SplitRow::FullWidth{i}});
        } else {
            if (const auto start = plain_hunk_start(line.text)) {
                numbering = true;
                old_number = start->old_start;
                new_number = start->new_start;
            } else {
                numbering = false;
            }
            out.rows.push_back({SplitRow::FullWidth{i}});
        }
    }
    // A block that ends the patch has no later line to flush it.
    flush();
    return out;
}

// Byte offsets into a: the common prefix by whole characters, then the common suffix of the rest.
inline std::pair<std::size_t, std::size_t> plain_affixes(std::string_view a, std::string_view b) {
    if (a.empty()) return {0, 0};
    const auto ca = plain_decode(a);
    const auto cb = plain_decode(b);
    std::size_t p = 0;
    while (p < ca.size() && p < cb.size() && ca[p].value == cb[p].value) ++p;
    const std::size_t start = p == 0 ? 0 : ca[p - 1].end;
    // Only characters left over by the prefix may join the suffix, so the two never overlap: "aa"
    // against "aaa" gives {2, 2}, an empty difference. "abcd" against "abXd" gives {2, 3}.
    std::size_t s = 0;
    while (s < ca.size() - p && s < cb.size() - p && ca[ca.size() - 1 - s].value == cb[cb.size() - 1 - s].value) ++s;
    const std::size_t suffix_bytes = s == 0 ? 0 : a.size() - ca[ca.size() - s].start;
    return {start, a.size() - suffix_bytes};
}

}  // namespace tesk::fuzz
