/*
 * Checks the scrollbar in two steps: first the arithmetic from strip length, scroll range and
 * offset to the thumb and back, then the painted element under simulated mouse input. Offsets are
 * zero at the top and run negative down to minus the scroll range. The element and the content it
 * scrolls share one ScrollHandle, so the tests press on the strip and read the result from that
 * handle. Input has to settle before the handle or the scene is read.
 */
#include <gtest/gtest.h>

#include "presentation/scrollbar/scrollbar.hpp"
#include "support/ui/ui_harness.hpp"

namespace tesk::presentation::scrollbar {
namespace {

TEST(ScrollbarGeometry, ThumbLengthAndPosition) {
    struct Case {
        float strip, max_scroll, offset;
        std::optional<float> thumb, start;
    };
    // The proportional length is strip * strip / (strip + max_scroll): 600 * 600 / 1200 = 300. For
    // a range of 60000 that would be about 6, so the minimum of 24 applies; a strip of 40 is too
    // short for it and gets half its length, 20.
    const std::vector<Case> cases{
        {600, 0, 0, std::nullopt, std::nullopt},       // nothing to scroll
        {0, 500, 0, std::nullopt, std::nullopt},       // no strip
        {40, 100000, 0, 20, 0},                        // a / 2 below 24
        {600, 60000, 0, 24, 0},                        // the minimum
        {600, 600, 0, 300, 0},                         // proportional
        {600, 600, -300, 300, 150},                    // half way
        {600, 600, -600, 300, 300},                    // at the end
        {600, 600, -900, 300, 300},                    // past the end: clamped
        {600, 600, 50, 300, 0},                        // above the top: clamped
    };
    for (const auto& c : cases) {
        const auto g = scrollbar_geometry(c.strip, c.max_scroll, c.offset);
        // Both sides must agree on whether there is a thumb at all, because the expected values
        // are dereferenced below.
        ASSERT_EQ(g.has_value(), c.thumb.has_value()) << c.strip << " " << c.max_scroll;
        if (!g) continue;
        EXPECT_FLOAT_EQ(g->thumb_length, *c.thumb);
        EXPECT_FLOAT_EQ(g->thumb_start, *c.start);
        // Travel is the distance the thumb's start can move, so strip 600 with thumb 300 leaves
        // 300.
        EXPECT_FLOAT_EQ(g->travel, c.strip - *c.thumb);
    }
}

// The grab point is the distance from the thumb's start to the pointer, and a drag keeps it
// constant.
TEST(ScrollbarGeometry, PressesOnTrackAndThumb) {
    const auto g = *scrollbar_geometry(600, 600, -300);  // thumb 150..450, travel 300
    // On the thumb (its ends included) the grab point is kept; on the track the thumb centres.
    EXPECT_FLOAT_EQ(grab_for_press(g, 150), 0);
    EXPECT_FLOAT_EQ(grab_for_press(g, 450), 300);
    EXPECT_FLOAT_EQ(grab_for_press(g, 200), 50);
    // 100 lies above the thumb, so the result is half its length, 300 / 2, and not a distance from
    // its start.
    EXPECT_FLOAT_EQ(grab_for_press(g, 100), 150);
    EXPECT_FLOAT_EQ(grab_for_press(g, 500), 150);
    // Offsets follow the pointer and are pinned at both ends.
    EXPECT_FLOAT_EQ(offset_for_pointer(g, 300, 150), -300);
    // The thumb start is pointer minus grab: 225 of 300 travel is three quarters, and three
    // quarters of 600 gives -450.
    EXPECT_FLOAT_EQ(offset_for_pointer(g, 225, 0), -450);
    EXPECT_FLOAT_EQ(offset_for_pointer(g, 0, 150), 0);
    // The wanted start, 9850, is far beyond the travel and is held at the full range.
    EXPECT_FLOAT_EQ(offset_for_pointer(g, 10000, 150), -600);
}

// A list of 1000 rows of 20 px in a 400 px high box, with the scrollbar over its right edge.
class ScrollbarListTest : public ::testing::Test {
protected:
    ScrollbarListTest() {
        h.open_tree([this](ui::Window&, ui::App&) -> ui::Element {
            return ui::div().size_full().child(
                ui::div()
                    .id("box")
                    .relative()
                    .w(ui::px(300))
                    .h(ui::px(400))
                    .child(ui::list("rows", 1000,
                                            [](std::size_t start, std::size_t end, ui::Window&, ui::App&) {
                                                // The list asks for a range of rows, end excluded,
                                                // so the builder must return exactly end - start
                                                // elements.
                                                std::vector<ui::Element> rows;
                                                for (std::size_t i = start; i < end; ++i) {
                                                    rows.push_back(ui::div().h(ui::px(20)).child(
                                                        ui::text(std::to_string(i))));
                                                }
                                                return rows;
                                            })
                               .track_scroll(handle)
                               .size_full())
                    .child(scrollbar("rows-thumb-grab", handle, colors)));
        });
        h.settle();
    }
    // The strip covers x from 289 to 300, so 295 falls well inside it for every y in the box.
    ui::Point strip_point(float y) { return {300 - 5, y}; }

    // The tree builder reads colors and handle through this. Members are destroyed in reverse
    // order, so with h declared last the harness goes before the data its tree uses.
    theme::ThemeColors colors = theme::theme_colors(theme::BUILTIN_THEMES[0]);
    ui::ScrollHandle handle;
    tesk::test::UiHarness h;
};

TEST_F(ScrollbarListTest, StripSitsOverTheRightEdgeAndPaintsTheThumb) {
    const auto strip = h.window().bounds_of("rows-thumb-grab");
    ASSERT_TRUE(strip);
    EXPECT_EQ(*strip, ui::Bounds::from_xywh(289, 0, 11, 400));
    EXPECT_FLOAT_EQ(handle.max_offset().height, 1000 * 20 - 400);
    // Without this flag a scene that holds no thumb would pass, since the checks in the loop run
    // only on a match.
    bool thumb = false;
    for (const auto& layer : h.window().scene().layers) {
        for (const auto& p : layer.primitives) {
            // The thumb is recognised by its fill colour alone, whatever layer it is painted in.
            if (const auto* q = std::get_if<ui::Quad>(&p.shape); q && q->background == colors.muted_text) {
                thumb = true;
                // 400 * 400 / 20000 would be 8 px, so the minimum length of 24 shows. The 5 px
                // wide thumb leaves 3 px of the 11 px strip on each side.
                EXPECT_EQ(q->bounds, ui::Bounds::from_xywh(292, 0, 5, 24));
                EXPECT_EQ(q->corner_radii, ui::Corners::all(2.5f));
            }
        }
    }
    EXPECT_TRUE(thumb);
}

TEST_F(ScrollbarListTest, TrackPressJumpsAndDragKeepsTheGrabPoint) {
    const float max = handle.max_offset().height;  // 19600, thumb 24, travel 376
    h.input().mouse_down(strip_point(200));
    h.settle();
    // A press on the track centres the thumb: its start is 200 - 12 = 188, half of the travel of
    // 376, so the offset is -9800.
    EXPECT_FLOAT_EQ(handle.offset().y, -(200.0f - 12) / 376 * max);
    ui::PressedButtons left;
    left.set(ui::MouseButton::Left, true);
    h.input().mouse_move(strip_point(250), left);
    h.settle();
    // The grab point of 12 from the press still holds, which puts the thumb's start at 238.
    EXPECT_FLOAT_EQ(handle.offset().y, -(250.0f - 12) / 376 * max);
    // Past the end: pinned at the bottom, also outside the strip.
    h.input().mouse_move(ui::Point{600, 900}, left);
    h.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -max);
    h.input().mouse_up(ui::Point{600, 900});
    h.settle();
    // Were the drag still active, this move near the top would bring the offset back to 0.
    h.input().mouse_move(strip_point(10));
    h.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -max) << "the drag ended with the release";
}

TEST_F(ScrollbarListTest, AMoveWithoutTheButtonEndsTheDrag) {
    h.input().mouse_down(strip_point(100));
    h.settle();
    const float after_press = handle.offset().y;
    // The release happened outside the window; the first move back in ends the drag.
    h.input().mouse_move(strip_point(300), ui::PressedButtons{});
    h.settle();
    // A drag that went on would have scrolled to the offset for y = 300, far below the one for
    // 100.
    EXPECT_FLOAT_EQ(handle.offset().y, after_press);
}

// The same point pressed without Alt scrolls the list to its middle, so an offset of 0 shows that
// the modifier alone makes the difference.
TEST_F(ScrollbarListTest, AltPressDoesNotScrollAndAListThatFitsTakesNoPress) {
    ui::Modifiers alt;
    alt.alt = true;
    h.input().mouse_down(strip_point(200), ui::MouseButton::Left, alt);
    h.input().mouse_up(strip_point(200), ui::MouseButton::Left, alt);
    h.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, 0);
}

// Content of 100 px in a box of 400 px leaves no scroll range, so there is no geometry to paint or
// to press.
TEST(ScrollbarFits, NoThumbAndNoPressWhenNothingScrolls) {
    tesk::test::UiHarness h;
    ui::ScrollHandle handle;
    const auto colors = theme::theme_colors(theme::BUILTIN_THEMES[0]);
    // Counts presses that reach the outer element, which holds both the box and the scrollbar.
    int presses = 0;
    h.open_tree([&](ui::Window&, ui::App&) -> ui::Element {
        return ui::div()
            .size_full()
            .on_mouse_down(ui::MouseButton::Left, [&](const ui::MouseDownEvent&, ui::Window&, ui::App&) { ++presses; })
            .child(ui::div()
                       .relative()
                       .w(ui::px(300))
                       .h(ui::px(400))
                       .child(ui::div().id("short").overflow_y_scroll().track_scroll(handle).size_full().child(
                           ui::div().h(ui::px(100))))
                       .child(scrollbar("thumb", handle, colors)));
    });
    h.settle();
    // The point lies where the strip would be if the content overflowed.
    h.input().click(ui::Point{295, 50});
    h.settle();
    EXPECT_EQ(presses, 1) << "the press went through to what lies below";
    for (const auto& layer : h.window().scene().layers) {
        for (const auto& p : layer.primitives) {
            const auto* q = std::get_if<ui::Quad>(&p.shape);
            EXPECT_FALSE(q && q->background == colors.muted_text);
        }
    }
}

}  // namespace
}  // namespace tesk::presentation::scrollbar
