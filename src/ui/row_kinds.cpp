#include "ui/row_kinds.hpp"

#include <algorithm>

namespace tesk::ui {

RowKinds::RowKinds(std::vector<std::uint8_t> kinds) : m_kinds(std::move(kinds)) {
    std::size_t count = 0;
    for (std::uint8_t k : m_kinds) count = std::max<std::size_t>(count, std::size_t{k} + 1);
    m_first.assign(count, m_kinds.size());
    m_before.assign((m_kinds.size() + 1) * count, 0);
    for (std::size_t row = 0; row < m_kinds.size(); ++row) {
        const std::uint8_t k = m_kinds[row];
        if (m_first[k] == m_kinds.size()) m_first[k] = row;
        std::copy_n(m_before.begin() + static_cast<std::ptrdiff_t>(row * count), count,
                    m_before.begin() + static_cast<std::ptrdiff_t>((row + 1) * count));
        ++m_before[(row + 1) * count + k];
    }
}

std::optional<std::size_t> RowKinds::first_of(std::size_t kind) const {
    if (kind >= m_first.size() || m_first[kind] == m_kinds.size()) return std::nullopt;
    return m_first[kind];
}

double RowKinds::top(std::size_t row, std::span<const float> heights) const {
    const std::size_t count = kind_count();
    if (count == 0) return 0;
    row = std::min(row, m_kinds.size());
    double sum = 0;
    for (std::size_t k = 0; k < count && k < heights.size(); ++k) {
        if (heights[k] > 0) sum += static_cast<double>(heights[k]) * m_before[row * count + k];
    }
    return sum;
}

std::pair<std::size_t, std::size_t> RowKinds::visible_range(std::span<const float> heights, double band_top,
                                                            double band_height) const {
    const double band_bottom = band_top + std::max(0.0, band_height);
    // The first row whose bottom lies below the band's top, then the first row from there whose
    // top is at or below the band's bottom; both tests are monotonic in the row.
    std::size_t lo = 0, hi = m_kinds.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (top(mid + 1, heights) <= band_top) lo = mid + 1;
        else hi = mid;
    }
    const std::size_t start = lo;
    hi = m_kinds.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (top(mid, heights) < band_bottom) lo = mid + 1;
        else hi = mid;
    }
    // A band of no height, or rows of no height, show nothing.
    if (band_bottom <= band_top) return {start, start};
    return {start, std::max(start, lo)};
}

}  // namespace tesk::ui
