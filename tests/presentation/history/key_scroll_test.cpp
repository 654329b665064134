/*
 * Checks how home, end, page up and page down move the commit list. The table feeds the
 * calculation an offset, a scroll range and a viewport height and compares the offset it returns.
 * One more test sends keys through a scroll handle, where the result is written back and the
 * return value tells whether the key was used.
 */
#include "presentation/history/key_scroll.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tesk::presentation::history {
namespace {

struct KeyCase {
    const char* name;
    const char* key;
    // Offsets count downwards as negative numbers: 0 is the top and -max_distance the end, so a
    // range of 1000 allows targets from -1000 to 0.
    float y;
    float max_distance;
    float viewport;
    // Empty for a key that does not scroll, which differs from a target equal to y: page down at
    // the end still yields -1000.
    std::optional<float> target;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyScrollTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyScrollTest, TargetIsClampedIntoTheList) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(history_key_scroll_target(c.key, c.y, c.max_distance, c.viewport), c.target);
}

// A 260 px viewport shows 10 rows and pages by 9 (234 px).
INSTANTIATE_TEST_SUITE_P(
    Table, KeyScrollTest,
    ::testing::Values(KeyCase{"home_from_middle", "home", -500, 1000, 260, 0.0f},
                      KeyCase{"home_at_top", "home", 0, 1000, 260, 0.0f},
                      KeyCase{"end", "end", -100, 1000, 260, -1000.0f},
                      KeyCase{"end_without_overflow", "end", 0, 0, 260, 0.0f},
                      KeyCase{"page_down", "pagedown", -100, 1000, 260, -334.0f},
                      KeyCase{"page_down_at_bottom", "pagedown", -1000, 1000, 260, -1000.0f},
                      KeyCase{"page_down_near_bottom", "pagedown", -900, 1000, 260, -1000.0f},
                      KeyCase{"page_up", "pageup", -500, 1000, 260, -266.0f},
                      KeyCase{"page_up_near_top", "pageup", -100, 1000, 260, 0.0f},
                      KeyCase{"partial_row_viewport", "pagedown", 0, 1000, 270, -234.0f},
                      KeyCase{"short_viewport_pages_a_row", "pagedown", 0, 1000, 40, -26.0f},
                      KeyCase{"empty_viewport_pages_a_row", "pagedown", 0, 1000, 0, -26.0f},
                      KeyCase{"other_key", "down", -100, 1000, 260, std::nullopt},
                      KeyCase{"shifted_name_is_other", "shift-home", -100, 1000, 260, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& param_info) { return std::string(param_info.param.name); });

TEST(ScrollHistoryByKeyTest, MovesOnlyTheVerticalOffset) {
    ui::ScrollHandle handle;
    handle.state().max_offset = {50, 1000};
    handle.state().viewport = ui::Bounds::from_xywh(0, 0, 300, 260);
    // x starts away from 0 so that a call which resets it would show; y goes to -100 - 234 = -334.
    handle.state().offset = {-20, -100};
    EXPECT_TRUE(scroll_history_by_key(handle, "pagedown"));
    EXPECT_EQ(handle.offset(), (ui::Point{-20, -334}));
    EXPECT_FALSE(scroll_history_by_key(handle, "a"));
    EXPECT_EQ(handle.offset(), (ui::Point{-20, -334}));
}

}  // namespace
}  // namespace tesk::presentation::history
