// Rows of a few kinds, each kind one height: tops, the total and the rows in a band, checked
// against a plain walk over the rows.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <string>
#include <vector>

#include "ui/row_kinds.hpp"

namespace tesk::ui {
namespace {

// The rows a walk from the top finds overlapping the band by more than an edge.
std::vector<std::size_t> walked_rows(const std::vector<std::uint8_t>& kinds, const std::vector<float>& heights,
                                     double band_top, double band_height) {
    std::vector<std::size_t> found;
    double y = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const double h = heights[kinds[i]];
        if (h > 0 && y < band_top + band_height && y + h > band_top) found.push_back(i);
        y += h;
    }
    return found;
}

TEST(RowKinds, TopsAddTheHeightsOfTheRowsBefore) {
    // A header, two files, a directory, a file, a header, a file.
    const RowKinds rows({2, 1, 1, 0, 1, 2, 1});
    const std::vector<float> heights{25, 22, 40};
    const std::vector<double> tops{0, 40, 62, 84, 109, 131, 171, 193};
    for (std::size_t i = 0; i < tops.size(); ++i) EXPECT_DOUBLE_EQ(rows.top(i, heights), tops[i]) << "row " << i;
    EXPECT_DOUBLE_EQ(rows.total_height(heights), 193);
    // Past the end is the total; the heights may change from frame to frame.
    EXPECT_DOUBLE_EQ(rows.top(100, heights), 193);
    EXPECT_DOUBLE_EQ(rows.total_height(std::vector<float>{10, 10, 10}), 70);
    EXPECT_EQ(rows.kind_count(), 3u);
    EXPECT_EQ(rows.kind(3), 0);
    EXPECT_EQ(rows.first_of(0), 3u);
    EXPECT_EQ(rows.first_of(1), 1u);
    EXPECT_EQ(rows.first_of(2), 0u);
    EXPECT_EQ(rows.first_of(3), std::nullopt);
}

TEST(RowKinds, KindsWithoutRowsOrHeightsCountNothing) {
    // Kind 1 has no row; kind 2 has no height given; a negative height counts as none.
    const RowKinds rows({0, 2, 0});
    EXPECT_EQ(rows.first_of(1), std::nullopt);
    EXPECT_DOUBLE_EQ(rows.total_height(std::vector<float>{10, 99}), 20);
    EXPECT_DOUBLE_EQ(rows.total_height(std::vector<float>{10, 99, -5}), 20);
    const RowKinds empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_DOUBLE_EQ(empty.total_height(std::vector<float>{10}), 0);
    EXPECT_EQ(empty.visible_range(std::vector<float>{10}, 0, 100), std::make_pair(std::size_t{0}, std::size_t{0}));
}

struct BandCase {
    std::string name;
    double top, height;
    std::size_t start, end;
};

class RowKindsBand : public ::testing::TestWithParam<BandCase> {};

// Rows: 0 dir (30), 1-3 files (20), 4 dir (30), 5-9 files (20): tops 0 30 50 70 90 120 140 160 180 200, total 220.
TEST_P(RowKindsBand, FindsTheRowsOverlappingTheBand) {
    const auto& c = GetParam();
    const RowKinds rows({0, 1, 1, 1, 0, 1, 1, 1, 1, 1});
    const std::vector<float> heights{30, 20};
    EXPECT_EQ(rows.visible_range(heights, c.top, c.height), std::make_pair(c.start, c.end));
}

INSTANTIATE_TEST_SUITE_P(
    Bands, RowKindsBand,
    ::testing::Values(BandCase{"from_the_top", 0, 50, 0, 2}, BandCase{"inside_one_tall_row", 5, 10, 0, 1},
                      BandCase{"edges_on_row_boundaries", 30, 60, 1, 4}, BandCase{"cutting_rows", 31, 60, 1, 5},
                      BandCase{"over_the_second_directory", 89, 2, 3, 5}, BandCase{"to_the_end", 150, 500, 6, 10},
                      BandCase{"below_the_end", 220, 100, 10, 10}, BandCase{"no_height", 40, 0, 1, 1},
                      BandCase{"above_the_top", -50, 60, 0, 1}),
    [](const ::testing::TestParamInfo<BandCase>& p) { return p.param.name; });

TEST(RowKinds, BinarySearchAgreesWithAWalkOverTheRows) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::uint8_t> kinds(1 + random() % 300);
        for (auto& k : kinds) k = static_cast<std::uint8_t>(random() % 3);
        // Fractional heights; in some rounds one kind has none.
        const std::vector<float> heights{25.5f, 22.0f, round % 5 == 0 ? 0.0f : 17.25f};
        const RowKinds rows(kinds);
        const double total = rows.total_height(heights);
        for (int probe = 0; probe < 40; ++probe) {
            const double top = std::uniform_real_distribution<double>(-30, total + 30)(random);
            const double height = std::uniform_real_distribution<double>(0, 200)(random);
            const auto [start, end] = rows.visible_range(heights, top, height);
            // The range holds every overlapping row, and nothing else but rows of no height.
            std::vector<std::size_t> ranged;
            for (std::size_t i = start; i < end; ++i)
                if (heights[kinds[i]] > 0) ranged.push_back(i);
            ASSERT_EQ(ranged, walked_rows(kinds, heights, top, height))
                << "round " << round << " band " << top << "+" << height;
        }
    }
}

}  // namespace
}  // namespace tesk::ui
