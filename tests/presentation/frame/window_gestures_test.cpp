/*
 * Tests window moving and resizing with Alt and the mouse. The edge choice and the new rectangle
 * are checked as plain functions, then the gestures are driven through a headless frame. Alt with
 * the left button starts a window move; Alt with the right button resizes from the nearest edge
 * until the release.
 */
#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "presentation/window_gestures/window_gestures.hpp"

namespace tesk::presentation::window_gestures {
namespace {

TEST(WindowGestures, PicksTheNearestEdgeOrCorner) {
    struct Case {
        ui::Point at;
        ui::Size size;
        ResizeEdge expected;
    };
    // At (1150, 400) the right side is 50 px away and top and bottom 400, so Right wins. At (600,
    // 400) the distances are 600 across and 400 down, so the vertical pair wins, and y at exactly
    // half the height counts as Bottom. A tie also goes to the vertical pair.
    const ui::Size w{1200, 800};
    const std::vector<Case> cases{
        {{100, 100}, w, ResizeEdge::TopLeft},     {{1100, 100}, w, ResizeEdge::TopRight},
        {{100, 700}, w, ResizeEdge::BottomLeft},  {{1100, 700}, w, ResizeEdge::BottomRight},
        {{600, 50}, w, ResizeEdge::Top},          {{600, 780}, w, ResizeEdge::Bottom},
        {{1150, 400}, w, ResizeEdge::Right},      {{30, 400}, w, ResizeEdge::Left},
        {{600, 400}, w, ResizeEdge::Bottom},      // middle: dy ≤ dx, y not below h / 2
        {{500, 400}, {1000, 1000}, ResizeEdge::Top},
        {{500, 500}, {1000, 1000}, ResizeEdge::Bottom},  // exact centre of a square
        {{450, 500}, {1000, 1000}, ResizeEdge::Left},    // middle ninth, nearer to a side
        {{550, 380}, {1000, 1000}, ResizeEdge::Top},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pick_resize_edge(c.at, c.size), c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST(WindowGestures, ResizeMovesOnlyItsSidesAndKeepsTheMinimum) {
    // A Drag holds the pointer position at the press, the window bounds at that moment and the
    // edge. Moving by (-50, 30) shifts the left side to 50 and widens to 1250; the 30 is ignored.
    // Moving by 900 would leave a width of 300, so 960 is kept and the left side stops at 1300 -
    // 960 = 340.
    const Drag drag{{0, 0}, ui::Bounds::from_xywh(100, 100, 1200, 800), ResizeEdge::Left};
    const ui::Size minimum{960, 480};
    EXPECT_EQ(resized_rect(drag, {-50, 30}, minimum), ui::Bounds::from_xywh(50, 100, 1250, 800));
    EXPECT_EQ(resized_rect(drag, {900, 0}, minimum), ui::Bounds::from_xywh(340, 100, 960, 800))
        << "stops at the minimum width; the right side stays";
    // Left side 100 and bottom 900 are fixed here. In the second call both sizes hit the minimum,
    // so the top stops at 900 - 480 = 420.
    const Drag corner{{0, 0}, ui::Bounds::from_xywh(100, 100, 1200, 800), ResizeEdge::TopRight};
    EXPECT_EQ(resized_rect(corner, {40, -20}, minimum), ui::Bounds::from_xywh(100, 80, 1240, 820));
    EXPECT_EQ(resized_rect(corner, {-1000, 1000}, minimum), ui::Bounds::from_xywh(100, 420, 960, 480));
    const Drag bottom{{0, 0}, ui::Bounds::from_xywh(0, 0, 1000, 600), ResizeEdge::Bottom};
    EXPECT_EQ(resized_rect(bottom, {300, 50}, minimum), ui::Bounds::from_xywh(0, 0, 1000, 650));
}

class GestureTest : public ::testing::Test {
protected:
    GestureTest() { h.open(); }
    ui::Modifiers alt() {
        ui::Modifiers m;
        m.alt = true;
        return m;
    }
    app::testing::FrameHarness h;
};

TEST_F(GestureTest, AltLeftMovesAndTheElementBelowSeesNothing) {
    h.input().mouse_down(h.center_of("File"), ui::MouseButton::Left, alt());
    h.input().mouse_up(h.center_of("File"), ui::MouseButton::Left, alt());
    h.settle();
    EXPECT_EQ(h.input().moves_started(), 1);
    EXPECT_EQ(h.view().menu_phase, app::MenuPhase::Closed) << "the press did not reach the File button";

    // Ctrl+Alt is no gesture: the press reaches the button.
    ui::Modifiers ctrl_alt = alt();
    ctrl_alt.control = true;
    h.input().mouse_down(h.center_of("File"), ui::MouseButton::Left, ctrl_alt);
    h.input().mouse_up(h.center_of("File"), ui::MouseButton::Left, ctrl_alt);
    h.settle();
    // Still the one move from the first press: this press added none.
    EXPECT_EQ(h.input().moves_started(), 1);
    EXPECT_EQ(h.view().menu_phase, app::MenuPhase::Open);
}

TEST_F(GestureTest, AltRightResizesFromTheNearestEdgeUntilTheRelease) {
    // The headless window keeps its content size; a drag of the left edge shows in its origin.
    const ui::Bounds before = h.window().bounds();
    // x = 30 is far nearer to the left side than to the others, and y = 400 is the middle of the
    // 800 px height, so the left edge is picked.
    h.input().mouse_move(ui::Point{30, 400});
    h.input().mouse_down(ui::Point{30, 400}, ui::MouseButton::Right, alt());
    h.settle();
    EXPECT_EQ(h.input().cursor(), ui::CursorStyle::ResizeLeftRight);
    ui::PressedButtons right;
    right.set(ui::MouseButton::Right, true);
    h.input().mouse_move(ui::Point{-20, 420}, right, alt());
    h.settle();
    // The pointer went from x = 30 to -20, so the origin moves 50 to the left; the 20 px downwards
    // do not count for a left edge.
    EXPECT_EQ(h.window().bounds().origin, (ui::Point{before.left() - 50, before.top()}));
    h.input().mouse_up(ui::Point{-20, 420}, ui::MouseButton::Right, alt());
    h.settle();
    const ui::Point released = h.window().bounds().origin;
    // The right button is still reported as held, so only the release before it can have ended the
    // resize. A running one would shift the origin by another 80.
    h.input().mouse_move(ui::Point{-100, 420}, right);
    h.settle();
    EXPECT_EQ(h.window().bounds().origin, released) << "the release ended the resize";
}

TEST_F(GestureTest, AltRightOnAMaximizedWindowDoesNothing) {
    h.window().maximize();
    h.settle();
    h.input().mouse_down(ui::Point{600, 400}, ui::MouseButton::Right, alt());
    h.settle();
    // A resize would have changed the cursor, as in the test above, so the plain arrow shows that
    // none began.
    EXPECT_EQ(h.input().cursor(), ui::CursorStyle::Arrow);
    h.input().mouse_down(ui::Point{600, 400}, ui::MouseButton::Left, alt());
    EXPECT_EQ(h.input().moves_started(), 1) << "a maximized window still moves";
}

}  // namespace
}  // namespace tesk::presentation::window_gestures
