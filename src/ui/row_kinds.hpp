#pragma once
// The rows of a virtualised list: rows of one kind, or of a few kinds (a tree's directory rows
// and file rows, section headers), each kind one height. How many rows of each kind come before
// every row is counted once, when the rows change (rows of one kind need no count at all); each
// frame then measures one row per kind and finds a row's top, the total height and the rows in
// view by a binary search over those counts, so a frame costs the same whether the list holds a
// hundred rows or a million.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tesk::ui {

// Rows [start, end) of a list; the empty range is {0, 0}.
struct RowRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

class RowKinds {
public:
    RowKinds() = default;
    // One kind per row, numbered from 0.
    explicit RowKinds(std::vector<std::uint8_t> kinds);
    // `count` rows, all of kind 0.
    static RowKinds uniform(std::size_t count);

    std::size_t size() const { return m_size; }
    // One more than the highest kind used.
    std::size_t kind_count() const { return m_first.size(); }
    std::uint8_t kind(std::size_t row) const { return m_kinds.empty() ? 0 : m_kinds[row]; }
    // The first row of a kind: the one a frame measures for the kind's height.
    std::optional<std::size_t> first_of(std::size_t kind) const;

    // The top of a row given each kind's height (indexed by kind); `top(size())` is the total
    // height. A missing or negative height counts as 0.
    double top(std::size_t row, std::span<const float> heights) const;
    double total_height(std::span<const float> heights) const { return top(size(), heights); }
    // The rows that reach into the band [band_top, band_top + band_height), measured from the
    // first row's top, as the rows of a scroll container do (a row that only touches the band's
    // edge is outside it), widened by `overscan` rows on each side within the list. Empty when no
    // row reaches into the band, the band has no height or the rows none.
    RowRange visible_range(std::span<const float> heights, double band_top, double band_height,
                           std::size_t overscan = 0) const;

private:
    std::size_t m_size = 0;
    // Empty for rows of one kind.
    std::vector<std::uint8_t> m_kinds;
    // m_before[row * kind_count() + k]: the rows of kind k among the rows before `row`
    // (row runs up to size(), so the last entry holds the totals). Empty with m_kinds.
    std::vector<std::uint32_t> m_before;
    std::vector<std::size_t> m_first;
};

}  // namespace tesk::ui
