/*
 * Checks the arithmetic that pulls a dragged window to the edges of a work area, and the choice of
 * the display it belongs to. The functions get plain rectangles and return offsets or a display,
 * so no real window is needed. The threshold grows with the DPI, and the offsets are worked out
 * separately for each axis.
 */
#include <gtest/gtest.h>

#include "presentation/window_placement/edge_snapping.hpp"

namespace tesk::presentation::window_placement {
namespace {

// PixelRect stores edges, so position and size are turned into left, top, right and bottom.
PixelRect at(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { return {x, y, x + w, y + h}; }

TEST(EdgeSnapping, ThresholdByDpi) {
    // The distance scales from 12 px at 96 DPI: 12 * 120 / 96 = 15.
    EXPECT_EQ(snap_threshold(96), 12);
    EXPECT_EQ(snap_threshold(120), 15);
    EXPECT_EQ(snap_threshold(144), 18);
    EXPECT_EQ(snap_threshold(192), 24);
}

TEST(EdgeSnapping, OffsetsPerAxis) {
    const PixelRect work = at(0, 0, 1920, 1040);
    const PixelRect none{};  // window and frame alike: no invisible border
    struct Case {
        const char* what;
        PixelRect proposed;
        PixelRect work_area;
        PixelRect window, frame;
        SnapOffsets expected;
    };
    // A window with invisible 7 px borders left, right and bottom, as some systems draw them.
    const PixelRect bordered_window = at(100, 100, 1214, 807);
    // Compared with the window, the frame is inset by 7 on the left, right and bottom and by 0 at
    // the top. A window proposed at x = -4 thus shows its frame at 3 and has to move by -3.
    const PixelRect bordered_frame = at(107, 100, 1200, 800);
    // Offsets are what to add to the proposed position, negative for left and up. The threshold is
    // inclusive. For the tie, a 1900 px window at 5 in a 1910 px area has 5 px on both sides; at 6
    // the right gap is 4, so it moves right.
    const std::vector<Case> cases{
        {"12 px from the left edge snaps", at(12, 300, 1000, 600), work, none, none, {-12, 0}},
        {"13 px does not", at(13, 300, 1000, 600), work, none, none, {0, 0}},
        {"past the left edge pulls back", at(-10, 300, 1000, 600), work, none, none, {10, 0}},
        {"right edge", at(1920 - 1000 - 5, 300, 1000, 600), work, none, none, {5, 0}},
        {"top edge", at(400, 8, 1000, 600), work, none, none, {0, -8}},
        {"bottom edge above the task bar", at(400, 1040 - 600 + 11, 1000, 600), work, none, none, {0, -11}},
        {"both axes", at(3, 1040 - 600 - 4, 1000, 600), work, none, none, {-3, 4}},
        {"equal distances: the left edge wins", at(5, 300, 1910 - 10, 600), at(0, 0, 1910, 1040), none, none, {-5, 0}},
        {"nearer right edge wins", at(6, 300, 1910 - 10, 600), at(0, 0, 1910, 1040), none, none, {4, 0}},
        {"a second monitor's work area", at(1925, 200, 800, 600), at(1920, 0, 1280, 1024), none, none, {-5, 0}},
        {"the visible frame snaps, not the border", at(-4, 300, 1214, 807), work, bordered_window, bordered_frame, {-3, 0}},
        {"far from every edge", at(400, 300, 1000, 600), work, none, none, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snap_offsets(c.proposed, c.work_area, c.window, c.frame, 12), c.expected) << c.what;
    }
}

TEST(EdgeSnapping, NearestDisplayIsTheOneOverlappedMostElseTheClosest) {
    std::vector<ui::Display> displays(2);
    displays[0].id = {1};
    displays[0].bounds = ui::Bounds::from_xywh(0, 0, 1920, 1080);
    displays[1].id = {2};
    displays[1].bounds = ui::Bounds::from_xywh(1920, 0, 1280, 1024);
    // The window spans 1500 to 2300, with 420 px on the first display and 380 on the second.
    // Starting at 1800 it has 120 and 680, so the second wins.
    EXPECT_EQ(nearest_display(displays, ui::Bounds::from_xywh(1500, 100, 800, 600))->id, ui::DisplayId{1});
    EXPECT_EQ(nearest_display(displays, ui::Bounds::from_xywh(1800, 100, 800, 600))->id, ui::DisplayId{2});
    // Nothing overlaps here; the second display ends at 3200 and is the closer one.
    EXPECT_EQ(nearest_display(displays, ui::Bounds::from_xywh(3500, 100, 200, 200))->id, ui::DisplayId{2});
    EXPECT_FALSE(nearest_display({}, ui::Bounds::from_xywh(0, 0, 10, 10)));
}

}  // namespace
}  // namespace tesk::presentation::window_placement
