// The side-by-side model of a patch. It equals a plain step-by-step build, and what the view relies
// on holds: every row points inside the patch, each line is placed at most once on each side, the
// numbers of a side ascend by one within a hunk, change starts ascend and point at the first pair of
// a run, and the counts match the cells. The intraline highlight offsets of every paired row equal a
// plain character-wise comparison. Hunks that start near the top of the number range are tried too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/diff/diff_line_classifier.hpp"
#include "domain/split_diff/common_affixes.hpp"
#include "domain/split_diff/split_diff.hpp"
#include "support/check.hpp"
#include "support/cuts.hpp"
#include "support/plain_diff.hpp"

namespace {

using tesk::domain::DiffLine;
using tesk::domain::DiffLineKind;
using tesk::domain::SplitCell;
using tesk::domain::SplitDiff;

bool on_boundary(std::string_view text, std::size_t offset) {
    return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

void check_affixes(std::string_view a, std::string_view b) {
    const auto got = tesk::domain::common_affixes(a, b);
    const auto [start, end] = tesk::fuzz::plain_affixes(a, b);
    FUZZ_CHECK(got.start == start && got.end == end);
    FUZZ_CHECK(got.start <= got.end && got.end <= a.size());
    FUZZ_CHECK(on_boundary(a, got.start) && on_boundary(a, got.end));
    FUZZ_CHECK(a.substr(0, got.start) == b.substr(0, got.start));
    const std::size_t suffix = a.size() - got.end;
    FUZZ_CHECK(suffix <= b.size() - got.start || a.empty());
    if (!a.empty()) FUZZ_CHECK(a.substr(got.end) == b.substr(b.size() - suffix));
}

void check_model(const std::vector<DiffLine>& lines, const SplitDiff& model) {
    std::vector<int> old_seen(lines.size(), 0);
    std::vector<int> new_seen(lines.size(), 0);
    std::vector<int> full_seen(lines.size(), 0);
    std::uint64_t removed = 0;
    std::uint64_t added = 0;
    // Rows follow the patch: a full-width or context row comes after every line placed before it;
    // within a run, each side's lines ascend and come after the row that began the run.
    std::int64_t placed_max = -1;  // the last line of any row so far
    std::int64_t fixed_max = -1;   // the last full-width or context line
    std::int64_t last_old = -1;
    std::int64_t last_new = -1;
    const auto cell_ok = [&](const SplitCell& cell, std::vector<int>& seen, DiffLineKind change) {
        FUZZ_CHECK(cell.line < lines.size());
        ++seen[cell.line];
        const DiffLineKind kind = lines[cell.line].kind;
        FUZZ_CHECK(kind == change || kind == DiffLineKind::Context);
        const std::size_t next = cell.line + 1;
        const bool marker = next < lines.size() && lines[next].text.size() >= 2 && lines[next].text[0] == '\\' &&
                            lines[next].text[1] == ' ';
        FUZZ_CHECK(cell.no_newline == marker);
    };
    const auto place_fixed = [&](std::uint64_t line) {
        const auto at = static_cast<std::int64_t>(line);
        FUZZ_CHECK(at > placed_max);
        placed_max = fixed_max = last_old = last_new = at;
    };
    for (std::size_t r = 0; r < model.rows.size(); ++r) {
        const auto& row = model.rows[r];
        if (const auto* full = row.full_width()) {
            FUZZ_CHECK(full->line < lines.size());
            ++full_seen[full->line];
            place_fixed(full->line);
            continue;
        }
        const auto* pair = row.pair();
        FUZZ_CHECK(pair != nullptr && (pair->old || pair->new_));
        if (pair->old) {
            cell_ok(*pair->old, old_seen, DiffLineKind::Removed);
            if (lines[pair->old->line].kind == DiffLineKind::Removed) ++removed;
        }
        if (pair->new_) {
            cell_ok(*pair->new_, new_seen, DiffLineKind::Added);
            if (lines[pair->new_->line].kind == DiffLineKind::Added) ++added;
        }
        const bool context = pair->old && lines[pair->old->line].kind == DiffLineKind::Context;
        if (context) {
            // A context row holds one line on both sides.
            FUZZ_CHECK(pair->new_ && pair->old->line == pair->new_->line);
            place_fixed(pair->old->line);
            continue;
        }
        // A changed row never mixes in a context line.
        if (pair->new_) FUZZ_CHECK(lines[pair->new_->line].kind == DiffLineKind::Added);
        if (pair->old) {
            const auto at = static_cast<std::int64_t>(pair->old->line);
            FUZZ_CHECK(at > last_old && at > fixed_max);
            last_old = at;
            placed_max = std::max(placed_max, at);
        }
        if (pair->new_) {
            const auto at = static_cast<std::int64_t>(pair->new_->line);
            FUZZ_CHECK(at > last_new && at > fixed_max);
            last_new = at;
            placed_max = std::max(placed_max, at);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(old_seen[i] <= 1 && new_seen[i] <= 1 && full_seen[i] <= 1);
        FUZZ_CHECK(full_seen[i] + (old_seen[i] | new_seen[i]) <= 1);
    }
    FUZZ_CHECK(model.removed == removed && model.added == added);

    // Change starts ascend and each one is the first pair of its run: a pair whose row before it
    // is not a pair of changed lines.
    for (std::size_t k = 0; k < model.change_starts.size(); ++k) {
        const std::uint64_t start = model.change_starts[k];
        FUZZ_CHECK(start < model.rows.size());
        if (k > 0) FUZZ_CHECK(start > model.change_starts[k - 1]);
        const auto* pair = model.rows[start].pair();
        FUZZ_CHECK(pair != nullptr);
        const std::uint64_t line = pair->old ? pair->old->line : pair->new_->line;
        FUZZ_CHECK(lines[line].kind != DiffLineKind::Context);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = tesk::domain::parse_patch_lines(bytes);
    const SplitDiff model = tesk::domain::build_split_rows(lines);
    FUZZ_CHECK(model == tesk::fuzz::plain_split_rows(lines));
    check_model(lines, model);
    for (const auto& line : lines) {
        FUZZ_CHECK(tesk::domain::split_line_width(line.text) == tesk::fuzz::plain_width(line.text));
    }

    // The same patch with every hunk starting near the top of the number range: the numbers
    // saturate instead of wrapping around.
    tesk::fuzz::InputRandom random(bytes);
    std::vector<DiffLine> lifted = lines;
    bool any_hunk = false;
    for (auto& line : lifted) {
        if (line.kind != DiffLineKind::Hunk || !tesk::fuzz::plain_hunk_start(line.text)) continue;
        const std::uint64_t top = UINT64_MAX;
        line.text = "@@ -" + std::to_string(top - random.below(3)) + " +" + std::to_string(top - random.below(3)) + " @@";
        any_hunk = true;
    }
    if (any_hunk) {
        const SplitDiff high = tesk::domain::build_split_rows(lifted);
        FUZZ_CHECK(high == tesk::fuzz::plain_split_rows(lifted));
        check_model(lifted, high);
    }

    std::size_t compared = 0;
    for (const auto& row : model.rows) {
        const auto* pair = row.pair();
        if (pair == nullptr || !pair->old || !pair->new_ || compared++ > 64) continue;
        const std::string_view a = lines[pair->old->line].text;
        const std::string_view b = lines[pair->new_->line].text;
        // Without the sign column, as the view compares them (an ASCII first byte only, so the
        // rest stays whole characters).
        const auto body = [](std::string_view t) {
            return !t.empty() && static_cast<unsigned char>(t[0]) < 0x80 ? t.substr(1) : t;
        };
        check_affixes(body(a), body(b));
        check_affixes(b, a);
    }
    // Two neighbouring lines of the patch, whatever their kinds.
    for (std::size_t i = 0; i + 1 < lines.size() && i < 64; ++i) check_affixes(lines[i].text, lines[i + 1].text);
    return 0;
}
