#include "domain/split_diff/split_diff.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "domain/split_diff/hunk_header.hpp"

namespace tesk::domain {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

// Number of bytes whose high bit is set in a mask of high bits (a multiply sums the eight bytes;
// std::popcount would be a library call without a CPU-specific build).
std::uint64_t count_marked_bytes(std::uint64_t high_bits) { return ((high_bits >> 7) * 0x0101010101010101u) >> 56; }

bool is_no_newline_marker(std::string_view text) { return text.starts_with("\\ "); }

// File header lines that the two columns already say by themselves.
bool is_dropped_header(std::string_view text) {
    return text.starts_with("index ") || text.starts_with("--- ") || text.starts_with("+++ ");
}

void increase(std::uint64_t& number) {
    if (number != std::numeric_limits<std::uint64_t>::max()) ++number;
}

class SplitBuilder {
public:
    explicit SplitBuilder(std::span<const DiffLine> lines) : m_lines(lines) {
        // Most patches have about one row per line; reserving avoids regrowing a large list.
        m_diff.rows.reserve(lines.size());
    }

    SplitDiff build() && {
        for (std::size_t i = 0; i < m_lines.size(); ++i) step(i);
        flush();
        m_diff.rows.shrink_to_fit();
        return std::move(m_diff);
    }

private:
    void step(std::size_t i) {
        const DiffLine& line = m_lines[i];
        // 1. The marker has already been recorded on the cell before it.
        if (m_numbering && is_no_newline_marker(line.text)) return;
        // 2. Anything but a removed or added line ends the current run.
        if (line.kind != DiffLineKind::Added && line.kind != DiffLineKind::Removed) flush();
        switch (line.kind) {
            case DiffLineKind::Added:
            case DiffLineKind::Removed:
            case DiffLineKind::Context:
                content(i);  // 3. A numbered cell, or full width outside a hunk.
                break;
            case DiffLineKind::Header:
            case DiffLineKind::Binary:
                // 4. A file header ends the numbering; some headers are not shown.
                m_numbering = false;
                if (!is_dropped_header(line.text)) full_width(i);
                break;
            case DiffLineKind::Hunk:
                // 5. A hunk header restarts both line numbers.
                if (const auto start = parse_hunk_start(line.text)) {
                    m_numbering = true;
                    m_old_number = start->old_start;
                    m_new_number = start->new_start;
                } else {
                    m_numbering = false;
                }
                full_width(i);
                break;
        }
    }

    void content(std::size_t i) {
        if (!m_numbering) {
            full_width(i);
            return;
        }
        const DiffLine& line = m_lines[i];
        const bool no_newline = i + 1 < m_lines.size() && is_no_newline_marker(m_lines[i + 1].text);
        m_diff.widest = std::max(m_diff.widest, split_line_width(line.text));
        const auto index = static_cast<std::uint64_t>(i);
        if (line.kind == DiffLineKind::Removed) {
            m_removed.push_back(SplitCell{index, m_old_number, no_newline});
            increase(m_old_number);
        } else if (line.kind == DiffLineKind::Added) {
            m_added.push_back(SplitCell{index, m_new_number, no_newline});
            increase(m_new_number);
        } else {
            m_diff.rows.push_back(SplitRow{SplitRow::Pair{SplitCell{index, m_old_number, no_newline},
                                                          SplitCell{index, m_new_number, no_newline}}});
            increase(m_old_number);
            increase(m_new_number);
        }
    }

    void full_width(std::size_t i) { m_diff.rows.push_back(SplitRow{SplitRow::FullWidth{i}}); }

    void flush() {
        // 1. An empty run adds nothing.
        const std::size_t n = std::max(m_removed.size(), m_added.size());
        if (n == 0) return;
        // 2. and 3. Where the change starts, and its counts.
        m_diff.change_starts.push_back(m_diff.rows.size());
        m_diff.removed += m_removed.size();
        m_diff.added += m_added.size();
        // 4. Paired by position within the run, whatever order the patch wrote them in.
        for (std::size_t k = 0; k < n; ++k) {
            SplitRow::Pair pair;
            if (k < m_removed.size()) pair.old = m_removed[k];
            if (k < m_added.size()) pair.new_ = m_added[k];
            m_diff.rows.push_back(SplitRow{pair});
        }
        // 5. The next run starts empty.
        m_removed.clear();
        m_added.clear();
    }

    std::span<const DiffLine> m_lines;
    SplitDiff m_diff;
    std::vector<SplitCell> m_removed;
    std::vector<SplitCell> m_added;
    bool m_numbering = false;
    std::uint64_t m_old_number = 0;
    std::uint64_t m_new_number = 0;
};

}  // namespace

std::uint64_t split_line_width(std::string_view text) {
    // Skip the first character (the sign column), then count characters as the bytes that are
    // not UTF-8 continuation bytes, and three more for each tab. This runs over every numbered
    // line of a patch, so eight bytes are counted at a time.
    std::size_t pos = text.empty() ? 0 : 1;
    while (pos < text.size() && is_continuation(text[pos])) ++pos;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kTabs = 0x0909090909090909u;
    std::uint64_t width = 0;
    for (; pos + 8 <= text.size(); pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + pos, sizeof word);
        const std::uint64_t continuation = word & ~(word << 1) & kHigh;  // 10xxxxxx
        const std::uint64_t x = word ^ kTabs;
        const std::uint64_t tab = ~(((x & kLow7) + kLow7) | x) & kHigh;  // bytes equal to a tab
        width += 8 - count_marked_bytes(continuation) + 3 * count_marked_bytes(tab);
    }
    for (; pos < text.size(); ++pos) {
        if (text[pos] == '\t') {
            width += 4;
        } else if (!is_continuation(text[pos])) {
            ++width;
        }
    }
    return width;
}

SplitDiff build_split_rows(std::span<const DiffLine> lines) { return SplitBuilder(lines).build(); }

}  // namespace tesk::domain
