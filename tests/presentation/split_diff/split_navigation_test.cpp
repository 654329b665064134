/*
 * Checks the rules behind moving around a split diff: which key triggers which action, and how the
 * current change, file and column offset step. The functions are called directly with plain
 * values, so no window or repository is needed. Changes and files wrap around at the ends, while
 * the column offset stops there.
 */
#include "presentation/split_diff/split_navigation.hpp"

#include <gtest/gtest.h>

namespace tesk::presentation::split_diff {
namespace {

using A = SplitKeyAction;

// For f7, shift picks the direction and alt makes no difference. For the arrows it is the other
// way round: alt turns column scrolling into a file step and shift is ignored. Names match by
// exact case, so "F7" gives no action.
TEST(SplitKeyAction, KeyTable) {
    struct Case {
        const char* key;
        bool shift;
        bool alt;
        std::optional<A> action;
    };
    const Case cases[] = {
        {"f7", false, false, A::NextChange},      {"f7", false, true, A::NextChange},
        {"f7", true, false, A::PreviousChange},   {"f7", true, true, A::PreviousChange},
        {"left", false, true, A::PreviousFile},   {"left", true, true, A::PreviousFile},
        {"left", false, false, A::ColumnsLeft},   {"left", true, false, A::ColumnsLeft},
        {"right", false, true, A::NextFile},      {"right", true, true, A::NextFile},
        {"right", false, false, A::ColumnsRight}, {"right", true, false, A::ColumnsRight},
        {"escape", false, false, A::Toggle},      {"escape", true, true, A::Toggle},
        {"up", false, false, std::nullopt},       {"f8", false, false, std::nullopt},
        {"enter", false, false, std::nullopt},    {"F7", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_key_action(c.key, c.shift, c.alt), c.action) << c.key << " shift=" << c.shift << " alt=" << c.alt;
    }
}

// Arguments are the current index, the number of changes and whether to go forward. From 2 of 3
// forward lands on 0; a single change steps onto itself.
TEST(SplitNavigation, ChangesWrapAroundBothWays) {
    EXPECT_EQ(step_change(2, 3, true), 0u);
    EXPECT_EQ(step_change(0, 3, false), 2u);
    EXPECT_EQ(step_change(1, 3, true), 2u);
    EXPECT_EQ(step_change(0, 1, true), 0u);
    EXPECT_EQ(step_change(0, 1, false), 0u);
}

// One step is 8 columns. Going left from 5 stops at 0 instead of wrapping below zero; going right
// from 96 of 100 would reach 104 and is held at 99, the last column.
TEST(SplitNavigation, ColumnOffsetStaysBetweenZeroAndTheLastColumn) {
    EXPECT_EQ(columns_left(0), 0u);
    EXPECT_EQ(columns_left(5), 0u);
    EXPECT_EQ(columns_left(8), 0u);
    EXPECT_EQ(columns_left(20), 12u);
    EXPECT_EQ(columns_right(0, 0), 0u);
    EXPECT_EQ(columns_right(0, 1), 0u);
    EXPECT_EQ(columns_right(0, 100), 8u);
    EXPECT_EQ(columns_right(96, 100), 99u);
    EXPECT_EQ(columns_right(99, 100), 99u);
    // Adding 8 here would overflow and wrap to 4, so the limit has to be applied without trusting
    // the plain sum.
    EXPECT_EQ(columns_right(UINT64_MAX - 3, UINT64_MAX), UINT64_MAX - 1);
}

// Row 12 is still left alone and 13 is the first to be centred. In the middle case the later
// change at 40 does not count, because only the first entry is looked at.
TEST(SplitNavigation, OnlyAFirstChangeBelowRowTwelveIsCentred) {
    domain::SplitDiff split;
    EXPECT_EQ(first_change_to_centre(split), std::nullopt);
    split.change_starts = {12, 40};
    EXPECT_EQ(first_change_to_centre(split), std::nullopt);
    split.change_starts = {13, 40};
    EXPECT_EQ(first_change_to_centre(split), 13u);
}

// Unlike a change step, a file step with one file gives no value, so the caller can tell that
// there is nowhere to go. An index outside the list, such as 3 of 3, gives no value either.
TEST(SplitNavigation, FilesWrapAroundAndOneFileStays) {
    EXPECT_EQ(step_file_index(0, 3, false), 2u);
    EXPECT_EQ(step_file_index(2, 3, true), 0u);
    EXPECT_EQ(step_file_index(0, 2, true), 1u);
    EXPECT_EQ(step_file_index(0, 1, true), std::nullopt);
    EXPECT_EQ(step_file_index(0, 1, false), std::nullopt);
    EXPECT_EQ(step_file_index(3, 3, true), std::nullopt);
}

}  // namespace
}  // namespace tesk::presentation::split_diff
