/*
 * Draws lists and scroll containers in a test window, scrolls them through a ScrollHandle or a
 * simulated wheel, and checks offsets, built row ranges, hover and clicks. The trees capture the
 * tests' variables by reference, so a changed row count or flag takes effect at the next frame.
 * After writing to a handle or variable a test must request a redraw and settle before it reads
 * anything back; after wheel input settling is enough. Offsets are zero at the start of the
 * content and grow negative towards its end, down to minus the maximum offset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

// A 100 px high list of 20 px rows; records the ranges it was asked for.
struct ListFixture {
    UiHarness h;
    ScrollHandle scroll;
    // Read anew at each render through the captured `this`, so a test can resize the list and call
    // redraw().
    std::size_t count = 1000;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;

    // The tree's closures keep `this`, so the fixture has to stay at the address where it was
    // built; a copy would still feed the first object's ranges.
    ListFixture() {
        h.open_tree([this](Window&, App&) -> Element {
            return div().size_full().flex_col().child(
                div().h(px(100)).flex_shrink_0().child(
                    list("list", count,
                                 [this](std::size_t start, std::size_t end, Window&, App&) {
                                     ranges.emplace_back(start, end);
                                     std::vector<Element> rows;
                                     // Ids use the index in the whole list, not the place within
                                     // the range, so a row can be looked up by the same id at any
                                     // offset.
                                     for (std::size_t i = start; i < end; ++i)
                                         rows.push_back(div().id(ElementId("row", i)).h(px(20)).child(
                                             text("row " + std::to_string(i))));
                                     return rows;
                                 })
                        .track_scroll(scroll)
                        .size_full()));
        });
    }
    // Needs at least one recorded call, as back() on an empty vector is undefined. Earlier frames'
    // ranges stay in front of the last one.
    std::pair<std::size_t, std::size_t> shown() const { return ranges.back(); }
    void redraw() {
        h.window().request_redraw();
        h.settle();
    }
};

// The offset asked for, the offset left after clamping, and the half-open range of rows then
// built. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct RangeCase {
    std::string name;
    float offset_y;
    float expected_offset;
    std::size_t start, end;
};

class VisibleRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(VisibleRange, FollowsTheClampedOffset) {
    const auto& c = GetParam();
    ListFixture f;
    f.scroll.set_offset({0, c.offset_y});
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, c.expected_offset);
    EXPECT_EQ(f.shown(), std::make_pair(c.start, c.end));
    EXPECT_FLOAT_EQ(f.scroll.max_offset().height, 1000 * 20 - 100);
    EXPECT_FLOAT_EQ(f.scroll.item_height(), 20);
}

// The 100 px window at offset -10 covers content from 10 to 110, which cuts rows 0 and 5, hence 0
// to 6. At -1000 it covers 1000 to 1100; row 55 starts exactly at the lower edge and is left out.
// No rows are built beyond the edges.
INSTANTIATE_TEST_SUITE_P(UniformList, VisibleRange,
                         ::testing::Values(RangeCase{"top", 0, 0, 0, 5}, RangeCase{"above_top_clamps", 50, 0, 0, 5},
                                           RangeCase{"half_row", -10, -10, 0, 6},
                                           RangeCase{"exact_rows", -1000, -1000, 50, 55},
                                           RangeCase{"bottom", -19900, -19900, 995, 1000},
                                           RangeCase{"past_bottom_clamps", -50000, -19900, 995, 1000}),
                         [](const ::testing::TestParamInfo<RangeCase>& p) { return p.param.name; });

// At -1010 the window starts halfway through row 50, so row 51 lands at 1020 - 1010 = 10. Row 49
// ends at 1000, above the window, and so has no bounds.
TEST(UniformList, RowsAreLaidOutAtTheirIndexMinusTheOffset) {
    ListFixture f;
    f.scroll.set_offset({0, -1010});
    f.redraw();
    auto b = f.h.window().bounds_of(ElementId("row", 51));
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->origin.y, 51 * 20 - 1010);
    EXPECT_FALSE(f.h.window().bounds_of(ElementId("row", 49)));
}

// Row 500 has its middle at 10010; less half the viewport that gives 9960. Row 0 would need 10 -
// 50 = -40 and row 999 would need 19940, so both stop at the ends, 0 and 19900.
TEST(UniformList, ScrollToItemCentresAndClamps) {
    ListFixture f;
    f.scroll.scroll_to_item_centered(500);
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -(500 * 20 + 10 - 50));
    f.scroll.scroll_to_item_centered(0);
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, 0);
    f.scroll.scroll_to_item_centered(999);
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -19900);
}

TEST(UniformList, WheelScrollsAndClampsAtTheEnds) {
    ListFixture f;
    f.h.input().scroll({50, 50}, {0, -45});
    f.h.settle();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -45);
    // From -45 this would reach 955, past the top, so the offset stops at 0.
    f.h.input().scroll({50, 50}, {0, 1000});
    f.h.settle();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, 0);
}

TEST(UniformList, AWheelNotchUnderAStillPointerDrawsOneFrameWithTheNewRowHovered) {
    const Rgba hot = rgb(0x00ff00);
    UiHarness h;
    ScrollHandle scroll;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().flex_col().child(div().h(px(100)).flex_shrink_0().child(
            list("list", 100,
                 [&](std::size_t start, std::size_t end, Window&, App&) {
                     std::vector<Element> rows;
                     for (std::size_t i = start; i < end; ++i)
                         rows.push_back(div().id(ElementId("row", i)).h(px(20)).hover([&](HoverStyle& s) {
                             s.background = hot;
                         }));
                     return rows;
                 })
                .track_scroll(scroll)
                .size_full()));
    });
    // Settles the hover on row 0 before the frames are counted, so that the pointer's own move
    // adds none to the wheel's count.
    h.input().mouse_move({50, 10});
    h.settle();
    ASSERT_EQ(h.window().bounds_of(ElementId("row", 0))->origin.y, 0);
    const auto frames = h.window().frame_count();
    h.input().scroll({50, 10}, {0, -40});
    h.settle();
    EXPECT_EQ(h.window().frame_count(), frames + 1);
    // No further frame may be pending either, or the hover would only be catching up in a second
    // one.
    EXPECT_FALSE(h.window().needs_redraw());
    // The row that moved under the pointer is the one drawn hovered, in that same frame.
    const Bounds under = *h.window().bounds_of(ElementId("row", 2));
    EXPECT_TRUE(under.contains(Point{50, 10}));
    std::size_t hot_quads = 0;
    for (const auto& layer : h.window().scene().layers)
        for (const auto& p : layer.primitives)
            if (const auto* q = std::get_if<Quad>(&p.shape); q && q->background == hot) {
                ++hot_quads;
                EXPECT_EQ(q->bounds, under);
            }
    EXPECT_EQ(hot_quads, 1u);
}

TEST(UniformList, ShrinkingTheListClampsTheOffset) {
    ListFixture f;
    f.scroll.set_offset({0, -10000});
    f.redraw();
    // Ten rows are 200 px, so the furthest offset is -100 and rows 5 to 10 show.
    f.count = 10;
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -100);
    EXPECT_EQ(f.shown(), std::make_pair(std::size_t{5}, std::size_t{10}));
    // With no content the maximum is 0, not the negative 0 - 100.
    f.count = 0;
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, 0);
    EXPECT_FLOAT_EQ(f.scroll.max_offset().height, 0);
}

// A full-window list of `count` 20 px rows, "short" except row 7, which is 400 characters long;
// row 7 sizes the list's width.
void open_lines(UiHarness& h, ScrollHandle& scroll, std::size_t count) {
    // The closure is kept for later renders, after this function has returned: `count` is
    // therefore copied, while `scroll` refers to the caller's handle, which must live as long as
    // the tree is drawn.
    h.open_tree([&scroll, count](Window&, App&) -> Element {
        return div().size_full().child(
            list("lines", count,
                         [](std::size_t start, std::size_t end, Window&, App&) {
                             std::vector<Element> rows;
                             for (std::size_t i = start; i < end; ++i)
                                 rows.push_back(div().h(px(20)).child(
                                     text(i == 7 ? std::string(400, 'x') : "short").whitespace_nowrap()));
                             return rows;
                         })
                .horizontal_sizing_item(7)
                .track_scroll(scroll)
                .size_full());
    });
}

TEST(UniformList, HorizontalContentWidthComesFromTheSizingItem) {
    UiHarness h;
    ScrollHandle scroll;
    open_lines(h, scroll, 100);
    // 400 characters of 8 px (half of the 16 px default size) in a 1280 px viewport.
    EXPECT_FLOAT_EQ(scroll.max_offset().width, 400 * 8 - 1280);
}

TEST(UniformList, ShiftWheelScrollsSidewaysWhenBothAxesScroll) {
    UiHarness h;
    ScrollHandle scroll;
    open_lines(h, scroll, 1000);
    // Without room to scroll down, y would stay at 0 anyway and the check after the shifted wheel
    // would prove nothing.
    ASSERT_GT(scroll.max_offset().height, 0);
    Modifiers shift;
    shift.shift = true;
    h.input().scroll({50, 50}, {0, -30}, shift);
    h.settle();
    EXPECT_FLOAT_EQ(scroll.offset().x, -30);
    EXPECT_FLOAT_EQ(scroll.offset().y, 0);
    h.input().scroll({50, 50}, {0, -30});
    h.settle();
    EXPECT_FLOAT_EQ(scroll.offset().y, -30);
}

TEST(UniformList, PressAndReleaseOnDifferentItemsIsNoClickEvenAtTheSamePlace) {
    UiHarness h;
    ScrollHandle scroll;
    std::vector<std::size_t> clicked;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().child(
            list("rows", 100,
                         [&clicked](std::size_t start, std::size_t end, Window&, App&) {
                             std::vector<Element> rows;
                             for (std::size_t i = start; i < end; ++i)
                                 rows.push_back(div().h(px(20)).on_click(
                                     [&clicked, i](const ClickEvent&, Window&, App&) { clicked.push_back(i); }));
                             return rows;
                         })
                .track_scroll(scroll)
                .size_full());
    });
    h.input().mouse_down({10, 50});
    // The press at y 50 fell on row 2 (40 to 60). Moving the content up by 20 puts row 3 under the
    // same point before the release.
    scroll.set_offset({0, -20});
    h.window().request_redraw();
    h.settle();
    h.input().mouse_up({10, 50});
    EXPECT_TRUE(clicked.empty());
    // A whole click on the spot does register, so the empty result above is not due to rows that
    // cannot be clicked.
    h.input().click({10, 50});
    EXPECT_EQ(clicked, (std::vector<std::size_t>{3}));
}

TEST(ScrollContainer, OffsetKeptUnderItsIdAcrossRenders) {
    UiHarness h;
    int renders = 0;
    h.open_tree([&](Window&, App&) -> Element {
        ++renders;
        std::vector<Element> rows;
        // Without flex_shrink_0 the rows could be squeezed into the pane's 300 px, leaving nothing
        // to scroll.
        for (int i = 0; i < 50; ++i) rows.push_back(div().h(px(30)).flex_shrink_0());
        return div().size_full().child(div().id("pane").flex_col().h(px(300)).w(px(200)).overflow_y_scroll().children(
            std::move(rows)));
    });
    h.input().scroll({100, 100}, {0, -120});
    h.settle();
    h.window().request_redraw();
    h.settle();
    // The opening, the wheel and the explicit request each draw the tree, so the offset has
    // outlived divs that were built anew.
    EXPECT_GE(renders, 3);
    auto* state = h.window().element_state_at(GlobalElementId{{"pane"}});
    ASSERT_NE(state, nullptr);
    // The pane was given no handle, so its own is fetched from the window's state. The copy shares
    // its offset with the stored one: it shows the later wheel's result, clamped to -(1500 - 300),
    // without being fetched again.
    auto handle = std::any_cast<ScrollHandle>(*state);
    EXPECT_FLOAT_EQ(handle.offset().y, -120);
    EXPECT_FLOAT_EQ(handle.max_offset().height, 50 * 30 - 300);
    h.input().scroll({100, 100}, {0, -5000});
    h.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -1200);
}

TEST(ElementState, DroppedOnceNoFrameAsksForIt) {
    UiHarness h;
    bool ask = true;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().child(canvas([](Bounds, Window&, App&) {},
                                              [&](Bounds, Window& w, App&) {
                                                  // The state starts as a zero int when first asked
                                                  // for, so the opening frame and one redraw leave it
                                                  // at 2.
                                                  if (ask) ++w.element_state<int>("drag");
                                              }));
    });
    h.window().request_redraw();
    h.settle();
    auto* s = h.window().element_state_at(GlobalElementId{{"drag"}});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::any_cast<int>(*s), 2);
    ask = false;
    for (int i = 0; i < 3; ++i) {
        h.window().request_redraw();
        h.settle();
    }
    EXPECT_EQ(h.window().element_state_at(GlobalElementId{{"drag"}}), nullptr);
}

}  // namespace
}  // namespace tesk::ui
