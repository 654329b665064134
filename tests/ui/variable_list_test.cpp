// A list of rows of a few kinds: it shows what a scroll container with the same rows shows, while
// building only the rows in view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

// Every seventh row is a header: a padded text whose height the list measures. The others are
// 20 px items with an id and a click listener.
bool is_header(std::size_t i) { return i % 7 == 0; }

// Both list and scroll container get their rows from here, so any difference between them comes
// from the container. Headers carry no id, so tests can look up only items by ElementId and must
// find a header by its text. The listener keeps the raw clicked pointer, so the vector must
// outlive the built rows.
Element make_row(std::size_t i, std::vector<std::size_t>* clicked) {
    if (is_header(i)) return text("header " + std::to_string(i)).py(px(5)).truncate();
    return div()
        .id(ElementId("item", i))
        .h(px(20))
        .flex_shrink_0()
        .on_click([clicked, i](const ClickEvent&, Window&, App&) {
            if (clicked) clicked->push_back(i);
        })
        .child(text("item " + std::to_string(i)));
}

// Kind 0 is a header and kind 1 an item, by the same is_header rule that make_row uses; the two
// must agree, or the list would apply one kind's height to rows of the other. For 8 rows the
// result is 0 1 1 1 1 1 1 0.
std::shared_ptr<const RowKinds> kinds_of(std::size_t count) {
    std::vector<std::uint8_t> kinds(count);
    for (std::size_t i = 0; i < count; ++i) kinds[i] = is_header(i) ? 0 : 1;
    return std::make_shared<const RowKinds>(std::move(kinds));
}

// A 100 px high, 200 px wide box holding either the list or a scroll container of the same rows.
struct Fixture {
    UiHarness h;
    ScrollHandle scroll;
    std::size_t count;
    std::shared_ptr<const RowKinds> kinds;
    // Half-open [start, end) ranges, one for each call of the list's row builder, measuring calls
    // included. They pile up across redraws until a test clears them.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::vector<std::size_t> clicked;

    Fixture(bool as_list, std::size_t row_count) : count(row_count), kinds(kinds_of(row_count)) {
        // The callback captures this, so the fixture must stay at one address. It reads kinds
        // whenever the tree is built, which is how a test swaps the rows: assign kinds, then
        // redraw. The scroll container goes by count instead and would not notice such a swap.
        h.open_tree([this, as_list](Window&, App&) -> Element {
            Element body;
            if (as_list) {
                body = list("rows", kinds,
                                     [this](std::size_t start, std::size_t end, Window&, App&) {
                                         ranges.emplace_back(start, end);
                                         std::vector<Element> rows;
                                         for (std::size_t i = start; i < end; ++i) rows.push_back(make_row(i, &clicked));
                                         return rows;
                                     })
                           .track_scroll(scroll)
                           .flex_1()
                           .min_h(px(0));
            } else {
                std::vector<Element> rows;
                for (std::size_t i = 0; i < count; ++i) rows.push_back(make_row(i, &clicked));
                body = div().id("rows").flex_col().flex_1().min_h(px(0)).overflow_y_scroll().track_scroll(scroll).children(
                    std::move(rows));
            }
            return div().size_full().child(div().flex_col().w(px(200)).h(px(100)).flex_shrink_0().child(std::move(body)));
        });
    }
    // Offsets are zero or negative, and further down is more negative. The redraw has to follow
    // before the offset is read back, since callers expect the clamped value.
    void scroll_to(float y) {
        scroll.set_offset({0, y});
        redraw();
    }
    void redraw() {
        h.window().request_redraw();
        h.settle();
    }
    // The texts painted, with their bounds.
    std::vector<std::pair<std::string, Bounds>> painted() {
        std::vector<std::pair<std::string, Bounds>> out;
        for (const auto& r : h.window().elements())
            if (r.kind == NodeKind::Text) out.emplace_back(r.text, r.bounds);
        return out;
    }
};

TEST(VariableList, ShowsWhatAScrollContainerOfTheSameRowsShows) {
    Fixture list(true, 300), column(false, 300);
    // Without overflow every offset would clamp to 0 and the comparison below would prove little.
    ASSERT_GT(column.scroll.max_offset().height, 0);
    EXPECT_FLOAT_EQ(list.scroll.max_offset().height, column.scroll.max_offset().height);
    // Covers the top, a cut first row, a fractional offset, the exact end and a value far past it,
    // which both must clamp alike.
    for (float y : {0.0f, -7.0f, -333.5f, -2000.0f, -column.scroll.max_offset().height, -1e9f}) {
        list.scroll_to(y);
        column.scroll_to(y);
        EXPECT_FLOAT_EQ(list.scroll.offset().y, column.scroll.offset().y) << y;
        const auto shown = list.painted();
        const auto expected = column.painted();
        ASSERT_EQ(shown.size(), expected.size()) << y;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, expected[i].first) << y;
            EXPECT_EQ(shown[i].second, expected[i].second) << shown[i].first << " at " << y;
        }
    }
}

TEST(VariableList, BuildsOnlyTheRowsInView) {
    Fixture f(true, 100000);
    // Drops the ranges recorded while opening, so that only the builds of the next redraw are
    // counted.
    f.ranges.clear();
    f.scroll_to(-1234567);
    // One row of each kind to measure, then the rows in view.
    ASSERT_EQ(f.ranges.size(), 3u);
    EXPECT_EQ(f.ranges[0], std::make_pair(std::size_t{0}, std::size_t{1}));
    EXPECT_EQ(f.ranges[1], std::make_pair(std::size_t{1}, std::size_t{2}));
    const auto [start, end] = f.ranges[2];
    // A 100 px view holds five 20 px rows, or six when the first and last are both cut.
    EXPECT_LE(end - start, 6u);
    // A header has no id to look up; the row after one is always an item, as headers are seven
    // apart.
    const auto tops = f.h.window().bounds_of(ElementId("item", start + (is_header(start) ? 1 : 0)));
    ASSERT_TRUE(tops.has_value());
    EXPECT_LE(tops->origin.y, 100);
    EXPECT_FALSE(f.h.window().bounds_of(ElementId("item", end + 1)).has_value());
}

TEST(VariableList, ScrollsToAnItemCentredAndClamped) {
    Fixture f(true, 300);
    const float max = f.scroll.max_offset().height;
    // Row 150 is an item (150 % 7 is 3), so it has an id. The centre expected below, 50, is half
    // of the 100 px box.
    f.scroll.scroll_to_item_centered(150);
    f.redraw();
    const auto item = f.h.window().bounds_of(ElementId("item", 150));
    ASSERT_TRUE(item.has_value());
    EXPECT_FLOAT_EQ(item->origin.y + item->size.height / 2, 50);
    // Centring the last or first row would need scrolling past an end, so the offset stops at -max
    // or 0.
    f.scroll.scroll_to_item_centered(299);
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -max);
    f.scroll.scroll_to_item_centered(0);
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, 0);
}

TEST(VariableList, WheelAndClickReachTheRowUnderThePointer) {
    Fixture f(true, 300);
    f.h.input().scroll({50, 50}, {0, -500});
    f.h.settle();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -500);
    // Two rows past the first one built avoids a row cut off at the top edge, whose centre might
    // lie outside the box.
    const auto target = f.h.window().bounds_of(ElementId("item", f.ranges.back().first + 2));
    ASSERT_TRUE(target.has_value());
    f.h.input().click(target->center());
    ASSERT_EQ(f.clicked.size(), 1u);
    EXPECT_EQ(f.clicked.front(), f.ranges.back().first + 2);
    f.h.input().scroll({50, 50}, {0, 10000});
    f.h.settle();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, 0);
}

TEST(VariableList, FewerRowsClampTheOffsetAndNoRowsShowNothing) {
    Fixture f(true, 300);
    // Header height depends on the text, so it is read here, while row 0 is still in view, and not
    // written as a number.
    const auto header = f.h.window().bounds_of_text("header 0");
    ASSERT_TRUE(header.has_value());
    // Starts from the very end, so that the offset lies beyond what eight rows allow and has to be
    // pulled back.
    f.scroll_to(-1e9f);
    // Two headers and six items: the list scrolls as far as their total height allows, no more.
    f.kinds = kinds_of(8);
    f.redraw();
    const float total = 2 * header->size.height + 6 * 20;
    ASSERT_GT(total, 100);
    EXPECT_FLOAT_EQ(f.scroll.max_offset().height, total - 100);
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -(total - 100));
    f.kinds = kinds_of(0);
    f.redraw();
    EXPECT_FLOAT_EQ(f.scroll.offset().y, 0);
    EXPECT_TRUE(f.painted().empty());
}

}  // namespace
}  // namespace tesk::ui
