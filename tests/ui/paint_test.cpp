/*
 * Draws element trees in a UiHarness and checks the shapes that end up in the window's scene. A
 * test opens a tree, may then change input or scroll state and let the harness settle, and reads
 * the scene again. Sizes and offsets follow from text of 10 px, where each character is 5 px wide.
 * The last test flattens a path directly, with no window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

// Collects the shapes of one type, layer by layer and in the order they are stored. They are
// copied out, so a result keeps showing the frame it was taken from and has to be fetched again
// after a redraw.
template <class T>
std::vector<T> all(const Scene& s) {
    std::vector<T> out;
    for (const auto& l : s.layers)
        for (const auto& p : l.primitives)
            if (const auto* v = std::get_if<T>(&p.shape)) out.push_back(*v);
    return out;
}

// The colour and the hover style are set on the link while the text sits in a div inside it, so
// both have to reach a descendant.
TEST(Paint, HoverChangesTextColourAndUnderlineOfTheSubtree) {
    const Rgba normal = rgb(0x808080), hot = rgb(0xffffff);
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().text_size(px(10)).child(
            div().id("link").w(px(200)).text_color(normal).hover([&](HoverStyle& s) {
                s.text_color = hot;
                s.underline = true;
            }).child(div().child(text("open"))));
    });
    auto runs = all<GlyphRun>(h.window().scene());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, normal);
    EXPECT_TRUE(all<Quad>(h.window().scene()).empty());
    // Hovering starts with the pointer over the link, and the new style is in the scene only once
    // the harness has settled.
    h.input().mouse_move(h.center_of("link"));
    h.settle();
    runs = all<GlyphRun>(h.window().scene());
    EXPECT_EQ(runs[0].color, hot);
    auto quads = all<Quad>(h.window().scene());
    ASSERT_EQ(quads.size(), 1u);  // the underline, as wide as the text
    // Four characters of 5 px make 20, well short of the link's own 200.
    EXPECT_FLOAT_EQ(quads[0].bounds.size.width, 20);
    EXPECT_EQ(quads[0].background, hot);
}

TEST(Paint, HighlightRunsSitBehindTheirBytes) {
    const Rgba mark = rgba(0xffff0080);
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        // "a\tbc": the tab takes three blanks, so "bc" starts at column 4 (10 px text: 5 px each).
        return div().size_full().text_size(px(10)).child(text("a\tbc").highlights({{2, 4, mark}}));
    });
    // The highlight covers bytes 2 to 4, the end not included, which are the letters after the
    // tab. It starts at 4 * 5 = 20 and is 2 * 5 = 10 wide, so byte offsets must be turned into
    // columns with the tab expanded.
    auto quads = all<Quad>(h.window().scene());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].bounds, Bounds::from_xywh(20, 0, 10, 10));
    EXPECT_EQ(quads[0].background, mark);
}

TEST(Paint, RightAlignedAndTruncatedText) {
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .flex_col()
            .items_start()
            .text_size(px(10))
            .child(div().w(px(100)).child(text("end").text_right().w_full()))
            .child(div().w(px(30)).child(text("truncate me").truncate().w_full()));
    });
    auto runs = all<GlyphRun>(h.window().scene());
    ASSERT_EQ(runs.size(), 2u);
    // Three characters take 15 px, so text ending at 100 starts at 85.
    EXPECT_FLOAT_EQ(runs[0].origin.x, 85);
    EXPECT_EQ(runs[1].line->text, "trunc…");  // 25 px of text and 5 px of "…"
}

TEST(Paint, ScrolledContentIsClippedToItsViewport) {
    UiHarness h;
    ScrollHandle scroll;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().child(div().id("pane").w(px(100)).h(px(50)).flex_col().overflow_y_scroll().track_scroll(
            scroll).child(div().id("tall").h(px(200)).flex_shrink_0().bg(rgb(0x123456))));
    });
    // A negative offset moves the content up. The frame is then requested explicitly, so the check
    // does not rely on the handle causing a redraw.
    scroll.set_offset({0, -30});
    h.window().request_redraw();
    h.settle();
    const Scene& s = h.window().scene();
    ASSERT_EQ(s.layers.size(), 1u);
    // The pane has no background, and the child's quad is the last shape painted.
    const auto& p = s.layers[0].primitives.back();
    // The quad keeps its full, shifted rectangle. What limits it to the pane is the clip stored
    // beside it, and the bounds reported for the element are not cut either.
    EXPECT_EQ(std::get<Quad>(p.shape).bounds, Bounds::from_xywh(0, -30, 100, 200));
    EXPECT_EQ(p.clip, Bounds::from_xywh(0, 0, 100, 50));
    EXPECT_EQ(h.window().bounds_of("tall"), Bounds::from_xywh(0, -30, 100, 200));
}

TEST(Paint, CanvasGetsItsBoundsAndPaintsPaths) {
    UiHarness h;
    Bounds seen;
    h.open_tree([&](Window&, App&) -> Element {
        // The first callback returns a value that is handed to the second as `width`, here 30. The
        // line therefore runs from (10, 10) to (10 + 30, 10 + 40).
        return div().size_full().p(px(10)).child(
            canvas([&](Bounds b, Window&, App&) { return b.size.width; },
                   [&](Bounds b, float& width, Window& w, App&) {
                       seen = b;
                       Path p;
                       p.color = rgb(0xff00ff);
                       p.stroke_width = 1.5f;
                       p.move_to(b.origin).line_to({b.origin.x + width, b.origin.y + 40});
                       w.paint_path(p);
                   })
                .w(px(30))
                .h(px(20)));
    });
    EXPECT_EQ(seen, Bounds::from_xywh(10, 10, 30, 20));
    auto paths = all<Path>(h.window().scene());
    ASSERT_EQ(paths.size(), 1u);
    auto poly = paths[0].flatten();
    // One move_to starts one polyline.
    ASSERT_EQ(poly.size(), 1u);
    // Painting may overhang the element: 40 px down from a 20 px high canvas.
    EXPECT_EQ(poly[0].back(), (Point{40, 50}));
}

TEST(Paint, ShadowsComeBeforeTheirQuad) {
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().child(div().w(px(100)).h(px(50)).bg(rgb(0xffffff)).rounded(8).shadow(
            {{rgba(0x0000001a), {0, 10}, 15, -3}}));
    });
    const auto& prims = h.window().scene().layers[0].primitives;
    ASSERT_EQ(prims.size(), 2u);
    const auto& shadow = std::get<Shadow>(prims[0].shape);
    // A spread of -3 takes 3 px off each side, 100 - 6 by 50 - 6, and moves the corner to (3, 3).
    // The offset then adds 10 to y. The blur is kept apart and does not widen the bounds.
    EXPECT_EQ(shadow.bounds, Bounds::from_xywh(3, 13, 94, 44));
    EXPECT_FLOAT_EQ(shadow.blur_radius, 15);
    EXPECT_EQ(std::get<Quad>(prims[1].shape).corner_radii, Corners::all(8));
}

TEST(Path, ArcsAndCurvesFlattenOntoTheCurve) {
    Path p;
    p.arc({0, 0}, 10, 0, 3.14159265f);
    // The move_to starts a second outline, so the half circle and the curve are flattened
    // separately.
    p.move_to({0, 0}).cubic_to({0, 10}, {10, 10}, {10, 0});
    auto polys = p.flatten(0.1f);
    ASSERT_EQ(polys.size(), 2u);
    for (const auto& pt : polys[0]) EXPECT_NEAR(std::hypot(pt.x, pt.y), 10, 1e-3);
    EXPECT_EQ(polys[1].front(), (Point{0, 0}));
    EXPECT_EQ(polys[1].back(), (Point{10, 0}));
    // Halfway along, the curve's height is 3/8 * 10 + 3/8 * 10 = 7.5. The tolerance allows for a
    // middle point that is not exactly halfway.
    EXPECT_NEAR(polys[1][polys[1].size() / 2].y, 7.5, 0.2);
}

}  // namespace
}  // namespace tesk::ui
