/*
 * Counts the rows of each kind before every row once, so that a row's top is a sum of height times
 * count over the kinds. visible_range searches over top, which never decreases with the row
 * because heights at or below zero add nothing. Uniform rows hold no counts and take one
 * multiplication instead.
 */
#include "ui/row_kinds.hpp"

#include <algorithm>

namespace tesk::ui {

// m_size is declared before m_kinds, so the size is read before the move empties the argument.
RowKinds::RowKinds(std::vector<std::uint8_t> kinds) : m_size(kinds.size()), m_kinds(std::move(kinds)) {
    std::size_t count = 0;
    for (std::uint8_t k : m_kinds) count = std::max<std::size_t>(count, std::size_t{k} + 1);
    // m_size marks a kind without rows: kinds {0, 2} give m_first {0, 2, 1}, so first_of(1) is
    // empty.
    m_first.assign(count, m_size);
    m_before.assign((m_size + 1) * count, 0);
    for (std::size_t row = 0; row < m_size; ++row) {
        const std::uint8_t k = m_kinds[row];
        if (m_first[k] == m_size) m_first[k] = row;
        std::copy_n(m_before.begin() + static_cast<std::ptrdiff_t>(row * count), count,
                    m_before.begin() + static_cast<std::ptrdiff_t>((row + 1) * count));
        ++m_before[(row + 1) * count + k];
    }
}

RowKinds RowKinds::uniform(std::size_t count) {
    RowKinds rows;
    rows.m_size = count;
    if (count > 0) rows.m_first = {0};
    return rows;
}

std::optional<std::size_t> RowKinds::first_of(std::size_t kind) const {
    if (kind >= m_first.size() || m_first[kind] == m_size) return std::nullopt;
    return m_first[kind];
}

double RowKinds::top(std::size_t row, std::span<const float> heights) const {
    const std::size_t count = kind_count();
    if (count == 0) return 0;
    row = std::min(row, m_size);
    if (m_kinds.empty()) return !heights.empty() && heights[0] > 0 ? static_cast<double>(heights[0]) * row : 0;
    double sum = 0;
    for (std::size_t k = 0; k < count && k < heights.size(); ++k) {
        if (heights[k] > 0) sum += static_cast<double>(heights[k]) * m_before[row * count + k];
    }
    return sum;
}

RowRange RowKinds::visible_range(std::span<const float> heights, double band_top, double band_height,
                                 std::size_t overscan) const {
    const double band_bottom = band_top + band_height;
    // The negated comparisons also turn away NaN.
    if (!(band_bottom > band_top) || !(total_height(heights) > 0)) return {};
    // The first row whose bottom lies below the band's top, then the first row from there whose
    // top is at or below the band's bottom; both tests are monotonic in the row.
    std::size_t lo = 0, hi = m_size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (top(mid + 1, heights) <= band_top) lo = mid + 1;
        else hi = mid;
    }
    // With ten rows of height 10 and a band from 25 to 45, start is 2 and lo ends at 5.
    const std::size_t start = lo;
    hi = m_size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (top(mid, heights) < band_bottom) lo = mid + 1;
        else hi = mid;
    }
    if (lo <= start) return {};
    // The inner min keeps the unsigned subtraction from wrapping below row 0.
    return {start - std::min(start, overscan), std::min(m_size, lo + overscan)};
}

}  // namespace tesk::ui
