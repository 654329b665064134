/*
 * Draws a split diff as text, one line per row and a last line with the totals, so that tests can
 * compare it as a string.
 */
#include "domain/split_diff/split_diff_picture.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tesk::testing {
namespace {

std::string draw_cell(const std::optional<domain::SplitCell>& cell, std::span<const domain::DiffLine> lines) {
    if (!cell) return ".";
    // The fallback literal becomes a temporary string, which the const reference keeps alive until
    // the function returns. A bad line index thus shows up in the picture.
    const std::string& text = cell->line < lines.size() ? lines[cell->line].text : "<no such line>";
    return fmt::format("{}:{}{}", cell->number, text, cell->no_newline ? " $" : "");
}

}  // namespace

std::string draw_split_diff(const domain::SplitDiff& diff, std::span<const domain::DiffLine> lines) {
    std::string out;
    for (std::size_t i = 0; i < diff.rows.size(); ++i) {
        // change_starts holds row indexes, so the marker is found by the row's position.
        const bool starts = std::find(diff.change_starts.begin(), diff.change_starts.end(), i) !=
                            diff.change_starts.end();
        out += starts ? "> " : "  ";
        const domain::SplitRow& row = diff.rows[i];
        if (const auto* full = row.full_width()) {
            out += "== ";
            out += full->line < lines.size() ? lines[full->line].text : "<no such line>";
        } else {
            // A row without a full-width part is taken to be a pair, so the pointer is used
            // without a check.
            const auto* pair = row.pair();
            out += draw_cell(pair->old, lines) + " | " + draw_cell(pair->new_, lines);
        }
        out += '\n';
    }
    out += fmt::format("removed {}, added {}, widest {}", diff.removed, diff.added, diff.widest);
    return out;
}

}  // namespace tesk::testing
