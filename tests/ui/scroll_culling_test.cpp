// Children of a scroll container that lie wholly outside its viewport are neither laid out nor
// painted, while the scrolled extent and the children that show stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

// A 100 px high column of 1000 rows of 20 px, each with an id and a text.
struct ColumnFixture {
    UiHarness h;
    ScrollHandle scroll;
    bool with_handle = true;

    explicit ColumnFixture(bool handle = true) : with_handle(handle) {
        h.open_tree([this](Window&, App&) -> Element {
            auto column = div().id("column").flex_col().h(px(100)).w(px(200)).flex_shrink_0().overflow_y_scroll();
            if (with_handle) column = std::move(column).track_scroll(scroll);
            for (int i = 0; i < 1000; ++i) {
                column = std::move(column).child(div().id(ElementId("row", static_cast<std::uint64_t>(i)))
                                                     .h(px(20))
                                                     .flex_shrink_0()
                                                     .child(text("row " + std::to_string(i))));
            }
            return div().size_full().flex_col().child(std::move(column));
        });
    }
    std::vector<std::string> painted_texts() {
        std::vector<std::string> texts;
        for (const auto& record : h.window().elements())
            if (record.kind == NodeKind::Text) texts.push_back(record.text);
        return texts;
    }
    void redraw() {
        h.window().request_redraw();
        h.settle();
    }
};

TEST(ScrollCulling, PaintsOnlyTheRowsInTheViewportAndKeepsTheExtent) {
    ColumnFixture f;
    EXPECT_EQ(f.painted_texts(), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3", "row 4"}));
    EXPECT_FLOAT_EQ(f.scroll.max_offset().height, 1000 * 20 - 100);

    // A row cut by the viewport's edge still shows, laid out in full.
    f.scroll.set_offset({0, -30});
    f.redraw();
    EXPECT_EQ(f.painted_texts(), (std::vector<std::string>{"row 1", "row 2", "row 3", "row 4", "row 5", "row 6"}));
    const auto row1 = f.h.window().bounds_of(ElementId("row", 1));
    ASSERT_TRUE(row1.has_value());
    EXPECT_FLOAT_EQ(row1->origin.y, -10);
    EXPECT_FLOAT_EQ(row1->size.height, 20);
    const auto text_of_row1 = f.h.window().bounds_of_text("row 1");
    ASSERT_TRUE(text_of_row1.has_value());
    EXPECT_FLOAT_EQ(text_of_row1->origin.y, -10);

    f.scroll.set_offset({0, -1e9f});
    f.redraw();
    EXPECT_EQ(f.painted_texts().back(), "row 999");
    EXPECT_FLOAT_EQ(f.scroll.offset().y, -(1000 * 20 - 100));
}

TEST(ScrollCulling, ContainerKeepingItsOffsetUnderItsIdCullsToo) {
    ColumnFixture f(false);
    EXPECT_EQ(f.painted_texts().size(), 5u);
    // The wheel moves the id's own offset; the next frame shows the rows it reaches.
    f.h.input().scroll(f.h.center_of("column"), {0, -400});
    f.h.settle();
    const auto texts = f.painted_texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "row 20");
}

TEST(LongWords, WrapInsideABoxItsParentSizes) {
    UiHarness h;
    const std::string word(64, 'f');
    h.open_tree([&](Window&, App&) -> Element {
        // A row's child has no width of its own: its parent's 120 px decide it.
        return div().size_full().flex_col().child(
            div().w(px(120)).flex_shrink_0().child(div().id("box").child(text(word))).child(div().w(px(0))));
    });
    const auto box = h.window().bounds_of("box");
    const auto shown = h.window().bounds_of_text(word);
    ASSERT_TRUE(box && shown);
    EXPECT_LE(box->size.width, 120);
    EXPECT_LE(shown->size.width, 120);
    EXPECT_GT(shown->size.height, 2 * 16);  // several lines
}

}  // namespace
}  // namespace tesk::ui
