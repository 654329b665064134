// Rows of a few kinds, each kind one height: tops, the total and the rows in a band, checked
// against a plain walk over the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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
    // Both comparisons are strict, so a row that merely touches an edge of the band is left out:
    // for a band from 30 to 90, a row ending at 30 and one starting at 90 do not count. Rows
    // without height are skipped wherever they lie.
    std::vector<std::size_t> found;
    double y = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const double h = heights[kinds[i]];
        if (h > 0 && y < band_top + band_height && y + h > band_top) found.push_back(i);
        y += h;
    }
    return found;
}

// There is one top more than there are rows: the eighth entry is where an eighth row would start,
// which equals the total.
TEST(RowKinds, TopsAddTheHeightsOfTheRowsBefore) {
    // A header, two files, a directory, a file, a header, a file.
    const RowKinds rows({2, 1, 1, 0, 1, 2, 1});
    // Indexed by kind, so the first row, of kind 2, is 40 high. The tops then grow by 22, 22, 25,
    // 22, 40 and 22 to reach 193.
    const std::vector<float> heights{25, 22, 40};
    const std::vector<double> tops{0, 40, 62, 84, 109, 131, 171, 193};
    for (std::size_t i = 0; i < tops.size(); ++i) EXPECT_DOUBLE_EQ(rows.top(i, heights), tops[i]) << "row " << i;
    EXPECT_DOUBLE_EQ(rows.total_height(heights), 193);
    // Past the end is the total; the heights may change from frame to frame.
    EXPECT_DOUBLE_EQ(rows.top(100, heights), 193);
    // The heights are an argument of each call, so the same rows can be measured again: seven rows
    // of 10 make 70.
    EXPECT_DOUBLE_EQ(rows.total_height(std::vector<float>{10, 10, 10}), 70);
    EXPECT_EQ(rows.kind_count(), 3u);
    EXPECT_EQ(rows.kind(3), 0);
    EXPECT_EQ(rows.first_of(0), 3u);
    EXPECT_EQ(rows.first_of(1), 1u);
    EXPECT_EQ(rows.first_of(2), 0u);
    EXPECT_EQ(rows.first_of(3), std::nullopt);
}

// The two rows of kind 0 give 10 + 10 = 20 in both checks, and the row between them adds nothing.
TEST(RowKinds, KindsWithoutRowsOrHeightsCountNothing) {
    // Kind 1 has no row; kind 2 has no height given; a negative height counts as none.
    const RowKinds rows({0, 2, 0});
    EXPECT_EQ(rows.first_of(1), std::nullopt);
    // Only two heights are given, so kind 2 would index past the end of the vector; it has to
    // count as zero instead of being read.
    EXPECT_DOUBLE_EQ(rows.total_height(std::vector<float>{10, 99}), 20);
    EXPECT_DOUBLE_EQ(rows.total_height(std::vector<float>{10, 99, -5}), 20);
    const RowKinds empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_DOUBLE_EQ(empty.total_height(std::vector<float>{10}), 0);
    EXPECT_EQ(empty.visible_range(std::vector<float>{10}, 0, 100), RowRange{});
}

// The expected rows run from start up to, but not including, end. A band that meets no row is
// written 0, 0, not as an empty range at the band's position.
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
    EXPECT_EQ(rows.visible_range(heights, c.top, c.height), (RowRange{c.start, c.end}));
}

// The band 30+60 ends at 90, exactly where row 4 starts, so rows 1 to 3 are found; shifted to 31
// it reaches 91 and takes in row 4. The band 89+2 touches the last unit of row 3 and the first of
// row 4. GoogleTest builds test names from the case names, so these must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bands, RowKindsBand,
    ::testing::Values(BandCase{"from_the_top", 0, 50, 0, 2}, BandCase{"inside_one_tall_row", 5, 10, 0, 1},
                      BandCase{"edges_on_row_boundaries", 30, 60, 1, 4}, BandCase{"cutting_rows", 31, 60, 1, 5},
                      BandCase{"over_the_second_directory", 89, 2, 3, 5}, BandCase{"to_the_end", 150, 500, 6, 10},
                      BandCase{"below_the_end", 220, 100, 0, 0}, BandCase{"no_height", 40, 0, 0, 0},
                      BandCase{"above_the_top", -50, 60, 0, 1}),
    [](const ::testing::TestParamInfo<BandCase>& p) { return p.param.name; });

// The rows in view by a walk from the top: those that reach into the band, widened by the overscan.
RowRange walked_range(const RowKinds& rows, const std::vector<float>& heights, double band_top, double band_height,
                      std::size_t overscan) {
    // first and last stay empty until a row overlaps, which tells "no row" apart from row 0.
    std::optional<std::size_t> first, last;
    bool any_height = false;
    double y = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A negative height counts as none. The vector is indexed directly, so each case must give
        // a height for each kind it uses.
        const double h = std::max(0.0f, heights[rows.kind(i)]);
        any_height = any_height || h > 0;
        // Unlike walked_rows, this counts a row without height if it lies strictly inside the
        // band. With kinds {0, 1, 0, 1}, heights {0, 20} and a band from 0 to 30, row 0 sits on
        // the edge and is left out, while row 2 at 20 is in, giving 1..4.
        if (y < band_top + band_height && y + h > band_top) {
            if (!first) first = i;
            last = i;
        }
        y += h;
    }
    // Both extra conditions are needed. A band of no height inside a row would still pass the
    // overlap test, and if no row had a height, a band from -10 to 10 would find them all at 0.
    if (!(band_height > 0) || !any_height || !first) return {};
    // Both ends are clamped; without the min, an overscan above first would wrap the unsigned
    // subtraction. With seven rows, row 6 alone in view and an overscan of 4, the start is 6 - 4 =
    // 2 and the end is 11 cut to 7.
    return {*first - std::min(*first, overscan), std::min(rows.size(), *last + 1 + overscan)};
}

// The expected range is written out by hand beside the walk, so a mistake shared by the walk and
// visible_range would still show. When uniform is set, kinds is not used.
struct ViewCase {
    std::string name;
    std::optional<std::size_t> uniform;  // that many rows of kind 0, else `kinds`
    std::vector<std::uint8_t> kinds;
    std::vector<float> heights;
    double top, height;
    std::size_t overscan;
    RowRange expected;
};

class VisibleRows : public ::testing::TestWithParam<ViewCase> {};

TEST_P(VisibleRows, AgreeWithAWalkOverTheRows) {
    const auto& c = GetParam();
    const RowKinds rows = c.uniform ? RowKinds::uniform(*c.uniform) : RowKinds(c.kinds);
    // For 1000 rows 20 high, the band 10000+100 covers rows 500 to 504, and an overscan of 2 makes
    // that 498..507.
    const RowRange found = rows.visible_range(c.heights, c.top, c.height, c.overscan);
    EXPECT_EQ(found, walked_range(rows, c.heights, c.top, c.height, c.overscan));
    EXPECT_EQ(found, c.expected) << found.start << ".." << found.end;
}

// Kinds {0, 1, 1, 1, 0, 1, ...} with heights {30, 20}: tops 0 30 50 70 90 120 140 160 180 200, total 220.
// Kinds {2, 1, 1, 0, 1, 2, 1} with heights {25, 22, 40}: tops 0 40 62 84 109 131 171, total 193.
INSTANTIATE_TEST_SUITE_P(
    RowKinds, VisibleRows,
    ::testing::Values(
        ViewCase{"uniform_from_the_top", 1000, {}, {20}, 0, 100, 0, {0, 5}},
        ViewCase{"uniform_first_and_last_rows_cut", 1000, {}, {20}, 10, 100, 0, {0, 6}},
        ViewCase{"uniform_middle_with_overscan", 1000, {}, {20}, 10000, 100, 2, {498, 507}},
        ViewCase{"uniform_fractional_height", 1000, {}, {17.25f}, 345, 69, 0, {20, 24}},
        ViewCase{"uniform_last_row_cut_at_the_end", 1000, {}, {20}, 19905, 100, 2, {993, 1000}},
        ViewCase{"uniform_scrolled_past_the_end", 10, {}, {20}, 250, 100, 2, {}},
        ViewCase{"uniform_band_above_the_rows", 10, {}, {20}, -150, 100, 2, {}},
        ViewCase{"uniform_band_reaching_into_the_first_row", 10, {}, {20}, -90, 100, 2, {0, 3}},
        ViewCase{"uniform_rows_without_height", 1000, {}, {0}, 0, 100, 2, {}},
        ViewCase{"empty_list", 0, {}, {20}, 0, 100, 2, {}},
        ViewCase{"empty_list_of_kinds", std::nullopt, {}, {20}, 0, 100, 2, {}},
        ViewCase{"variable_heights_cut_at_both_edges", std::nullopt, {0, 1, 1, 1, 0, 1, 1, 1, 1, 1}, {30, 20},
                 31, 60, 0, {1, 5}},
        ViewCase{"variable_heights_last_row_cut", std::nullopt, {0, 1, 1, 1, 0, 1, 1, 1, 1, 1}, {30, 20}, 0, 95, 0,
                 {0, 5}},
        ViewCase{"variable_heights_past_the_end", std::nullopt, {0, 1, 1, 1, 0, 1, 1, 1, 1, 1}, {30, 20}, 220, 50, 3,
                 {}},
        ViewCase{"several_kinds_with_overscan", std::nullopt, {2, 1, 1, 0, 1, 2, 1}, {25, 22, 40}, 50, 70, 1, {0, 6}},
        ViewCase{"several_kinds_first_row_cut", std::nullopt, {2, 1, 1, 0, 1, 2, 1}, {25, 22, 40}, 39, 2, 0, {0, 2}},
        ViewCase{"several_kinds_overscan_stops_at_the_end", std::nullopt, {2, 1, 1, 0, 1, 2, 1}, {25, 22, 40}, 180,
                 100, 4, {2, 7}},
        ViewCase{"a_kind_without_height_between_rows", std::nullopt, {0, 1, 0, 1}, {0, 20}, 0, 30, 0, {1, 4}},
        ViewCase{"all_rows_of_a_kind_without_height", std::nullopt, {0, 0, 0}, {0, 20}, 0, 30, 0, {}}),
    [](const ::testing::TestParamInfo<ViewCase>& p) { return p.param.name; });

// The fixed seed repeats the same rounds on each run with a given standard library, and a failure
// prints its round and band.
TEST(RowKinds, BinarySearchAgreesWithAWalkOverTheRows) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::uint8_t> kinds(1 + random() % 300);
        for (auto& k : kinds) k = static_cast<std::uint8_t>(random() % 3);
        // Fractional heights; in some rounds one kind has none.
        const std::vector<float> heights{25.5f, 22.0f, round % 5 == 0 ? 0.0f : 17.25f};
        // The heights are multiples of a quarter, which binary floating point holds exactly, so
        // the walk's running sum has no rounding error to blame for a mismatch.
        const RowKinds rows(kinds);
        const double total = rows.total_height(heights);
        for (int probe = 0; probe < 40; ++probe) {
            // Bands start up to 30 above the first row and up to 30 below the last, so misses and
            // partial overlaps at both ends come up as well.
            const double top = std::uniform_real_distribution<double>(-30, total + 30)(random);
            const double height = std::uniform_real_distribution<double>(0, 200)(random);
            const auto [start, end] = rows.visible_range(heights, top, height);
            // The range holds every overlapping row, and nothing else but rows of no height.
            std::vector<std::size_t> ranged;
            // The range is contiguous and may enclose rows without height, which walked_rows
            // leaves out, so they are filtered here before comparing.
            for (std::size_t i = start; i < end; ++i)
                if (heights[kinds[i]] > 0) ranged.push_back(i);
            ASSERT_EQ(ranged, walked_rows(kinds, heights, top, height))
                << "round " << round << " band " << top << "+" << height;
        }
    }
}

}  // namespace
}  // namespace tesk::ui
