/*
 * Feeds a table of saved placements and display lists to restore_window_bounds and compares the
 * OpeningGeometry it returns with the expected one. A single parameterized test body serves all
 * rows, so a new situation needs a new row and no new code. The rows fall into two groups:
 * placements that are kept together with the id of the display they lie on, and placements that
 * are dropped for a default window with no display id.
 */
#include "presentation/window_placement/window_placement.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tesk::presentation::window_placement {
namespace {

using domain::WindowMode;
using domain::WindowPlacement;

// A display whose task bar of 40 px at the bottom is left out of its visible area.
ui::Display display(std::uint64_t id, ui::Bounds visible, bool primary) {
    // The full bounds are rebuilt from the visible area, so a visible height of 1040 gives a
    // display 1080 high. A placement checked against the wrong rectangle would then pass in the
    // into_the_task_bar row.
    ui::Display d;
    d.id = ui::DisplayId{id};
    d.bounds = ui::Bounds::from_xywh(visible.left(), visible.top(), visible.size.width, visible.size.height + 40);
    d.visible_bounds = visible;
    d.primary = primary;
    return d;
}

ui::Bounds area(float x, float y, float width, float height) { return ui::Bounds::from_xywh(x, y, width, height); }

// Two side-by-side monitors; the primary is listed second.
const std::vector<ui::Display> kTwoMonitors = {
    display(7, area(1920.0f, 0.0f, 1920.0f, 1040.0f), false),
    display(3, area(0.0f, 0.0f, 1920.0f, 1040.0f), true),
};
// The default window centred on the primary work area of kTwoMonitors.
const OpeningGeometry kCentred{WindowMode::Windowed, area(360.0f, 120.0f, 1200.0f, 800.0f), std::nullopt};

struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits and underscores only, as googletest demands.
    const char* name;
    std::optional<WindowPlacement> saved;
    std::vector<ui::Display> displays;
    // Its third member is the display id when the saved placement is accepted, and nullopt when
    // the default window is used.
    OpeningGeometry expected;
};

class RestoreWindowBoundsTest : public ::testing::TestWithParam<Case> {};

TEST_P(RestoreWindowBoundsTest, ChoosesTheOpeningGeometry) {
    const Case& c = GetParam();
    EXPECT_EQ(restore_window_bounds(c.saved, c.displays), c.expected);
}

// Ordered comparisons with NaN are false, so a check that rejects only what lies outside a limit
// would let it through; the not_finite row guards against that.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The limits are tested from both sides: 960 by 480 is kept, while a width of 959 or a height of
// 479 is dropped. A top of 241 plus 800 ends at 1041, one past the work area's 1040. The default
// of 1200 by 800 is centred, so offset_primary expects -1920 + (1920 - 1200) / 2 = -1560 and 100 +
// (1000 - 800) / 2 = 200. It shrinks to a smaller work area, and sits at 0,0 when no display is
// primary.
INSTANTIATE_TEST_SUITE_P(
    Placement, RestoreWindowBoundsTest,
    ::testing::Values(
        Case{"no_placement", std::nullopt, kTwoMonitors, kCentred},
        Case{"fits_primary", WindowPlacement{100, 50, 1000, 600, WindowMode::Windowed}, kTwoMonitors,
             {WindowMode::Windowed, area(100, 50, 1000, 600), ui::DisplayId{3}}},
        Case{"fits_second_monitor_keeps_mode", WindowPlacement{2000, 10, 1200, 900, WindowMode::Maximized},
             kTwoMonitors, {WindowMode::Maximized, area(2000, 10, 1200, 900), ui::DisplayId{7}}},
        Case{"exactly_the_work_area", WindowPlacement{0, 0, 1920, 1040, WindowMode::Fullscreen}, kTwoMonitors,
             {WindowMode::Fullscreen, area(0, 0, 1920, 1040), ui::DisplayId{3}}},
        Case{"too_narrow", WindowPlacement{100, 50, 959, 600, WindowMode::Windowed}, kTwoMonitors, kCentred},
        Case{"too_low", WindowPlacement{100, 50, 1000, 479, WindowMode::Windowed}, kTwoMonitors, kCentred},
        Case{"minimum_size", WindowPlacement{100, 50, 960, 480, WindowMode::Windowed}, kTwoMonitors,
             {WindowMode::Windowed, area(100, 50, 960, 480), ui::DisplayId{3}}},
        Case{"right_edge_one_pixel_out", WindowPlacement{2721, 0, 1200, 800, WindowMode::Windowed}, kTwoMonitors,
             kCentred},
        Case{"into_the_task_bar", WindowPlacement{0, 241, 1200, 800, WindowMode::Windowed}, kTwoMonitors, kCentred},
        Case{"straddles_two_monitors", WindowPlacement{1500, 0, 1200, 800, WindowMode::Windowed}, kTwoMonitors,
             kCentred},
        Case{"left_of_every_display", WindowPlacement{-5, 0, 1200, 800, WindowMode::Windowed}, kTwoMonitors,
             kCentred},
        Case{"not_finite", WindowPlacement{kNan, 0, 1200, 800, WindowMode::Windowed}, kTwoMonitors, kCentred},
        Case{"infinite_width", WindowPlacement{0, 0, kInf, 800, WindowMode::Windowed}, kTwoMonitors, kCentred},
        Case{"small_primary_is_filled", std::nullopt, {display(1, area(0, 0, 1100, 700), true)},
             {WindowMode::Windowed, area(0, 0, 1100, 700), std::nullopt}},
        Case{"offset_primary", std::nullopt, {display(1, area(-1920, 100, 1920, 1000), true)},
             {WindowMode::Windowed, area(-1560, 200, 1200, 800), std::nullopt}},
        Case{"saved_maximized_falls_back_windowed", WindowPlacement{5000, 0, 1200, 800, WindowMode::Maximized},
             kTwoMonitors, kCentred},
        Case{"no_primary", std::nullopt, {display(1, area(0, 0, 1920, 1040), false)},
             {WindowMode::Windowed, area(0, 0, 1200, 800), std::nullopt}},
        Case{"no_display", WindowPlacement{0, 0, 1200, 800, WindowMode::Windowed}, {},
             {WindowMode::Windowed, area(0, 0, 1200, 800), std::nullopt}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tesk::presentation::window_placement
