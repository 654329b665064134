/*
 * Checks which rows the title menus offer for a given view state, and what their commands do. The
 * tests set fields of the view directly, then ask for the rows again or hand a command to
 * run_menu_command. Rows are computed from the state at the moment of the call, so a list fetched
 * earlier does not follow later changes. Commands that start a load finish only after the harness
 * has settled.
 */
#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::app {
namespace {

using menu::MenuCommand;
using menu::MenuCommandTag;
using Kind = UpdateState::Kind;

// Joins label and shortcut so one comparison covers both, in order; a row without a shortcut ends
// in a bare "|", as in "What's New…|".
std::vector<std::string> labels(const std::vector<menu::MenuItem>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.label + "|" + r.shortcut);
    return out;
}

std::vector<bool> enabled(const std::vector<menu::MenuItem>& rows) {
    std::vector<bool> out;
    for (const auto& r : rows) out.push_back(r.enabled);
    return out;
}

class MenuItemsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture per test, so state set in one test does not leak into the
    // next.
    MenuItemsTest() { h.open(); }
    Tesk& view() { return h.view(); }
    void open_repository() {
        // A bare snapshot with a root is enough for the row rules; nothing is read from disk, so
        // /repo need not exist.
        view().snapshot = domain::RepositorySnapshot{};
        view().snapshot->root = "/repo";
    }
    testing::FrameHarness h;
};

TEST_F(MenuItemsTest, FileRowsAndTheirRules) {
    EXPECT_EQ(labels(view().menu_items(TitleMenuKind::File)),
              (std::vector<std::string>{"Open repository…|Ctrl+O", "Refresh repository|F5", "What's New…|",
                                        "Check for updates…|", "Quit|Ctrl+Q"}));
    EXPECT_EQ(enabled(view().menu_items(TitleMenuKind::File)), (std::vector<bool>{true, false, true, true, true}));
    open_repository();
    EXPECT_EQ(enabled(view().menu_items(TitleMenuKind::File)), (std::vector<bool>{true, true, true, true, true}));
    // Busy outranks the open repository: opening and refreshing go off, while What's New, the
    // update check and Quit stay on.
    view().busy = true;
    EXPECT_EQ(enabled(view().menu_items(TitleMenuKind::File)), (std::vector<bool>{false, false, true, true, true}));
}

TEST_F(MenuItemsTest, UpdateCheckIsOfferedOnlyWhileNothingRunsOrWaits) {
    const std::vector<std::pair<Kind, bool>> cases{
        {Kind::Idle, true},         {Kind::Checking, false},     {Kind::Downloading, false},
        {Kind::Verifying, false},   {Kind::UpToDate, true},      {Kind::ReadyToInstall, false},
        {Kind::Downloaded, true},   {Kind::Saving, false},       {Kind::Saved, true},
        {Kind::Unavailable, true},  {Kind::Failed, true},        {Kind::Installing, false},
    };
    for (const auto& [kind, offered] : cases) {
        view().update_state.kind = kind;
        // Row 3 is "Check for updates…". The kind is printed as its number so that a failure names
        // the case.
        EXPECT_EQ(view().menu_items(TitleMenuKind::File)[3].enabled, offered) << static_cast<int>(kind);
    }
}

TEST_F(MenuItemsTest, ViewRowsFollowThePanelsAndTheSelection) {
    EXPECT_EQ(labels(view().menu_items(TitleMenuKind::View)),
              (std::vector<std::string>{"Side-by-side diff|Ctrl+D", "Show filters|Ctrl+F", "Hide sidebar|Ctrl+B",
                                        "Search Everywhere…|Shift Shift", "Usage statistics…|",
                                        "Themes…|Ctrl+Shift+T"}));
    // Row 0 is off because nothing is selected to compare, and row 4 because usage has not
    // started.
    EXPECT_EQ(enabled(view().menu_items(TitleMenuKind::View)),
              (std::vector<bool>{false, true, true, true, false, true}));
    view().filters_visible = true;
    view().sidebar_visible = false;
    view().usage.started = true;
    // Nothing is selected here either, so it is the open side-by-side view alone that enables row
    // 0, which now leads back.
    view().split_diff = SplitDiffState{};
    const auto rows = view().menu_items(TitleMenuKind::View);
    EXPECT_EQ(rows[0].label, "Back to history");
    EXPECT_EQ(rows[1].label, "Hide filters");
    EXPECT_EQ(rows[2].label, "Show sidebar");
    EXPECT_EQ(enabled(rows), (std::vector<bool>{true, true, true, true, true, true}));
}

TEST_F(MenuItemsTest, SideBySideNeedsSomethingToCompare) {
    // Fetches the rows anew on each call, so every check below sees the state just set.
    const auto split_enabled = [&] { return view().menu_items(TitleMenuKind::View)[0].enabled; };
    EXPECT_FALSE(split_enabled());
    domain::CommitDetails details;
    view().commit_details = details;
    EXPECT_FALSE(split_enabled()) << "loaded details without changed files";
    // The view holds its own copy of the details, so the changed file has to be assigned again to
    // take effect.
    details.files.push_back(domain::ChangedFile{});
    view().commit_details = details;
    EXPECT_TRUE(split_enabled());
    // Clearing the previous source before setting the next shows that changed files, a compare
    // title and a selected file are each enough alone.
    view().commit_details = DetailsNotLoaded{};
    view().compare_title = "a → b";
    EXPECT_TRUE(split_enabled());
    view().compare_title.reset();
    view().selected_file = domain::ChangedFile{};
    EXPECT_TRUE(split_enabled());
}

TEST_F(MenuItemsTest, ProjectsRowsDisableOnlyTheOpenRepository) {
    view().recent_projects = {"/repo", "/other/"};
    auto rows = view().menu_items(TitleMenuKind::Projects);
    ASSERT_EQ(rows.size(), 3u);
    // Row 0 is the open command, so recent entry i sits in row i + 1: open_recent(0) belongs to
    // rows[1].
    EXPECT_EQ(rows[0].command, MenuCommand::of(MenuCommandTag::OpenRepository));
    EXPECT_EQ(rows[0].label, "Open repository…");
    EXPECT_EQ(rows[1].command, MenuCommand::open_recent(0));
    EXPECT_EQ(rows[2].command, MenuCommand::open_recent(1));
    EXPECT_EQ(enabled(rows), (std::vector<bool>{true, true, true}));
    open_repository();
    view().busy = true;
    // Row 0 is off because of busy, row 1 because its path is the open root; row 2 stays on in
    // spite of busy.
    EXPECT_EQ(enabled(view().menu_items(TitleMenuKind::Projects)), (std::vector<bool>{false, false, true}))
        << "busy does not disable recent rows";
}

TEST_F(MenuItemsTest, CommandsCloseTheMenuAndDoTheirWork) {
    // The menu is opened first, since otherwise the Closed check below would hold without the
    // command doing anything.
    view().toggle_menu(TitleMenuKind::View);
    view().run_menu_command(h.window(), h.app(), MenuCommand::of(MenuCommandTag::ToggleSidebar));
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
    EXPECT_FALSE(view().sidebar_visible);

    // Gives the filter command a side-by-side view to close.
    view().split_diff = SplitDiffState{};
    view().run_menu_command(h.window(), h.app(), MenuCommand::of(MenuCommandTag::ToggleFilters));
    EXPECT_TRUE(view().filters_visible);
    EXPECT_FALSE(view().split_diff) << "showing the filters closes the side-by-side view";
    EXPECT_TRUE(h.window().is_focused(view().filter_focus));
    // The second toggle hides the filters again, and the focus moves from their input to the
    // history.
    view().run_menu_command(h.window(), h.app(), MenuCommand::of(MenuCommandTag::ToggleFilters));
    EXPECT_TRUE(h.window().is_focused(view().history_focus));

    view().run_menu_command(h.window(), h.app(), MenuCommand::of(MenuCommandTag::UsageStatistics));
    EXPECT_TRUE(view().usage.prompt_visible);

    view().run_menu_command(h.window(), h.app(), MenuCommand::of(MenuCommandTag::OpenRepository));
    // The fake prompts record the titles, so this also checks that the commands before it opened
    // no prompt.
    EXPECT_EQ(h.headless().fake_prompts().prompts_shown, std::vector<std::string>{"Open Git repository"});
}

TEST_F(MenuItemsTest, OpenRecentLoadsTheEntryUnlessBusyOrGuarded) {
    // Loading reads a real repository, so this test needs one on disk with a commit, unlike the
    // bare snapshot used above.
    tesk::testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    view().recent_projects = {repo.root()};

    // A running operation makes the leave guard refuse: no load starts, and the reason lands in
    // the status as an error.
    view().operation_running = true;
    view().run_menu_command(h.window(), h.app(), MenuCommand::open_recent(0));
    EXPECT_FALSE(view().busy);
    EXPECT_TRUE(view().status.error) << "the leave guard said why";
    view().operation_running = false;

    // The list has one entry, so only index 0 is valid. The guard is already off, so the index
    // alone stops the load.
    view().run_menu_command(h.window(), h.app(), MenuCommand::open_recent(7));
    EXPECT_FALSE(view().busy) << "an index past the list does nothing";

    view().run_menu_command(h.window(), h.app(), MenuCommand::open_recent(0));
    // Busy is set by the command itself, before the load has finished; settling then lets the
    // snapshot arrive.
    EXPECT_TRUE(view().busy);
    h.settle();
    ASSERT_TRUE(view().snapshot);
    EXPECT_EQ(view().snapshot->root, repo.root());
    EXPECT_EQ(view().window_title, "Tesk — " + repo.root().filename().string());
}

TEST_F(MenuItemsTest, QuitCommandQuitsUnlessTheGuardRefuses) {
    // The refused quit has to come first, while is_quitting can still be false.
    view().operation_running = true;
    view().run_menu_command(h.window(), h.app(), MenuCommand::of(MenuCommandTag::Quit));
    EXPECT_FALSE(h.app().is_quitting());
    view().operation_running = false;
    view().run_menu_command(h.window(), h.app(), MenuCommand::of(MenuCommandTag::Quit));
    EXPECT_TRUE(h.app().is_quitting());
}

}  // namespace
}  // namespace tesk::presentation::app
