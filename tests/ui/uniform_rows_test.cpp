// Runs of equally high rows inside a longer scrolling column: the run takes the room of all its
// rows, but only those in the column's viewport (and a few beyond each edge) are built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

struct WindowCase {
    std::string name;
    float rows_top, row_height;
    std::size_t count;
    float view_top, view_bottom;
    std::size_t overscan;
    RowRange expected;
};

class RowsInView : public ::testing::TestWithParam<WindowCase> {};

TEST_P(RowsInView, CoversTheWindowWithinTheRun) {
    const auto& c = GetParam();
    // The band is measured from the run's first row.
    const std::vector<float> heights{c.row_height};
    EXPECT_EQ(RowKinds::uniform(c.count).visible_range(heights, c.view_top - c.rows_top, c.view_bottom - c.view_top,
                                                       c.overscan),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    UniformRows, RowsInView,
    ::testing::Values(
        // 20 px rows from y = 0, a 100 px window.
        WindowCase{"top", 0, 20, 1000, 0, 100, 0, {0, 5}},
        WindowCase{"top_with_overscan_stops_at_the_first_row", 0, 20, 1000, 0, 100, 2, {0, 7}},
        WindowCase{"rows_cut_at_both_edges", 0, 20, 1000, 30, 130, 0, {1, 7}},
        WindowCase{"middle_with_overscan", 0, 20, 1000, 10000, 10100, 2, {498, 507}},
        WindowCase{"bottom_with_overscan_stops_at_the_last_row", 0, 20, 1000, 19900, 20000, 2, {993, 1000}},
        // The run starts further down its column, under a header.
        WindowCase{"run_below_the_window", 500, 20, 1000, 0, 100, 2, {0, 0}},
        WindowCase{"run_starting_inside_the_window", 60, 20, 1000, 0, 100, 0, {0, 2}},
        WindowCase{"run_ending_at_the_window_top", 0, 20, 10, 200, 300, 2, {0, 0}},
        WindowCase{"run_ending_inside_the_window", 0, 20, 10, 150, 300, 2, {5, 10}},
        WindowCase{"a_row_touching_the_edge_does_not_show", 100, 20, 10, 0, 100, 0, {0, 0}},
        WindowCase{"no_rows", 0, 20, 0, 0, 100, 2, {0, 0}},
        WindowCase{"rows_without_height", 0, 0, 1000, 0, 100, 2, {0, 0}},
        WindowCase{"empty_window", 0, 20, 1000, 50, 50, 2, {0, 0}}),
    [](const auto& test_info) { return test_info.param.name; });

// A 100 px high column: a 30 px header, a run of rows, a 40 px footer.
struct ColumnFixture {
    UiHarness h;
    ScrollHandle scroll;
    std::size_t count = 1000;
    std::vector<RowRange> asked;
    std::vector<std::size_t> clicked;
    bool padded_text_rows = false;

    explicit ColumnFixture(bool text_rows = false) : padded_text_rows(text_rows) {
        h.open_tree([this](Window&, App&) -> Element {
            return div().size_full().flex_col().child(
                div()
                    .id("column")
                    .flex_col()
                    .h(px(100))
                    .w(px(200))
                    .flex_shrink_0()
                    .overflow_y_scroll()
                    .track_scroll(scroll)
                    .child(div().id("header").h(px(30)).flex_shrink_0())
                    .child(list_in_flow(count, [this](std::size_t start, std::size_t end, Window&, App&) {
                        asked.push_back({start, end});
                        std::vector<Element> rows;
                        for (std::size_t i = start; i < end; ++i) {
                            auto row = div().id(ElementId("row", i)).on_click(
                                [this, i](const ClickEvent&, Window&, App&) { clicked.push_back(i); });
                            row = padded_text_rows ? std::move(row).py(px(2)) : std::move(row).h(px(20));
                            rows.push_back(std::move(row).child(text("row " + std::to_string(i))));
                        }
                        return rows;
                    }))
                    .child(div().id("footer").h(px(40)).flex_shrink_0()));
        });
    }
    // The range built for the frame (the last call; the first row is also asked for alone, to
    // measure the row height).
    RowRange built() const { return asked.back(); }
    std::vector<std::string> painted_texts() {
        std::vector<std::string> texts;
        for (const auto& record : h.window().elements())
            if (record.kind == NodeKind::Text) texts.push_back(record.text);
        return texts;
    }
    void scroll_to(float y) {
        asked.clear();
        scroll.set_offset({0, y});
        h.window().request_redraw();
        h.settle();
    }
};

TEST(UniformRows, TakeTheRoomOfAllRowsButBuildOnlyThoseInView) {
    ColumnFixture f;
    EXPECT_FLOAT_EQ(f.scroll.max_offset().height, 30 + 1000 * 20 + 40 - 100);
    // Rows 0 to 3 reach into the 70 px under the header; two more are built below.
    EXPECT_EQ(f.built(), (RowRange{0, 6}));

    // The middle: rows laid out where they would stand in a column of all of them.
    f.scroll_to(-(30 + 500 * 20 + 10));
    EXPECT_EQ(f.built(), (RowRange{498, 508}));
    const auto row500 = f.h.window().bounds_of(ElementId("row", 500));
    ASSERT_TRUE(row500.has_value());
    EXPECT_FLOAT_EQ(row500->origin.y, -10);
    EXPECT_FLOAT_EQ(row500->size.height, 20);
    EXPECT_FLOAT_EQ(row500->size.width, 200);
    EXPECT_FALSE(f.h.window().bounds_of(ElementId("row", 0)).has_value());

    // The end: the last rows and the footer show; the offset clamps to the extent.
    f.scroll_to(-1e9f);
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -(30 + 1000 * 20 + 40 - 100));
    EXPECT_EQ(f.built(), (RowRange{995, 1000}));
    EXPECT_EQ(f.painted_texts().back(), "row 999");
    // The footer follows the last row, at the bottom of the 100 px column.
    const auto footer = f.h.window().bounds_of("footer");
    ASSERT_TRUE(footer.has_value());
    EXPECT_FLOAT_EQ(footer->origin.y, 60);
}

TEST(UniformRows, NoRowIsBuiltWhileTheRunIsOutOfView) {
    ColumnFixture f;
    f.scroll_to(-1e9f);
    f.count = 0;  // rebuilt with an empty run: nothing is asked for
    f.scroll_to(0);
    EXPECT_TRUE(f.asked.empty());
    EXPECT_FLOAT_EQ(f.scroll.max_offset().height, 0);
}

TEST(UniformRows, RowHeightComesFromTheFirstRowsContent) {
    ColumnFixture f(true);
    const auto row0 = f.h.window().bounds_of(ElementId("row", 0));
    ASSERT_TRUE(row0.has_value());
    const float row_h = row0->size.height;
    ASSERT_GT(row_h, 4);
    EXPECT_FLOAT_EQ(f.scroll.max_offset().height, 30 + 1000 * row_h + 40 - 100);
    f.scroll_to(-(30 + 300 * row_h));
    const auto row300 = f.h.window().bounds_of(ElementId("row", 300));
    ASSERT_TRUE(row300.has_value());
    EXPECT_NEAR(row300->origin.y, 0, 0.01);
}

TEST(UniformRows, ClicksReachTheRowUnderThePointerAfterScrolling) {
    ColumnFixture f;
    f.h.input().click({50, 35});  // row 0, under the header
    f.scroll_to(-(30 + 200 * 20));
    f.h.input().click({50, 45});  // rows 200 and 201 show, 20 px each
    f.h.input().click({50, 10});
    EXPECT_EQ(f.clicked, (std::vector<std::size_t>{0, 202, 200}));

    // The wheel over the column scrolls it, and the rows follow.
    f.h.input().scroll({50, 50}, {0, -100});
    f.h.settle();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -(30 + 205 * 20));
    EXPECT_EQ(f.built().start, 203u);
}

TEST(UniformRows, PressAndReleaseOnDifferentRowsIsNoClick) {
    ColumnFixture f;
    f.h.input().mouse_down({50, 50});  // row 1
    f.scroll_to(-20);
    f.h.input().mouse_up({50, 50});  // row 2 is there now
    EXPECT_TRUE(f.clicked.empty());
}

TEST(UniformRows, OutsideAScrollContainerTheRowsInTheWindowAreBuilt) {
    UiHarness h;
    std::vector<RowRange> asked;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().flex_col().overflow_hidden().child(
            list_in_flow(100000, [&](std::size_t start, std::size_t end, Window&, App&) {
                asked.push_back({start, end});
                std::vector<Element> rows;
                for (std::size_t i = start; i < end; ++i) rows.push_back(div().h(px(20)));
                return rows;
            }));
    });
    ASSERT_FALSE(asked.empty());
    const float window_h = h.window().viewport_size().height;
    EXPECT_EQ(asked.back(), (RowRange{0, static_cast<std::size_t>(std::ceil(window_h / 20)) + kFlowListOverscan}));
}

}  // namespace
}  // namespace tesk::ui
