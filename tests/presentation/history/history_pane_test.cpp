/*
 * Runs the history pane in a headless main window on small real repositories. Each window test
 * builds its repository, opens the window, which waits for the load, and then reads the drawn
 * frame by text, element id or scene primitives, or sends clicks and keys and settles before it
 * looks at the view's state. Two tests call the text and paging helpers directly and need no
 * window.
 */
#include <gtest/gtest.h>

#include <string>

#include "history_fixture.hpp"
#include "presentation/history/history_list.hpp"
#include "presentation/history/history_texts.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::history {
namespace {

using test::MainWindow;

bool shows_text(ui::Window& window, std::string_view text) { return window.bounds_of_text(text).has_value(); }

TEST(HistoryPaneTest, EmptyStatesSayWhyThereAreNoRows) {
    struct Case {
        const char* name;
        bool repository;
        bool busy;
        const char* title;
        const char* hint;
    };
    // A busy view shows the loading title whether or not a repository is open; otherwise the title
    // depends on the repository. The hint depends on the repository alone, so it stays the same
    // while loading.
    const Case cases[] = {
        {"nothing_open", false, false, "No repository open", "Open a local Git repository to get started."},
        {"loading_first", false, true, "Loading history…", "Open a local Git repository to get started."},
        {"unborn_branch", true, false, "No commits", "No reachable commits to display."},
        {"reloading_unborn", true, true, "Loading history…", "No reachable commits to display."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::GitRepo repo;
        MainWindow main;
        main.open(c.repository ? std::optional(repo.root()) : std::nullopt);
        ASSERT_EQ(main.view().snapshot.has_value(), c.repository);
        // Set by hand after open has settled; notify and draw then bring the state into the frame
        // that the checks read.
        main.view().busy = c.busy;
        main.view().notify();
        main.window().draw();
        EXPECT_TRUE(shows_text(main.window(), c.title));
        EXPECT_TRUE(shows_text(main.window(), c.hint));
        // The column headings stay in an empty pane, but the list element itself is not built.
        EXPECT_TRUE(shows_text(main.window(), "Subject"));
        EXPECT_FALSE(main.window().bounds_of(ui::ElementId("commit-history")).has_value());
        main.view().busy = false;
    }
}

TEST(HistoryPaneTest, RowsShowSubjectChipsAuthorDateAndShortHash) {
    testing::GitRepo repo;
    const std::string root_id = repo.commit("Root", {{"a.txt", "1"}}, {"Ана Тестова", "ana@example.com"});
    const std::string tip = repo.commit("Second change", {{"a.txt", "2"}});
    // The tags name tip outright, and the empty commit made later takes HEAD, so the branch chip
    // sits on another row and does not count among these four.
    for (const char* tag : {"v1", "v2", "v3", "v4"}) repo.git({"tag", tag, tip});
    repo.git({"tag", "only", root_id});
    // Git refuses a commit without changes or without a message unless told otherwise; such a row
    // must show a placeholder as its subject.
    repo.git({"commit", "-q", "--allow-empty", "--allow-empty-message", "-m", ""});
    const std::string empty = repo.head();

    MainWindow main;
    main.open(repo.root());
    ASSERT_EQ(main.loaded(), 3u);
    ui::Window& window = main.window();
    ASSERT_TRUE(window.bounds_of(ui::ElementId("commit-history")).has_value());
    for (const std::string& id : {empty, tip, root_id}) {
        EXPECT_TRUE(window.bounds_of(ui::ElementId(id)).has_value()) << id;
        EXPECT_TRUE(shows_text(window, id.substr(0, 12))) << id;
    }
    EXPECT_TRUE(shows_text(window, "(no subject)"));
    EXPECT_TRUE(shows_text(window, "HEAD \xE2\x86\x92 main"));
    // Four tags on one commit: two chips and the count of the rest.
    EXPECT_TRUE(shows_text(window, "v1"));
    EXPECT_TRUE(shows_text(window, "v2"));
    EXPECT_FALSE(shows_text(window, "v3"));
    EXPECT_TRUE(shows_text(window, "+2"));
    // One label alone gets no count.
    EXPECT_TRUE(shows_text(window, "only"));
    EXPECT_FALSE(shows_text(window, "+1"));
    EXPECT_TRUE(shows_text(window, "Ана Тестова"));
    // The fixture's dates lie after the headless clock's now, on other days: plain local dates.
    EXPECT_TRUE(shows_text(window, "2024-01-01"));
    // Every row is 26 px high.
    const auto bounds = window.bounds_of(ui::ElementId(tip));
    ASSERT_TRUE(bounds.has_value());
    EXPECT_FLOAT_EQ(bounds->size.height, 26);
}

TEST(HistoryPaneTest, DateCellFallsBackToTheRawText) {
    // None of the texts below is a full timestamp, so the clock's value doesn't matter: the result
    // is the first 10 bytes, or the whole text if it is shorter.
    const RelativeDateContext dates = make_relative_date_context(std::chrono::system_clock::time_point{});
    EXPECT_EQ(history_date_text("2024-05-04", dates), "2024-05-04");
    EXPECT_EQ(history_date_text("2024-05-04 at noon", dates), "2024-05-04");
    EXPECT_EQ(history_date_text("short", dates), "short");
    // Byte 10 inside a character: the whole text.
    EXPECT_EQ(history_date_text("123456789\xD0\x96x", dates), "123456789\xD0\x96x");
    EXPECT_EQ(short_commit_id("0123456789abcdef0123"), "0123456789ab");
    EXPECT_EQ(short_commit_id("abc"), "abc");
}

TEST(HistoryPaneTest, PageTriggerFiresWithinFortyRowsOfTheLoadedEnd) {
    EXPECT_TRUE(page_trigger_reached(960, 1000));
    EXPECT_FALSE(page_trigger_reached(959, 1000));
    EXPECT_TRUE(page_trigger_reached(1000, 1000));
    EXPECT_TRUE(page_trigger_reached(0, 40));
    // Adding 40 to a 64-bit SIZE_MAX would wrap round to 39, and the row would look far from the
    // end; the check has to hold without that overflow.
    EXPECT_TRUE(page_trigger_reached(SIZE_MAX, UINT64_MAX));
}

TEST(HistoryPaneTest, ClickSelectsTheRowAndGivesTheListTheFocus) {
    testing::GitRepo repo;
    const std::string first = repo.commit("First", {{"a.txt", "1"}});
    repo.commit("Second", {{"a.txt", "2"}});
    MainWindow main;
    main.open(repo.root());
    // The focus is taken away first, so that only the click can have given it back.
    main.window().blur();
    const auto bounds = main.window().bounds_of(ui::ElementId(first));
    ASSERT_TRUE(bounds.has_value());
    const ui::Point at{bounds->origin.x + bounds->size.width / 2, bounds->origin.y + bounds->size.height / 2};
    main.input().click(at);
    main.settle();
    EXPECT_EQ(main.view().selected_commit, first);
    EXPECT_TRUE(main.window().is_focused(main.view().history_focus));
}

TEST(HistoryPaneTest, PagingKeysScrollTheFocusedListByWholeRows) {
    testing::GitRepo repo;
    test::import_linear_commits(repo, 200);
    MainWindow main;
    main.open(repo.root());
    // All 200 commits are loaded from the start, so the list's end doesn't move while the keys are
    // tested.
    ASSERT_EQ(main.loaded(), 200u);
    const ui::ScrollHandle handle = main.view().history_list_state;
    const float viewport = handle.viewport_size().height;
    ASSERT_GT(viewport, 52);
    // A page is one row less than the whole rows that fit, which keeps a row of the old page in
    // sight: a viewport of 700 px holds 26 whole rows and moves by 25, or 650 px. The assertion
    // above makes sure that a page is at least one row.
    const float page = (std::floor(viewport / 26) - 1) * 26;
    auto* input = &main.input();
    input->key_down("pagedown");
    main.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -page);
    input->key_down("end");
    main.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -handle.max_offset().height);
    input->key_down("pagedown");
    main.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -handle.max_offset().height);
    // A held modifier leaves the list alone, and so does a list without the focus.
    input->key_down("shift-home");
    main.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -handle.max_offset().height);
    main.window().blur();
    input->key_down("home");
    main.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, -handle.max_offset().height);
    main.window().focus(main.view().history_focus);
    input->key_down("home");
    main.settle();
    EXPECT_FLOAT_EQ(handle.offset().y, 0);
}

}  // namespace
}  // namespace tesk::presentation::history

namespace tesk::presentation::history {
namespace {

// The pieces reach 0.75 px into the rows above and below; only the list's viewport may clip them.
TEST(HistoryPaneTest, GraphPiecesAreClippedByTheListNotByTheirRow) {
    testing::GitRepo repo;
    repo.commit("First", {{"a.txt", "1"}});
    repo.commit("Second", {{"a.txt", "2"}});
    repo.commit("Third", {{"a.txt", "3"}});
    MainWindow main;
    main.open(repo.root());
    const ui::Bounds viewport = main.view().history_list_state.viewport_bounds();
    // Three whole rows must fit, or pieces of the last one could be cut off and skipped below.
    ASSERT_GT(viewport.size.height, 3 * 26);
    std::size_t pieces = 0;
    for (const ui::Layer& layer : main.window().scene().layers) {
        for (const ui::Primitive& primitive : layer.primitives) {
            const auto* path = std::get_if<ui::Path>(&primitive.shape);
            // Keeps stroked paths made of a start and one line or curve; filled dots have no
            // stroke, and circles have more commands.
            if (path == nullptr || path->stroke_width == 0 || path->commands.size() != 2) continue;
            const float top = std::min(path->commands[0].to.y, path->commands[1].to.y);
            const float bottom = std::max(path->commands[0].to.y, path->commands[1].to.y);
            // Paths that reach above or below the list are left out, so that they don't disturb
            // the count.
            if (top < viewport.origin.y || bottom > viewport.origin.y + viewport.size.height) continue;
            ++pieces;
            // A clip by the row would be at most 26 px high and cut off the overlap; equality with
            // the whole viewport rules that out.
            EXPECT_EQ(primitive.clip, viewport);
        }
    }
    // The middle commit has a piece from above and one to below; the others one each.
    EXPECT_EQ(pieces, 4u);
}

}  // namespace
}  // namespace tesk::presentation::history
