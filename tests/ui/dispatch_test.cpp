/*
 * Checks how a window routes mouse input through an element tree: listener order, clicks, hover,
 * mouse capture, stacking, window control areas and the cursor. A typical test opens an inline
 * tree in a UiHarness, sends input at element centres or fixed points, and compares a log, a
 * counter or the painted scene with what it expects. Listeners write to the test's locals by
 * reference, so the results survive redraws of the tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

// Quads of one colour in the last scene.
int quads_with(const Scene& s, Rgba color) {
    // Hover is checked through this count: a box that is not hovered is painted in its base colour
    // or not at all, so the hover colour is then found 0 times.
    int n = 0;
    for (const auto& l : s.layers)
        for (const auto& p : l.primitives)
            if (const auto* q = std::get_if<Quad>(&p.shape); q && q->background == color) ++n;
    return n;
}

// One run of MouseOrder. `name` becomes the suffix of the test's name, where googletest accepts
// only letters, digits and underscores. `expected` is the complete log, ending with the listener
// that stopped the event, or with A's bubble when none does.
struct StopCase {
    std::string name;
    std::string stop_at;  // "A capture", "C bubble", ...; empty: never
    std::vector<std::string> expected;
};

// Carries only the parameter; the harness is made inside the test body, so each case starts with a
// new app and an empty log.
class MouseOrder : public ::testing::TestWithParam<StopCase> {};

// Three nested boxes A > B > C, each listening in both phases.
TEST_P(MouseOrder, CaptureRootToTargetThenBubbleBack) {
    const auto& c = GetParam();
    std::vector<std::string> log;
    UiHarness h;
    auto listen = [&](const std::string& name, Div&& d) {
        // The listeners run long after this call returns, so they hold their own copy of `name`,
        // while `log` and `c` live in the test body and are captured by reference.
        return std::move(d)
            .capture_mouse_down(MouseButton::Left,
                                [&, name](const MouseDownEvent&, Window& w, App&) {
                                    // The entry is written before the stop, so the stopping
                                    // listener is itself the last one in the log.
                                    log.push_back(name + " capture");
                                    if (c.stop_at == name + " capture") w.stop_propagation();
                                })
            .on_mouse_down(MouseButton::Left, [&, name](const MouseDownEvent&, Window& w, App&) {
                log.push_back(name + " bubble");
                if (c.stop_at == name + " bubble") w.stop_propagation();
            });
    };
    h.open_tree([&](Window&, App&) -> Element {
        return listen("A", div().size_full().p(px(10)))
            .child(listen("B", div().flex_1().p(px(10))).child(listen("C", div().id("c").flex_1())));
    });
    // C lies inside B and B inside A, so a press at C's centre has all three boxes on its path.
    h.input().mouse_down(h.center_of("c"));
    h.settle();
    EXPECT_EQ(log, c.expected);
}

// Stopping ends the whole dispatch and not just the current phase. A stop in A's capture leaves
// one entry, and a stop in C's capture leaves three with no bubble at all. A stop in B's bubble
// leaves five, because only A's bubble was still to come.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, MouseOrder,
    ::testing::Values(
        StopCase{"no_stop", "", {"A capture", "B capture", "C capture", "C bubble", "B bubble", "A bubble"}},
        StopCase{"stop_at_root_capture", "A capture", {"A capture"}},
        StopCase{"stop_at_target_capture", "C capture", {"A capture", "B capture", "C capture"}},
        StopCase{"stop_at_target_bubble", "C bubble", {"A capture", "B capture", "C capture", "C bubble"}},
        StopCase{"stop_in_the_middle_of_bubble", "B bubble",
                 {"A capture", "B capture", "C capture", "C bubble", "B bubble"}}),
    [](const ::testing::TestParamInfo<StopCase>& p) { return p.param.name; });

// The alt press is stopped during capture, before the target's own listener runs, so it logs only
// "gesture". The plain press passes the window's listener untouched and logs "target".
TEST(Dispatch, WindowWideCaptureListenerCanSwallowPresses) {
    std::vector<std::string> log;
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .child(canvas([](Bounds, Window&, App&) {},
                          [&](Bounds, Window& w, App&) {
                              // This registers on the window and not on an element, so it also
                              // hears presses over the target. The phase arrives as an argument
                              // because the listener is not tied to one of them.
                              w.on_mouse_down([&](const MouseDownEvent& e, DispatchPhase phase, Window& win, App&) {
                                  if (phase != DispatchPhase::Capture || !e.modifiers.alt) return;
                                  log.push_back("gesture");
                                  win.stop_propagation();
                              });
                          }))
            .child(div().id("target").size(px(100)).on_mouse_down(
                MouseButton::Left, [&](const MouseDownEvent&, Window&, App&) { log.push_back("target"); }));
    });
    // The second flag is alt, the modifier the listener tests for.
    h.input().mouse_down(h.center_of("target"), MouseButton::Left, {false, true, false, false});
    h.input().mouse_up(h.center_of("target"));
    h.input().mouse_down(h.center_of("target"));
    EXPECT_EQ(log, (std::vector<std::string>{"gesture", "target"}));
}

// A press that a listener swallowed does not start a click on what lies under it.
TEST(Dispatch, SwallowedPressMakesNoClick) {
    // A press and release at one point, expected to leave the log empty. `name` is printed on
    // failure, since all cases share one loop.
    struct Case {
        std::string name;
        Modifiers mods;
        Point at;
    };
    std::vector<std::string> log;
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .flex_col()
            .relative()
            .child(canvas([](Bounds, Window&, App&) {},
                          [&](Bounds, Window& w, App&) {
                              w.on_mouse_down([&](const MouseDownEvent& e, DispatchPhase phase, Window& win, App&) {
                                  if (phase == DispatchPhase::Capture && e.modifiers.alt) win.stop_propagation();
                              });
                          }))
            .child(div().id("row").w(px(200)).h(px(100)).on_click(
                [&](const ClickEvent&, Window&, App&) { log.push_back("row"); }))
            // A strip over the row's right end that takes presses, like a scrollbar.
            .child(div().absolute().top(px(0)).left(px(180)).w(px(20)).h(px(100)).on_mouse_down(
                MouseButton::Left, [&](const MouseDownEvent&, Window& w, App&) { w.stop_propagation(); }))
            // A button inside a clickable box that keeps its press to itself.
            .child(div().id("box").w(px(200)).h(px(100)).on_click(
                [&](const ClickEvent&, Window&, App&) { log.push_back("box"); }).child(
                div().id("button").size(px(20)).on_mouse_down(
                    MouseButton::Left, [&](const MouseDownEvent&, Window& w, App&) { w.stop_propagation(); })));
    });
    Modifiers alt;
    alt.alt = true;
    // The points follow from the layout. The row covers y 0 to 100 and the box y 100 to 200, both
    // 200 px wide. So {50, 50} is on the plain part of the row, {190, 50} is on the strip from x
    // 180 to 200, and {10, 110} is on the 20 px button in the box's top left corner.
    for (const Case& c : {Case{"alt press swallowed in capture", alt, {50, 50}},
                          Case{"press taken by the strip above", {}, {190, 50}},
                          Case{"press kept by an inner button", {}, {10, 110}}}) {
        log.clear();
        h.input().mouse_down(c.at, MouseButton::Left, c.mods);
        h.input().mouse_up(c.at, MouseButton::Left, c.mods);
        EXPECT_TRUE(log.empty()) << c.name;
    }
    // The counter-check: plain clicks at the centres, {100, 50} and {100, 150}, miss both the
    // strip and the button. They must log, which shows that the empty logs above were not due to
    // missing click listeners.
    h.click("row");
    h.click("box");
    EXPECT_EQ(log, (std::vector<std::string>{"row", "box"}));
}

// After one complete click, both broken pairings are tried: pressed on the button and released on
// the other box, then the reverse. The counter must stay at 1 through both.
TEST(Dispatch, ClickNeedsPressAndReleaseOnTheSameElement) {
    int clicks = 0;
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .child(div().id("button").size(px(100)).on_click([&](const ClickEvent&, Window&, App&) { ++clicks; }))
            .child(div().id("other").size(px(100)));
    });
    h.click("button");
    EXPECT_EQ(clicks, 1);
    h.input().mouse_down(h.center_of("button"));
    // The move reports a held button, which makes it a drag from one box to the other.
    h.input().mouse_move(h.center_of("other"), PressedButtons{1});
    h.input().mouse_up(h.center_of("other"));
    h.settle();
    EXPECT_EQ(clicks, 1);
    h.input().mouse_down(h.center_of("other"));
    h.input().mouse_up(h.center_of("button"));
    EXPECT_EQ(clicks, 1);
}

// Hover is read from the painted scene, so each pointer change is settled before the colour is
// counted. The box is painted in `hot` while hovered and in `base` otherwise.
TEST(Dispatch, HoverFollowsThePointerAndStaysWithAPressedElement) {
    const Rgba base = rgb(0x101010), hot = rgb(0xff0000);
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .child(div().id("item").size(px(100)).bg(base).hover([&](HoverStyle& s) { s.background = hot; }))
            .child(div().id("away").size(px(100)));
    });
    // The later checks ask the window for its scene again instead of relying on this reference
    // after a redraw.
    const Scene& scene = h.window().scene();
    EXPECT_EQ(quads_with(scene, hot), 0);
    h.input().mouse_move(h.center_of("item"));
    h.settle();
    EXPECT_EQ(quads_with(h.window().scene(), hot), 1);
    // Pressed: the mouse is captured, so the element keeps its hover while the pointer leaves.
    h.input().mouse_down(h.center_of("item"));
    h.input().mouse_move(h.center_of("away"), PressedButtons{1});
    h.settle();
    EXPECT_EQ(quads_with(h.window().scene(), hot), 1);
    EXPECT_TRUE(h.input().mouse_captured());
    // The release ends the capture, and hover is then worked out again at the release point. That
    // point is over "away", so the highlight goes without a further move.
    h.input().mouse_up(h.center_of("away"));
    h.settle();
    EXPECT_EQ(quads_with(h.window().scene(), hot), 0);
    EXPECT_FALSE(h.input().mouse_captured());
}

// All moves and the release happen over "other", yet "handle" must log them because it was
// pressed. The right-button listener on "other" is there to expose a leak: "other down" would
// appear in the log if the second press went by position.
TEST(Dispatch, PressedElementGetsTheMovesAndTheReleaseWhereverThePointerGoes) {
    std::vector<std::string> log;
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .child(div()
                       .id("handle")
                       .size(px(20))
                       .on_mouse_down(MouseButton::Left, [&](const MouseDownEvent&, Window&, App&) { log.push_back("down"); })
                       .on_mouse_move([&](const MouseMoveEvent&, Window&, App&) { log.push_back("move"); })
                       .on_mouse_up(MouseButton::Left, [&](const MouseUpEvent&, Window&, App&) { log.push_back("up"); }))
            .child(div().id("other").size(px(100)).on_mouse_down(
                MouseButton::Right, [&](const MouseDownEvent&, Window&, App&) { log.push_back("other down"); }));
    });
    h.input().mouse_down(h.center_of("handle"));
    h.input().mouse_move(h.center_of("other"), PressedButtons{1});
    // A second button during the drag still belongs to the pressed element.
    h.input().mouse_down(h.center_of("other"), MouseButton::Right);
    // Releasing the right button must not end the drag started with the left one; the move after
    // it still has to reach the handle.
    h.input().mouse_up(h.center_of("other"), MouseButton::Right);
    h.input().mouse_move(h.center_of("other"), PressedButtons{1});
    h.input().mouse_up(h.center_of("other"));
    h.settle();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "move", "move", "up"}));
    EXPECT_FALSE(h.input().mouse_captured());
}

TEST(Dispatch, HoverListenersHearTheEnterAndTheLeave) {
    std::vector<std::string> log;
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        auto row = [&](std::string name) {
            // `name` is copied because the parameter is gone by the time the listener runs, while
            // `log` is shared by reference.
            return div().id(ElementId(name)).h(px(50)).w_full().on_hover([&log, name](bool in, Window&, App&) {
                log.push_back(name + (in ? " enter" : " leave"));
            });
        };
        return div().size_full().flex_col().child(row("a")).child(row("b"));
    });
    // Row a covers y 0 to 50 and row b y 50 to 100. The second move stays inside a and logs
    // nothing; the third crosses into b and logs a's leave before b's enter.
    h.input().mouse_move({10, 10});
    h.input().mouse_move({20, 20});
    h.input().mouse_move({10, 60});
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a leave", "b enter"}));
    // While a press on b holds the mouse, passing over a changes nothing.
    log.clear();
    h.input().mouse_down({10, 60});
    h.input().mouse_move({10, 10}, PressedButtons{1});
    EXPECT_TRUE(log.empty());
    // The pointer has been over a since the last move, but the press kept the hover on b. The
    // release lets it catch up at once: b leaves, then a enters.
    h.input().mouse_up({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"b leave", "a enter"}));
    // Leaving the window ends the hover as well, although no other element takes it over.
    h.input().send(MouseExitEvent{});
    EXPECT_EQ(log.back(), "a leave");
}

// "front" covers the top left 100 px of the 200 px box "behind", so {50, 50} lies in both and
// {150, 150} only in "behind". occlude() is what keeps the hover and the press from the lower box;
// stacked boxes without it all hear a press, as the deferred overlay test shows.
TEST(Dispatch, OccludingElementHidesWhatLiesBehind) {
    int behind = 0, front = 0;
    const Rgba hot = rgb(0x00ff00);
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .relative()
            .child(div()
                       .id("behind")
                       .size(px(200))
                       .hover([&](HoverStyle& s) { s.background = hot; })
                       .on_mouse_down(MouseButton::Left, [&](const MouseDownEvent&, Window&, App&) { ++behind; }))
            .child(div().id("front").absolute().top(px(0)).left(px(0)).size(px(100)).occlude().on_mouse_down(
                MouseButton::Left, [&](const MouseDownEvent&, Window&, App&) { ++front; }));
    });
    h.input().mouse_move({50, 50});
    h.settle();
    EXPECT_EQ(quads_with(h.window().scene(), hot), 0);
    h.input().mouse_down({50, 50});
    h.input().mouse_up({50, 50});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(behind, 0);
    // Clear of "front", the same box does take the hover, so the earlier 0 was due to the
    // occlusion.
    h.input().mouse_move({150, 150});
    h.settle();
    EXPECT_EQ(quads_with(h.window().scene(), hot), 1);
}

TEST(Dispatch, MouseDownOutsideFiresOnlyOutside) {
    int outside = 0;
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().child(div().id("panel").size(px(100)).on_mouse_down_out(
            MouseButton::Left, [&](const MouseDownEvent&, Window&, App&) { ++outside; }));
    });
    h.input().mouse_down(h.center_of("panel"));
    h.input().mouse_up(h.center_of("panel"));
    EXPECT_EQ(outside, 0);
    // This point is inside the root but clear of the 100 px panel, so the panel hears a press that
    // did not hit it.
    h.input().mouse_down({500, 500});
    EXPECT_EQ(outside, 1);
}

// The children are added in the reverse of the expected paint order: high, low, then base. The
// layer order can therefore come only from deferral and priority, not from the order in the tree.
TEST(Dispatch, DeferredOverlaysPaintLastByPriorityAndTakeHitsFirst) {
    std::vector<std::string> log;
    const Rgba low = rgb(0x000001), high = rgb(0x000002), base = rgb(0x000003);
    UiHarness h;
    auto overlay = [&](const std::string& name, Rgba color) {
        return div().id(name).size(px(100)).bg(color).on_mouse_down(
            MouseButton::Left, [&, name](const MouseDownEvent&, Window&, App&) { log.push_back(name); });
    };
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .child(deferred(anchored().position({10, 10}).child(overlay("high", high))).priority(2))
            .child(deferred(anchored().position({10, 10}).child(overlay("low", low))).priority(1))
            .child(overlay("base", base));
    });
    const Scene& s = h.window().scene();
    // One layer for the normal tree and one for each deferred overlay. The assertion ends the test
    // on a mismatch, because layer_has indexes the layers without a check of its own.
    ASSERT_EQ(s.layers.size(), 3u);
    auto layer_has = [&](std::size_t i, Rgba c) {
        for (const auto& p : s.layers[i].primitives)
            if (const auto* q = std::get_if<Quad>(&p.shape); q && q->background == c) return true;
        return false;
    };
    EXPECT_TRUE(layer_has(0, base));
    EXPECT_TRUE(layer_has(1, low));
    EXPECT_TRUE(layer_has(2, high));
    EXPECT_EQ(h.window().bounds_of("high"), Bounds::from_xywh(10, 10, 100, 100));
    // The point lies in all three boxes: base covers 0 to 100 and the overlays 10 to 110 on both
    // axes. None of them occludes or stops the press, so each one logs it, topmost first.
    h.input().mouse_down({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"high", "low", "base"}));
}

TEST(Dispatch, AnchoredBoxIsMovedIntoTheWindow) {
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().child(
            deferred(anchored().position({1250, 790}).child(div().id("menu").w(px(100)).h(px(50)))));
    });
    // Placed at {1250, 790}, the 100 by 50 menu would reach to 1350 and 840. It is shifted until
    // its far edges meet the window's at 1280 and 800: 1280 - 100 = 1180 and 800 - 50 = 750.
    EXPECT_EQ(h.window().bounds_of("menu"), Bounds::from_xywh(1180, 750, 100, 50));
}

TEST(Dispatch, WindowControlAreasLeaveInteractiveChildrenAlone) {
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().flex_col().child(
            div()
                .id("bar")
                .h(px(36))
                .w_full()
                .window_control_area(WindowControlArea::Caption)
                .child(div().id("menu").w(px(50)).h_full().on_click([](const ClickEvent&, Window&, App&) {}))
                .child(div().id("close").w(px(46)).h_full().occlude().window_control_area(WindowControlArea::Close)));
    });
    Window& w = h.window();
    // The menu lies inside the caption bar but has a click listener, so it must not count as
    // caption; otherwise a press on it would move the window. The close box has an area of its
    // own, which wins over the bar's.
    EXPECT_EQ(w.window_control_at(h.center_of("menu")), WindowControlArea::None);
    EXPECT_EQ(w.window_control_at(h.center_of("close")), WindowControlArea::Close);
    // x 600 is to the right of both children, and y 18 is within the 36 px bar while y 300 is
    // below it.
    EXPECT_EQ(w.window_control_at({600, 18}), WindowControlArea::Caption);
    EXPECT_EQ(w.window_control_at({600, 300}), WindowControlArea::None);
}

TEST(Dispatch, BackendActsOnWindowControlAreas) {
    UiHarness h;
    int content_presses = 0;
    WindowOptions options;
    options.system_title_bar = false;
    // open_tree takes no window options, so the view is built by hand here to open a window
    // without the system title bar.
    h.open<test::LambdaView>(
        [&](Window&, App& app) {
            return app.new_entity<test::LambdaView>([&](WeakEntity<test::LambdaView>) {
                return test::LambdaView{[&](Window&, App&) -> Element {
                    return div()
                        .size_full()
                        .flex_col()
                        .on_mouse_down(MouseButton::Left,
                                       [&](const MouseDownEvent&, Window&, App&) { ++content_presses; })
                        .child(div()
                                   .h(px(36))
                                   .w_full()
                                   .window_control_area(WindowControlArea::Caption)
                                   .child(div().id("max").w(px(46)).h_full().occlude().window_control_area(
                                       WindowControlArea::Maximize))
                                   .child(div().id("close").w(px(46)).h_full().occlude().window_control_area(
                                       WindowControlArea::Close)));
                }};
            });
        },
        options);
    auto& win = h.input();
    win.mouse_down({600, 10});
    win.mouse_up({600, 10});
    EXPECT_EQ(win.moves_started(), 1);
    EXPECT_EQ(content_presses, 0);  // the caption press belongs to the window system
    // A double press on the caption maximises the window, and the click on "max" that follows
    // restores it.
    win.mouse_down({600, 10}, MouseButton::Left, {}, 2);
    EXPECT_TRUE(win.is_maximized());
    h.click("max");
    EXPECT_FALSE(win.is_maximized());
    // Pressed on maximise, released on close: nothing happens.
    win.mouse_down(h.center_of("max"));
    win.mouse_up(h.center_of("close"));
    h.settle();
    EXPECT_FALSE(win.is_maximized());
    EXPECT_EQ(h.app().windows().size(), 1u);
    // This closes the only window. Afterwards `win`, window() and input() must not be used, so the
    // check goes through the app's window list.
    h.click("close");
    EXPECT_TRUE(h.app().windows().empty());
}

TEST(Dispatch, CursorOfTheHoveredElement) {
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div().size_full().child(div().id("link").size(px(100)).cursor_pointer());
    });
    h.input().mouse_move(h.center_of("link"));
    h.settle();
    EXPECT_EQ(h.input().cursor(), CursorStyle::PointingHand);
    // This point is outside the 100 px link and over the root, which sets no cursor, so the arrow
    // comes back.
    h.input().mouse_move({600, 600});
    h.settle();
    EXPECT_EQ(h.input().cursor(), CursorStyle::Arrow);
}

#ifndef NDEBUG
// Both children have the same id under the same parent, so their full paths coincide. The report
// joins the ids from the root down and lists the shared path once, not once per element.
TEST(Dispatch, DuplicateIdsAreReportedInDebugBuilds) {
    UiHarness h;
    h.open_tree([&](Window&, App&) -> Element {
        return div().id("root").child(div().id(ElementId("row", 1))).child(div().id(ElementId("row", 1)));
    });
    EXPECT_EQ(h.window().duplicate_ids(), std::vector<std::string>{"root/row#1"});
}
#endif

}  // namespace
}  // namespace tesk::ui
