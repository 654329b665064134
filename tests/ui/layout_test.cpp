/*
 * Builds small style trees, lays them out with a LayoutEngine and compares each node's rectangle
 * with numbers worked out by hand. A table of cases drives one parameterised test: each tree is
 * copied into the engine in pre-order, computed for a viewport, and read back in that same order.
 * The order is what ties an expected rectangle to its node, so a new child in a tree needs its
 * rectangle at the matching place. Rectangles are in the root's coordinates, not the parent's. Two
 * tests at the end look at the content size of a scroll container and at fitting a root to its
 * content.
 */
#include "ui/layout.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesk::ui {
namespace {

// A style tree; leaves with `content` are measured like text of that size.
struct N {
    Style style;
    std::vector<N> kids;
    std::optional<Size> content;

    N&& with(std::function<void(Style&)> f) && {
        f(style);
        return std::move(*this);
    }
    // Callable only on temporaries or moved values, so a whole tree can be written as one chain of
    // calls. The result refers to the node it was called on, so it has to be moved into a value
    // before the full expression ends.
    N&& child(N c) && {
        kids.push_back(std::move(c));
        return std::move(*this);
    }
};

// A null function leaves the default style. The check is needed because calling an empty
// std::function throws.
N box(std::function<void(Style&)> f = nullptr) {
    N n;
    if (f) f(n.style);
    return n;
}

N leaf(float w, float h, std::function<void(Style&)> f = nullptr) {
    N n = box(std::move(f));
    n.content = Size{w, h};
    return n;
}

// Adds the node before its children and records its id at once, which makes `order` a pre-order
// list. A node's children are built, with all their descendants, before its next sibling.
LayoutNodeId build(LayoutEngine& e, const N& n, std::vector<LayoutNodeId>& order) {
    auto id = e.add_node(n.style);
    order.push_back(id);
    if (n.content) {
        // The size is copied so that the callback does not depend on the tree staying alive.
        Size c = *n.content;
        // A width imposed by the layout wins over the content width, while the height stays the
        // same. The content therefore never wraps: squeezing a leaf of 150 by 10 to a width of 50
        // still measures 10 high.
        e.set_measure(id, [c](std::optional<float> w, std::optional<float>, AvailableSpace) {
            return Size{w.value_or(c.width), c.height};
        });
    }
    for (const auto& k : n.kids) e.add_child(id, build(e, k, order));
    return id;
}

struct LayoutCase {
    std::string name;
    N tree;
    Size viewport;
    std::vector<Bounds> expected;  // every node, in pre-order
};

Bounds r(float x, float y, float w, float h) { return Bounds::from_xywh(x, y, w, h); }

// The first field of a case also becomes part of its test name, so names must be unique and made
// of letters, digits and underscores.
std::vector<LayoutCase> cases() {
    std::vector<LayoutCase> c;
    // The fixed items take 100 of 300 and the growing one gets the other 200. No height is set, so
    // the items stretch to the row's 100.
    c.push_back({"row_grow_between_fixed",
                 box().child(box([](Style& s) { s.width = px(50); }))
                     .child(box([](Style& s) { s.flex_grow = 1; }))
                     .child(box([](Style& s) { s.width = px(50); })),
                 {300, 100},
                 {r(0, 0, 300, 100), r(0, 0, 50, 100), r(50, 0, 200, 100), r(250, 0, 50, 100)}});
    // Padding leaves 200 - 20 = 180 of width. The second child starts at 10 + 20 + 5 = 35, and its
    // 1 rem is 16 px.
    c.push_back({"column_padding_gap",
                 box([](Style& s) {
                     s.flex_direction = FlexDirection::Column;
                     s.padding = Edges<Length>::all(px(10));
                     s.row_gap = px(5);
                 })
                     .child(box([](Style& s) { s.height = px(20); }))
                     .child(box([](Style& s) { s.height = rems(1); })),
                 {200, 200},
                 {r(0, 0, 200, 200), r(10, 10, 180, 20), r(10, 35, 180, 16)}});
    // The items want 400 in 200. The missing 200 is split by shrink factor times base size, 100 to
    // 300, so they lose 50 and 150.
    c.push_back({"shrink_in_proportion_to_size",
                 box().child(box([](Style& s) { s.width = px(100); s.min_width = px(0); }))
                     .child(box([](Style& s) { s.width = px(300); s.min_width = px(0); })),
                 {200, 10},
                 {r(0, 0, 200, 10), r(0, 0, 50, 10), r(50, 0, 150, 10)}});
    // The items overflow by 60, and the second must absorb it all: 80 - 60 = 20.
    c.push_back({"shrink_zero_keeps_its_width",
                 box().child(box([](Style& s) { s.width = px(80); s.flex_shrink = 0; }))
                     .child(box([](Style& s) { s.width = px(80); s.min_width = px(0); })),
                 {100, 10},
                 {r(0, 0, 100, 10), r(0, 0, 80, 10), r(80, 0, 20, 10)}});
    // The free 200 goes between the two leaves, putting the second at 250. Across the row each
    // sits at (100 - 20) / 2 = 40.
    c.push_back({"space_between_and_centred_items",
                 box([](Style& s) {
                     s.justify_content = Justify::SpaceBetween;
                     s.align_items = Align::Center;
                 })
                     .child(leaf(50, 20))
                     .child(leaf(50, 20)),
                 {300, 100},
                 {r(0, 0, 300, 100), r(0, 40, 50, 20), r(250, 40, 50, 20)}});
    // The centred leaf starts at (200 - 40) / 2 = 80. The last one ends at its row's far corner: x
    // is 200 - 40 = 160 and y is 50 + 50 - 10 = 90, which includes the offset of the row itself.
    c.push_back({"justify_centre_and_end",
                 box([](Style& s) { s.flex_direction = FlexDirection::Column; })
                     .child(box([](Style& s) {
                                s.height = px(50);
                                s.justify_content = Justify::Center;
                                s.align_items = Align::Start;
                            }).child(leaf(40, 10)))
                     .child(box([](Style& s) {
                                s.height = px(50);
                                s.justify_content = Justify::End;
                                s.align_items = Align::End;
                            }).child(leaf(40, 10))),
                 {200, 100},
                 {r(0, 0, 200, 100), r(0, 0, 200, 50), r(80, 0, 40, 10), r(0, 50, 200, 50), r(160, 90, 40, 10)}});
    // Half of 400 is 200, cut to 150 by the maximum. The next item starts at the clamped edge, and
    // its 25% is still taken from the parent's 400.
    c.push_back({"percent_width_with_max",
                 box().child(box([](Style& s) { s.width = percent(50); s.max_width = px(150); }))
                     .child(box([](Style& s) { s.width = percent(25); })),
                 {400, 10},
                 {r(0, 0, 400, 10), r(0, 0, 150, 10), r(150, 0, 100, 10)}});
    // Insets and the full height refer to the parent without regard to its padding, so the item is
    // 100 high, not 80, and starts at 200 - 11 = 189. It also takes no room from the growing
    // sibling, which fills the padded 180 by 80.
    c.push_back({"absolute_top_right_full_height",
                 box([](Style& s) { s.padding = Edges<Length>::all(px(10)); })
                     .child(box([](Style& s) { s.flex_grow = 1; }))
                     .child(box([](Style& s) {
                         s.position = Position::Absolute;
                         s.inset.top = px(0);
                         s.inset.right = px(0);
                         s.width = px(11);
                         s.height = full();
                     })),
                 {200, 100},
                 {r(0, 0, 200, 100), r(10, 10, 180, 80), r(189, 0, 11, 100)}});
    // With neither width nor height set, the opposite insets fix the size.
    c.push_back({"absolute_all_insets_zero_covers_parent",
                 box().child(box([](Style& s) {
                     s.position = Position::Absolute;
                     s.inset = Edges<Length>::all(px(0));
                 })),
                 {120, 80},
                 {r(0, 0, 120, 80), r(0, 0, 120, 80)}});
    // With a zero basis all 300 is free space, shared 1 to 2.
    c.push_back({"flex_basis_zero_shares_by_factor",
                 box().child(box([](Style& s) { s.flex_grow = 1; s.flex_basis = px(0); }))
                     .child(box([](Style& s) { s.flex_grow = 2; s.flex_basis = px(0); })),
                 {300, 10},
                 {r(0, 0, 300, 10), r(0, 0, 100, 10), r(100, 0, 200, 10)}});
    // Both leaves want 150 in 200. The first has no explicit minimum, so its content width is its
    // floor and the second gives up the whole 100.
    c.push_back({"automatic_minimum_keeps_content_width",
                 box().child(leaf(150, 10)).child(leaf(150, 10, [](Style& s) { s.min_width = px(0); })),
                 {200, 10},
                 {r(0, 0, 200, 10), r(0, 0, 150, 10), r(150, 0, 50, 10)}});
    // Hidden overflow removes that content floor, so the leaf shrinks from 150 to the row's 100
    // without a min_width of 0.
    c.push_back({"overflow_hidden_item_has_no_automatic_minimum",
                 box().child(leaf(150, 10, [](Style& s) { s.overflow_x = Overflow::Hidden; })),
                 {100, 10},
                 {r(0, 0, 100, 10), r(0, 0, 100, 10)}});
    // The inner column is as wide as its widest leaf, 60, and as high as both together, 20. The 40
    // px leaf is then stretched to 60, which needs the column's width to be settled first.
    c.push_back({"auto_sized_column_inside_start_aligned_column",
                 box([](Style& s) {
                     s.flex_direction = FlexDirection::Column;
                     s.align_items = Align::Start;
                 }).child(box([](Style& s) { s.flex_direction = FlexDirection::Column; })
                              .child(leaf(40, 10))
                              .child(leaf(60, 10))),
                 {300, 300},
                 {r(0, 0, 300, 300), r(0, 0, 60, 20), r(0, 0, 60, 10), r(0, 10, 60, 10)}});
    // The child starts after border and margin, 2 + 5 = 7. Its stretched height is 50 - 4 - 10 =
    // 36, since both are taken off at top and bottom.
    c.push_back({"margin_and_border",
                 box([](Style& s) { s.border_widths = {2, 2, 2, 2}; })
                     .child(box([](Style& s) {
                         s.width = px(20);
                         s.margin = Edges<Length>::all(px(5));
                     })),
                 {200, 50},
                 {r(0, 0, 200, 50), r(7, 7, 20, 36)}});
    // The hidden node still has an id and so needs an entry here, an empty rectangle at the
    // origin. Only one gap is counted: the last item starts at 20 + 10 = 30, not at 40.
    c.push_back({"display_none_takes_no_space_or_gap",
                 box([](Style& s) { s.column_gap = px(10); })
                     .child(box([](Style& s) { s.width = px(20); }))
                     .child(box([](Style& s) { s.width = px(20); s.display = BoxDisplay::None; }))
                     .child(box([](Style& s) { s.width = px(20); })),
                 {200, 10},
                 {r(0, 0, 200, 10), r(0, 0, 20, 10), r(0, 0, 0, 0), r(30, 0, 20, 10)}});
    // An even split would give 150 each. The first is held at 50 and the 100 it cannot use goes to
    // the second, which needs another round of sharing after the clamp.
    c.push_back({"max_width_freezes_and_rest_goes_to_others",
                 box().child(box([](Style& s) { s.flex_grow = 1; s.max_width = px(50); }))
                     .child(box([](Style& s) { s.flex_grow = 1; })),
                 {300, 10},
                 {r(0, 0, 300, 10), r(0, 0, 50, 10), r(50, 0, 250, 10)}});
    // The middle area gets 200 - 36 - 24 = 140. Its zero minimum is what lets it go below the 500
    // px content, and the leaf is then stretched to 140 as well.
    c.push_back({"min_height_zero_lets_main_area_shrink",
                 box([](Style& s) { s.flex_direction = FlexDirection::Column; })
                     .child(box([](Style& s) { s.height = px(36); s.flex_shrink = 0; }))
                     .child(box([](Style& s) { s.flex_grow = 1; s.min_height = px(0); }).child(leaf(10, 500)))
                     .child(box([](Style& s) { s.height = px(24); s.flex_shrink = 0; })),
                 {100, 200},
                 {r(0, 0, 100, 200), r(0, 0, 100, 36), r(0, 36, 100, 140), r(0, 36, 10, 140), r(0, 176, 100, 24)}});
    // An even split of 150 is below the first item's minimum, so it is fixed at 200 and the other
    // is left with 100.
    c.push_back({"grow_respects_min_width",
                 box().child(box([](Style& s) { s.flex_grow = 1; s.flex_basis = px(0); s.min_width = px(200); }))
                     .child(box([](Style& s) { s.flex_grow = 1; s.flex_basis = px(0); })),
                 {300, 10},
                 {r(0, 0, 300, 10), r(0, 0, 200, 10), r(200, 0, 100, 10)}});
    // Equal shares of the 100 px overflow would leave 150 each. The first stops at 180 after
    // losing 20, so the second must lose 80 and ends at 120.
    c.push_back({"shrink_stops_at_min_width_and_rest_takes_overflow",
                 box().child(box([](Style& s) { s.width = px(200); s.min_width = px(180); }))
                     .child(box([](Style& s) { s.width = px(200); s.min_width = px(0); })),
                 {300, 10},
                 {r(0, 0, 300, 10), r(0, 0, 180, 10), r(180, 0, 120, 10)}});
    // When the factors add up to less than one, they are fractions of the free space: 0.5 of 300
    // is 150 and the rest stays empty.
    c.push_back({"grow_factors_below_one_take_a_share_of_free_space",
                 box().child(box([](Style& s) { s.flex_grow = 0.5f; s.flex_basis = px(0); })),
                 {300, 10},
                 {r(0, 0, 300, 10), r(0, 0, 150, 10)}});
    // Items and gaps use 150 + 20, leaving 130, or 65 for each space on top of the 10 px gap. The
    // second item starts at 50 + 75 = 125.
    c.push_back({"space_between_adds_to_gap",
                 box([](Style& s) { s.justify_content = Justify::SpaceBetween; s.column_gap = px(10); })
                     .child(box([](Style& s) { s.width = px(50); }))
                     .child(box([](Style& s) { s.width = px(50); }))
                     .child(box([](Style& s) { s.width = px(50); })),
                 {300, 10},
                 {r(0, 0, 300, 10), r(0, 0, 50, 10), r(125, 0, 50, 10), r(250, 0, 50, 10)}});
    // The gap belongs to the centred group: 50 + 20 + 50 = 120, so it starts at (300 - 120) / 2 =
    // 90.
    c.push_back({"justify_centre_with_gap",
                 box([](Style& s) { s.justify_content = Justify::Center; s.column_gap = px(20); })
                     .child(box([](Style& s) { s.width = px(50); }))
                     .child(box([](Style& s) { s.width = px(50); })),
                 {300, 10},
                 {r(0, 0, 300, 10), r(90, 0, 50, 10), r(160, 0, 50, 10)}});
    // The percentage refers to the direct parent: 25% of 200 is 50, where the root's 400 would
    // give 100.
    c.push_back({"percent_height_in_column_of_definite_height",
                 box([](Style& s) { s.flex_direction = FlexDirection::Column; })
                     .child(box([](Style& s) { s.height = px(200); s.flex_direction = FlexDirection::Column; })
                                .child(box([](Style& s) { s.height = percent(25); }))),
                 {100, 400},
                 {r(0, 0, 100, 400), r(0, 0, 100, 200), r(0, 0, 100, 50)}});
    // Inside the border the parent measures 200 by 100, so half the width is 100. Border, inset
    // and margin all count from the far edges: x is 202 - 1 - 10 - 5 - 100 = 86 and y is 102 - 1 -
    // 10 - 5 - 20 = 66.
    c.push_back({"absolute_bottom_right_with_margin_and_percent_width",
                 box([](Style& s) { s.border_widths = {1, 1, 1, 1}; })
                     .child(box([](Style& s) {
                         s.position = Position::Absolute;
                         s.inset.bottom = px(10);
                         s.inset.right = px(10);
                         s.margin = Edges<Length>::all(px(5));
                         s.width = percent(50);
                         s.height = px(20);
                     })),
                 {202, 102},
                 {r(0, 0, 202, 102), r(86, 66, 100, 20)}});
    // The item's own alignment overrides the container's, and its margin stays below it: 50 - 5 -
    // 10 = 35.
    c.push_back({"align_self_end_with_margin",
                 box([](Style& s) { s.align_items = Align::Start; })
                     .child(box([](Style& s) { s.width = px(10); s.height = px(10); s.align_self = Align::End; s.margin.bottom = px(5); })),
                 {100, 50},
                 {r(0, 0, 100, 50), r(0, 35, 10, 10)}});
    // The row's height comes from the 30 px leaf, and only then can the empty box be stretched to
    // it. The width is the sum, 10 + 5.
    c.push_back({"auto_height_row_takes_tallest_child_and_stretches_others",
                 box([](Style& s) { s.flex_direction = FlexDirection::Column; s.align_items = Align::Start; })
                     .child(box().child(leaf(10, 30)).child(box([](Style& s) { s.width = px(5); }))),
                 {100, 100},
                 {r(0, 0, 100, 100), r(0, 0, 15, 30), r(0, 0, 10, 30), r(10, 0, 5, 30)}});
    // The children add up to 80, but the maximum makes the column 50. Shrinking must work against
    // that clamped size, so each child loses 15 and ends at 25.
    c.push_back({"max_height_clamps_column_and_children_shrink",
                 box([](Style& s) { s.flex_direction = FlexDirection::Column; s.align_items = Align::Start; })
                     .child(box([](Style& s) { s.flex_direction = FlexDirection::Column; s.max_height = px(50); })
                                .child(box([](Style& s) { s.height = px(40); s.width = px(10); s.min_height = px(0); }))
                                .child(box([](Style& s) { s.height = px(40); s.width = px(10); s.min_height = px(0); }))),
                 {100, 100},
                 {r(0, 0, 100, 100), r(0, 0, 10, 50), r(0, 0, 10, 25), r(0, 25, 10, 25)}});
    return c;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, EveryNodeGetsItsRectangle) {
    const LayoutCase& c = GetParam();
    LayoutEngine e;
    std::vector<LayoutNodeId> order;
    auto root = build(e, c.tree, order);
    e.compute(root, c.viewport);
    // Stops the test here on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(order.size(), c.expected.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Bounds b = e.bounds(order[i]);
        const Bounds& x = c.expected[i];
        EXPECT_FLOAT_EQ(b.origin.x, x.origin.x) << "node " << i;
        EXPECT_FLOAT_EQ(b.origin.y, x.origin.y) << "node " << i;
        EXPECT_FLOAT_EQ(b.size.width, x.size.width) << "node " << i;
        EXPECT_FLOAT_EQ(b.size.height, x.size.height) << "node " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Flex, LayoutTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) { return p.param.name; });

// The viewport is 100 high, but the child may not shrink and keeps its 300. The bottom padding
// counts as content too, giving 304.
TEST(Layout, ContentSizeOfAScrollContainerIncludesOverflowingChildren) {
    LayoutEngine e;
    std::vector<LayoutNodeId> order;
    N tree = box([](Style& s) {
                 s.flex_direction = FlexDirection::Column;
                 s.overflow_y = Overflow::Scroll;
                 s.padding.bottom = px(4);
             })
                 .child(box([](Style& s) { s.height = px(300); s.flex_shrink = 0; }));
    auto root = build(e, tree, order);
    e.compute(root, {100, 100});
    EXPECT_FLOAT_EQ(e.content_size(root).height, 304);
}

// The root takes its size from its content instead of filling the 1000 by 1000 it is offered: 80 +
// 8 wide and 20 + 20 + 8 high.
TEST(Layout, FitComputesTheContentSizeAtAPoint) {
    LayoutEngine e;
    std::vector<LayoutNodeId> order;
    N tree = box([](Style& s) {
                 s.flex_direction = FlexDirection::Column;
                 s.padding = Edges<Length>::all(px(4));
             })
                 .child(leaf(80, 20))
                 .child(leaf(50, 20));
    auto root = build(e, tree, order);
    e.compute_fit(root, {1000, 1000}, {30, 40});
    EXPECT_EQ(e.bounds(root), r(30, 40, 88, 48));
    // The second leaf is stretched to the width of the first, 80, and starts at 40 + 4 + 20 = 64.
    // The point given to compute_fit shifts the children as well as the root.
    EXPECT_EQ(e.bounds(order[2]), r(34, 64, 80, 20));
}

}  // namespace
}  // namespace tesk::ui
