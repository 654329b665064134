#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "presentation/menu/menu_navigation.hpp"
#include "presentation/menu/title_menu.hpp"
#include "presentation/title_bar/title_bar.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace tesk::presentation::app {
namespace {

using menu::MenuCommand;
using menu::MenuCommandTag;
using menu::MenuItem;

MenuItem item(bool enabled) { return MenuItem{MenuCommand::of(MenuCommandTag::Quit), "x", "", enabled}; }

std::vector<MenuItem> rows_of(std::initializer_list<bool> enabled) {
    std::vector<MenuItem> rows;
    for (bool e : enabled) rows.push_back(item(e));
    return rows;
}

TEST(MenuNavigation, StepsOverDisabledRowsAndWraps) {
    struct Case {
        std::vector<MenuItem> rows;
        std::uint64_t from;
        bool forward;
        std::optional<std::uint64_t> expected;
    };
    const std::vector<Case> cases{
        {rows_of({true, true, true}), 2, true, 0},          // last wraps to first
        {rows_of({true, true, true}), 0, false, 2},         // first wraps to last
        {rows_of({true, false, true}), 0, true, 2},         // a disabled row is skipped
        {rows_of({true, false, false, true}), 3, false, 0},
        {rows_of({false, true, false}), 1, true, 1},        // one enabled row: back to it
        {rows_of({false, false}), 0, true, std::nullopt},   // none enabled
        {{}, 0, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menu::step_enabled_row(c.rows, c.from, c.forward), c.expected)
            << "from " << c.from << (c.forward ? " forward" : " back");
    }
    EXPECT_EQ(menu::first_enabled_row(rows_of({false, false, true})), 2u);
    EXPECT_EQ(menu::first_enabled_row(rows_of({false, false})), 0u);
}

class TitleMenuTest : public ::testing::Test {
protected:
    TitleMenuTest() { h.open(); }
    Tesk& view() { return h.view(); }
    testing::FrameHarness h;
};

TEST_F(TitleMenuTest, ButtonsAndPopupSitAtTheirFixedPlaces) {
    EXPECT_EQ(h.bounds_of("File"), ui::Bounds::from_xywh(56, 0, 44, 35));
    EXPECT_EQ(h.bounds_of("View"), ui::Bounds::from_xywh(100, 0, 48, 35));
    EXPECT_EQ(h.bounds_of("projects").left(), 148);
    EXPECT_LE(h.bounds_of("projects").size.width, 260);
    EXPECT_FALSE(h.window().bounds_of("title-menu-popup"));

    h.click("File");
    const ui::Bounds popup = h.bounds_of("title-menu-popup");
    EXPECT_EQ(popup.origin, (ui::Point{56, 35}));
    EXPECT_EQ(popup.size.width, 250);
    // Five rows of 28 px, 4 px of padding and a 1 px border on each side.
    EXPECT_EQ(popup.size.height, 5 * 28 + 2 * 4 + 2);
    EXPECT_EQ(h.bounds_of(ui::ElementId::integer(0)).size.height, 28);

    h.click("View");
    EXPECT_EQ(h.bounds_of("title-menu-popup").origin, (ui::Point{100, 35}));
    h.press("escape");
    h.click("projects");
    EXPECT_EQ(h.bounds_of("title-menu-popup").origin, (ui::Point{148, 35}));
    EXPECT_EQ(h.bounds_of("title-menu-popup").size.width, 400);
}

TEST_F(TitleMenuTest, ClickOpensHoverSwitchesAndASecondClickCloses) {
    h.click("File");
    EXPECT_EQ(view().menu_phase, MenuPhase::Open);
    EXPECT_EQ(view().open_menu, TitleMenuKind::File);
    EXPECT_EQ(view().highlighted, 0u);

    // Hovering "View" switches; its first row is disabled (nothing selected), so the second one
    // is highlighted.
    h.hover("View");
    EXPECT_EQ(view().menu_phase, MenuPhase::SwitchedByHover);
    EXPECT_EQ(view().open_menu, TitleMenuKind::View);
    EXPECT_EQ(view().highlighted, 1u);
    // Clicking the button that the hover opened keeps the menu open; clicking again closes it.
    h.click("View");
    EXPECT_EQ(view().menu_phase, MenuPhase::Open);
    EXPECT_EQ(view().open_menu, TitleMenuKind::View);
    h.click("View");
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);

    // Without an open menu, hovering opens nothing.
    h.hover("File");
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
}

TEST_F(TitleMenuTest, ProjectsButtonClosesTheOpenMenuAndOpensItsOwn) {
    h.click("File");
    h.hover("projects");
    EXPECT_EQ(view().open_menu, TitleMenuKind::File) << "the projects button does not switch by hover";
    h.click("projects");
    EXPECT_EQ(view().menu_phase, MenuPhase::Open);
    EXPECT_EQ(view().open_menu, TitleMenuKind::Projects);
    // While its menu is open the button has no click of its own: the press outside closes it.
    h.click("projects");
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
}

TEST_F(TitleMenuTest, PressesOutsideThePopupCloseItExceptOnTheMenuStrip) {
    h.click("File");
    view().on_title_menu_outside_click(ui::Point{120, 20});
    EXPECT_EQ(view().menu_phase, MenuPhase::Open) << "inside the File/View strip the buttons decide";
    struct Case {
        ui::Point at;
        ui::MouseButton button;
    };
    for (const Case& c : {Case{{640, 400}, ui::MouseButton::Left}, Case{{640, 400}, ui::MouseButton::Right},
                          Case{{400, 36}, ui::MouseButton::Left}, Case{{150, 20}, ui::MouseButton::Right}}) {
        view().on_close_menu();
        view().toggle_menu(TitleMenuKind::File);
        h.settle();
        ASSERT_EQ(view().menu_phase, MenuPhase::Open);
        h.input().mouse_down(c.at, c.button);
        h.input().mouse_up(c.at, c.button);
        h.settle();
        EXPECT_EQ(view().menu_phase, MenuPhase::Closed) << c.at.x << "," << c.at.y;
    }
    // A press inside the popup keeps it.
    view().on_close_menu();
    view().toggle_menu(TitleMenuKind::File);
    const ui::Bounds popup = h.bounds_of("title-menu-popup");
    h.input().mouse_down(popup.center());
    h.settle();
    EXPECT_EQ(view().menu_phase, MenuPhase::Open);
}

// The caption's press moves the window and never reaches the content as a click, yet it is a
// press outside whatever menu is open.
TEST_F(TitleMenuTest, ACaptionPressClosesAnOpenTitleMenuOrContextMenu) {
    tesk::testing::GitRepo repo;
    const auto id = repo.commit("one", {{"a.txt", "a\n"}});
    view().load_repository(h.app(), repo.root(), kHistoryPageLimit, {});
    h.settle();
    ASSERT_TRUE(view().snapshot.has_value());
    const ui::Point mark{20, 18};
    const ui::Point empty_bar{h.window().viewport_size().width - 3 * title_bar::kCaptionButtonWidth - 40, 18};
    struct Case {
        const char* what;
        bool context_menu;
        ui::Point at;
    };
    for (const Case& c : {Case{"title menu, Tesk mark", false, mark}, Case{"title menu, empty title bar", false, empty_bar},
                          Case{"context menu, Tesk mark", true, mark},
                          Case{"context menu, empty title bar", true, empty_bar}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(h.window().window_control_at(c.at), ui::WindowControlArea::Caption);
        if (c.context_menu) {
            view().open_commit_menu(h.window(), h.app(), id, {300, 200});
            ASSERT_TRUE(view().context_menu.has_value());
        } else {
            h.click("File");
            ASSERT_EQ(view().menu_phase, MenuPhase::Open);
        }
        h.settle();
        h.input().mouse_down(c.at);
        h.input().mouse_up(c.at);
        h.settle();
        EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
        EXPECT_FALSE(view().context_menu.has_value());
    }
}

TEST_F(TitleMenuTest, KeysMoveTheHighlightOverEnabledRowsAndAccept) {
    // File without a repository: "Refresh repository" is disabled.
    h.press("alt-f");
    ASSERT_EQ(view().menu_phase, MenuPhase::Open);
    EXPECT_EQ(view().highlighted, 0u);
    h.press("down");
    EXPECT_EQ(view().highlighted, 2u);
    h.press("up");
    EXPECT_EQ(view().highlighted, 0u);
    h.press("up");
    EXPECT_EQ(view().highlighted, 4u) << "wraps to the last row";
    h.press("down");
    EXPECT_EQ(view().highlighted, 0u);
    // Hovering a disabled row does not move the highlight; an enabled one does.
    h.hover(ui::ElementId::integer(1));
    EXPECT_EQ(view().highlighted, 0u);
    h.hover(ui::ElementId::integer(3));
    EXPECT_EQ(view().highlighted, 3u);
    h.press("escape");
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
    // Closed: the arrows reach the menu no more.
    h.press("down");
    EXPECT_EQ(view().highlighted, 3u);

    // View: Enter runs the highlighted "Show filters" (the pointer is moved off the rows first).
    h.input().mouse_move(ui::Point{640, 600});
    h.press("alt-v");
    ASSERT_EQ(view().open_menu, TitleMenuKind::View);
    EXPECT_EQ(view().highlighted, 1u);
    h.press("enter");
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
    EXPECT_TRUE(view().filters_visible);
}

TEST_F(TitleMenuTest, AFocusedFieldDoesNotTakeTheMenuKeys) {
    // Showing the filters focuses their input; the menu keys still reach the open menu.
    view().toggle_filters(h.window());
    h.settle();
    ASSERT_TRUE(h.window().is_focused(view().filter_focus));
    h.press("alt-v");
    ASSERT_EQ(view().menu_phase, MenuPhase::Open);
    h.press("down");
    EXPECT_EQ(view().highlighted, 2u);
    h.press("up");
    EXPECT_EQ(view().highlighted, 1u);
    h.press("enter");
    EXPECT_FALSE(view().filters_visible) << "Enter ran \"Hide filters\"";
}

TEST_F(TitleMenuTest, AcceptDoesNothingOnARowThatBecameDisabled) {
    h.press("alt-f");
    view().busy = true;  // "Open repository…" is disabled now
    h.press("enter");
    EXPECT_EQ(view().menu_phase, MenuPhase::Open);
    EXPECT_TRUE(h.headless().fake_prompts().prompts_shown.empty());
}

TEST_F(TitleMenuTest, AMenuWithoutEnabledRowsKeepsTheHighlightAtZero) {
    view().recent_projects.clear();
    view().busy = true;
    h.click("projects");
    ASSERT_EQ(view().open_menu, TitleMenuKind::Projects);
    EXPECT_EQ(view().highlighted, 0u);
    h.press("down");
    h.press("enter");
    EXPECT_EQ(view().highlighted, 0u);
    EXPECT_EQ(view().menu_phase, MenuPhase::Open);
}

// A Git operation keeps the view busy; leaving the repository while it runs says why nothing
// happens, by Ctrl+O and by a recent project alike.
TEST_F(TitleMenuTest, LeavingDuringAGitOperationShowsTheWaitMessage) {
    view().recent_projects = {"/srv/code/other"};
    // What a running operation sets.
    view().busy = true;
    view().operation_running = true;
    const auto generation = view().load_generation;
    const std::optional<std::string> wait = "Wait for the Git operation to finish before leaving this repository.";

    h.press("ctrl-o");
    EXPECT_EQ(view().status.text, wait);
    EXPECT_TRUE(view().status.error);
    EXPECT_TRUE(h.headless().fake_prompts().prompts_shown.empty());

    view().set_status(std::nullopt, false);
    h.click("projects");
    ASSERT_EQ(view().menu_phase, MenuPhase::Open);
    h.click(ui::ElementId::integer(1));
    EXPECT_EQ(view().status.text, wait);
    EXPECT_TRUE(view().status.error);
    EXPECT_EQ(view().load_generation, generation);

    // A load alone keeps the view busy too, and then nothing is said.
    view().operation_running = false;
    view().set_status(std::nullopt, false);
    h.press("ctrl-o");
    h.click("projects");
    h.click(ui::ElementId::integer(1));
    EXPECT_FALSE(view().status.text.has_value());
    EXPECT_EQ(view().load_generation, generation);
}

TEST_F(TitleMenuTest, RecentRowsShowNameAndPathAndMarkTheOpenRepository) {
    tesk::testing::TempDir dir("recent");
    const auto open_root = dir.path() / "open-one";
    view().recent_projects = {open_root, "/srv/code/other", "/"};
    view().snapshot = domain::RepositorySnapshot{};
    view().snapshot->root = open_root;
    h.click("projects");
    EXPECT_TRUE(h.window().bounds_of_text("open-one"));
    EXPECT_TRUE(h.window().bounds_of_text("other"));
    EXPECT_TRUE(h.window().bounds_of_text("/srv/code/other")) << "the path keeps the platform's separator";
    EXPECT_TRUE(h.window().bounds_of_text("/")) << "a root shows the whole path";
    EXPECT_TRUE(h.window().bounds_of_text("✓"));
    EXPECT_EQ(h.bounds_of(ui::ElementId::integer(1)).size.height, 46);

    const auto rows = view().menu_items(TitleMenuKind::Projects);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_TRUE(rows[2].enabled);
    // Clicking the open repository's row does nothing; the menu stays.
    h.click(ui::ElementId::integer(1));
    EXPECT_EQ(view().menu_phase, MenuPhase::Open);
}

}  // namespace
}  // namespace tesk::presentation::app
