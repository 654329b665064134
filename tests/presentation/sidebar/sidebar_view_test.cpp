/*
 * Drives the main view in a headless window against real temporary Git repositories and checks
 * what the sidebar draws and how it reacts to the pointer and keys. Each case builds its
 * repositories first, opens the view on one of them, sends input through `h`, and then reads the
 * last drawn frame by element id, text or colour. View fields are sometimes set directly; such a
 * change needs `notify()` and `h.settle()` before the frame shows it. Section headers answer to
 * the ref prefix, such as "refs/heads/", and branch and tag rows to the full ref name.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "presentation/sidebar/tesk_view_fixture.hpp"
#include "presentation/theme/theme.hpp"

namespace tesk::presentation::app {
namespace {

using testing::GitRepo;

// main and feature diverge after "base"; v1 tags the base.
struct DivergingBranches {
    GitRepo repo;
    // The tag goes on before any branch splits off, so v1 names the shared commit. The last
    // checkout returns to main, so HEAD is main and "main work" is the newest commit; the cases on
    // the accent colour and the HEAD filter rely on that.
    DivergingBranches() {
        repo.commit("base", {{"a.txt", "a\n"}});
        repo.git({"tag", "v1"});
        repo.git({"checkout", "-q", "-b", "feature"});
        repo.commit("feature work", {{"f.txt", "f\n"}});
        repo.git({"checkout", "-q", "main"});
        repo.commit("main work", {{"m.txt", "m\n"}});
    }
};

class SidebarTest : public testing::TeskViewTest {
protected:
    // Resolved from the view's theme at each call, so expectations hold for whichever theme the
    // view started with.
    theme::ThemeColors colors() { return theme::theme_colors(view().theme); }
};

// Checks both what a header shows and what it hides: the counts are visible while a section is
// folded, but its rows are not drawn until the header is clicked.
TEST_F(SidebarTest, SectionsStartCollapsedAndUnfoldOnTheirHeaders) {
    DivergingBranches fixture;
    open(fixture.repo.root());
    ASSERT_TRUE(view().snapshot);
    EXPECT_TRUE(has_text("▸  Local branches (2)"));
    EXPECT_TRUE(has_text("▸  Remote branches (0)"));
    EXPECT_TRUE(has_text("▸  Tags (1)"));
    EXPECT_FALSE(has_element("refs/heads/main"));

    h.click("refs/heads/");
    EXPECT_TRUE(has_text("▾  Local branches (2)"));
    EXPECT_TRUE(has_element("refs/heads/main"));
    EXPECT_TRUE(has_element("refs/heads/feature"));
    // HEAD is on main, so its name takes the accent colour although no filter has been chosen yet.
    EXPECT_EQ(text_color("main"), colors().accent) << "the current branch";
    EXPECT_EQ(text_color("feature"), colors().text);

    h.click("refs/remotes/");
    EXPECT_TRUE(has_text("None")) << "an expanded empty section";
    // A second click on the same header folds the section again and removes its rows from the
    // frame.
    h.click("refs/heads/");
    EXPECT_FALSE(has_element("refs/heads/main"));
}

// Walks through the three kinds of filter in turn: one branch, no reference at all, and HEAD. Each
// step checks the stored reference, the commits that result and the row drawn as selected.
TEST_F(SidebarTest, ClickingABranchRowFiltersTheHistoryToIt) {
    DivergingBranches fixture;
    open(fixture.repo.root());
    ASSERT_EQ(subjects(), (std::vector<std::string>{"main work", "feature work", "base"}));
    h.click("refs/heads/");
    h.click("refs/heads/feature");
    EXPECT_TRUE(view().filters_visible);
    // The filter keeps the full ref name, while the panel shows the short "feature".
    EXPECT_EQ(view().applied_filter.reference, std::optional<std::string>("refs/heads/feature"));
    EXPECT_EQ(subjects(), (std::vector<std::string>{"feature work", "base"}));
    // The click leaves the pointer on the row, where a hover background could stand in for the
    // selected one. Moving it away first makes the colour checks below measure the selection.
    move_pointer_away();
    EXPECT_EQ(background_of("refs/heads/feature"), colors().title_bar);
    EXPECT_EQ(text_color("feature"), colors().accent);
    EXPECT_EQ(text_color("main"), colors().accent) << "still current, not selected";
    EXPECT_NE(background_of("all-refs"), colors().title_bar);
    EXPECT_TRUE(has_text("feature")) << "the filters panel shows the short reference";

    // Choosing all refs clears the reference to no value, rather than storing a special name, and
    // all three commits return.
    h.click("all-refs");
    EXPECT_EQ(view().applied_filter.reference, std::nullopt);
    EXPECT_EQ(subjects().size(), 3u);
    move_pointer_away();
    EXPECT_EQ(background_of("all-refs"), colors().title_bar);

    // HEAD is stored as the literal name "HEAD", not as the branch it points to. With main checked
    // out that gives "main work" and "base", without "feature work".
    h.click("head-filter");
    EXPECT_EQ(view().applied_filter.reference, std::optional<std::string>("HEAD"));
    EXPECT_EQ(subjects(), (std::vector<std::string>{"main work", "base"}));
    move_pointer_away();
    EXPECT_EQ(background_of("head-filter"), colors().title_bar);
    EXPECT_NE(background_of("all-refs"), colors().title_bar);
}

// The same click is sent twice, once while the view is busy and once after. The second one works,
// which shows that the busy flag alone held back the first.
TEST_F(SidebarTest, ARowClickWhileBusyDoesNothing) {
    DivergingBranches fixture;
    open(fixture.repo.root());
    // The section is unfolded before the busy flag goes up, so the tag row is there to be clicked.
    h.click("refs/tags/");
    view().busy = true;
    h.click("refs/tags/v1");
    // `filter_input` is checked rather than `applied_filter`: a refused click must not even leave
    // a pending reference that a later apply would pick up.
    EXPECT_EQ(view().filter_input.reference, std::nullopt);
    EXPECT_FALSE(view().filters_visible);
    view().busy = false;
    h.click("refs/tags/v1");
    EXPECT_EQ(view().applied_filter.reference, std::optional<std::string>("refs/tags/v1"));
    EXPECT_EQ(subjects(), (std::vector<std::string>{"base"}));
    // The open Tags section holds the selected ref and its header is accented; the folded Local
    // branches header, which holds no selection, is not.
    EXPECT_EQ(text_color("▾  Tags (1)"), colors().accent);
    EXPECT_NE(text_color("▸  Local branches (2)"), colors().accent);
}

// Both repositories have the same refs, so the folded sections at the end come from the change of
// repository and not from different contents.
TEST_F(SidebarTest, SectionsSurviveHidingTheSidebarAndResetOnAnotherRepository) {
    DivergingBranches first;
    DivergingBranches second;
    open(first.repo.root());
    h.click("refs/tags/");
    h.press_keys("ctrl-b");
    EXPECT_FALSE(has_element("repository-scroll"));
    h.press_keys("ctrl-b");
    EXPECT_TRUE(has_text("▾  Tags (1)"));
    // The third slot belongs to the tags section, the only one unfolded here.
    EXPECT_EQ(view().expanded_sections, (std::array<bool, 3>{false, false, true}));

    // Loads into the existing view. Calling `open` again would build a new view, whose sections
    // start folded anyway, and the reset would go untested.
    view().load_repository(h.app(), second.repo.root(), kHistoryPageLimit, {});
    h.settle();
    EXPECT_EQ(view().expanded_sections, (std::array<bool, 3>{false, false, false}));
    EXPECT_TRUE(has_text("▸  Tags (1)"));
}

// The history is arranged to give known counts: one commit made only in the clone (ahead 1) and
// two made in the origin after cloning (behind 2).
TEST_F(SidebarTest, RemotesShowTheUpstreamCountsUnderTheUpstreamsRemoteOnly) {
    GitRepo origin;
    origin.commit("one", {{"a", "1\n"}});
    GitRepo clone = GitRepo::clone(origin.root().string());
    // The second remote points at the same repository but is not the upstream of main, so its row
    // must stay without counts.
    clone.git({"remote", "add", "backup", origin.root().string()});
    clone.commit("local", {{"b", "2\n"}});
    origin.commit("two", {{"c", "3\n"}});
    origin.commit("three", {{"d", "4\n"}});
    // The fetch has to come after both origin commits; the behind count is taken against the
    // remote-tracking branch, which would otherwise still sit at "one".
    clone.git({"fetch", "-q", "origin"});

    open(clone.root());
    ASSERT_TRUE(view().snapshot && view().snapshot->upstream);
    EXPECT_TRUE(has_text("Remotes"));
    EXPECT_TRUE(has_text("origin  ⋯"));
    EXPECT_TRUE(has_text("backup  ⋯"));
    EXPECT_TRUE(has_text("↑ 1  ↓ 2  ·  main"));
    EXPECT_EQ(text_color("↑ 1  ↓ 2  ·  main"), colors().muted_text);
    // Compares the two row heights instead of fixed pixel values, so the check holds when font
    // metrics change.
    const auto origin_row = window().bounds_of("remote-origin");
    const auto backup_row = window().bounds_of("remote-backup");
    ASSERT_TRUE(origin_row && backup_row);
    EXPECT_GT(origin_row->size.height, backup_row->size.height) << "only the upstream's remote has a second line";
    EXPECT_FALSE(has_text("Auto-fetch: origin · 5m"));

    // The final 5 is the interval that appears as "5m" in the expected text.
    view().auto_fetch = AutoFetch{"origin", "", {}, 5};
    // The field was written directly, so the view is told to redraw and the frame is awaited
    // before it is searched.
    view().notify();
    h.settle();
    EXPECT_TRUE(has_text("Auto-fetch: origin · 5m"));
}

// The setting names "origin", but the repository has no remotes, so neither the header nor the
// auto-fetch line may appear.
TEST_F(SidebarTest, WithoutRemotesNoRemoteHeaderEvenWithAnAutoFetchSetting) {
    DivergingBranches fixture;
    open(fixture.repo.root());
    view().auto_fetch = AutoFetch{"origin", "", {}, 5};
    view().notify();
    h.settle();
    EXPECT_FALSE(has_text("Remotes"));
    EXPECT_FALSE(has_text("Auto-fetch: origin · 5m"));
}

TEST_F(SidebarTest, HeadBlockForDetachedAndUnbornHeads) {
    DivergingBranches fixture;
    // Read while main is still checked out. Detaching at the same commit keeps this id valid for
    // the checks below.
    const std::string id = fixture.repo.head();
    fixture.repo.git({"checkout", "-q", "--detach"});
    open(fixture.repo.root());
    // The heading shortens the commit id to its first 12 characters, while the full id stands as
    // separate muted text.
    EXPECT_TRUE(has_text("Detached HEAD (" + id.substr(0, 12) + ")"));
    EXPECT_TRUE(has_text(id));
    EXPECT_EQ(text_color(id), colors().muted_text);

    // A repository without commits has a branch name but no commit, so the head block shows the
    // name with "(unborn)". The id of the previous repository must be gone.
    GitRepo unborn;
    view().load_repository(h.app(), unborn.root(), kHistoryPageLimit, {});
    h.settle();
    EXPECT_TRUE(has_text("main (unborn)"));
    EXPECT_FALSE(has_text(id));
}

// Covers three reactions to a press: a right press on a tag does nothing, a right press on a
// branch opens its menu, and a left press on a remote opens the remote's menu.
TEST_F(SidebarTest, RowsOpenTheBranchAndRemoteMenusAtThePointer) {
    GitRepo origin;
    origin.commit("one", {{"a", "1\n"}});
    GitRepo clone = GitRepo::clone(origin.root().string());
    // The tag shares its short name with the branch, so the rows can be told apart only by their
    // full ref names.
    clone.git({"tag", "main"});
    open(clone.root());
    h.click("refs/heads/");
    // Both sections are unfolded before any position is read, because unfolding one moves the rows
    // below it.
    h.click("refs/tags/");

    const ui::Point tag = h.center_of("refs/tags/main");
    h.input().mouse_down(tag, ui::MouseButton::Right);
    h.input().mouse_up(tag, ui::MouseButton::Right);
    h.settle();
    EXPECT_FALSE(view().context_menu) << "tag rows have no right-click action";

    const ui::Point branch = h.center_of("refs/heads/main");
    h.input().mouse_down(branch, ui::MouseButton::Right);
    h.input().mouse_up(branch, ui::MouseButton::Right);
    h.settle();
    ASSERT_TRUE(view().context_menu);
    EXPECT_EQ(view().context_menu->target, "main");
    // The menu is placed exactly where the press happened, not aligned to the row.
    EXPECT_EQ(view().context_menu->position, branch);
    EXPECT_EQ(view().applied_filter.reference, std::nullopt) << "a right press does not filter";
    // Cleared by hand so that the next check can pass only if the press on the remote opens a new
    // menu.
    view().context_menu.reset();

    const ui::Point remote = h.center_of("remote-origin");
    // Checked between press and release: the remote menu opens on the press itself, and the later
    // release must not turn into a filter click.
    h.input().mouse_down(remote, ui::MouseButton::Left);
    h.settle();
    ASSERT_TRUE(view().context_menu);
    EXPECT_EQ(view().context_menu->target, "origin");
    h.input().mouse_up(remote, ui::MouseButton::Left);
    h.settle();
    EXPECT_EQ(view().applied_filter.reference, std::nullopt);
}

// Hundreds of branches: the sidebar scrolls over all their rows as one column, while only the
// rows in view are drawn, and each row reacts to clicks, right presses and the wheel where it shows.
TEST_F(SidebarTest, AThousandBranchesScrollAsOneColumn) {
    DivergingBranches fixture;
    // v1 is a lightweight tag, so this resolves straight to the id of the base commit, which a
    // branch ref needs.
    const std::string base = fixture.repo.git({"rev-parse", "v1"});
    const std::string feature = fixture.repo.git({"rev-parse", "feature"});
    std::string packed = "# pack-refs with: peeled fully-peeled sorted \n";
    for (int i = 0; i < 1000; ++i) {
        // The header line declares the file sorted and Git may rely on that, so numbers are padded
        // to four digits to make name order equal number order. Even numbers point at the base
        // commit and odd ones at the feature commit.
        packed += fmt::format("{} refs/heads/topic/{:04}\n", i % 2 == 0 ? base : feature, i);
    }
    // The packed refs add to the loose refs that the fixture made, which gives 1000 + main +
    // feature = 1002 local branches.
    fixture.repo.write(".git/packed-refs", packed);
    open(fixture.repo.root());
    ASSERT_EQ(view().snapshot->local_branches.size(), 1002u);
    h.click("refs/heads/");

    const auto scroll = window().bounds_of("repository-scroll");
    const auto first = window().bounds_of("refs/heads/feature");
    ASSERT_TRUE(scroll && first);
    // Row height and top are measured from the frame at scroll offset zero, so the positions
    // computed below do not depend on a fixed row size. "feature" sorts first and therefore marks
    // the top of the rows.
    const float row_h = first->size.height;
    const float rows_top = first->origin.y - scroll->origin.y;
    // The rows, then the two collapsed section headers (32 px each).
    EXPECT_NEAR(view().sidebar_scroll.max_offset().height + scroll->size.height, rows_top + 1002 * row_h + 64, 0.5);
    // Counted in the scroll height but not drawn, since it lies far below the visible area.
    EXPECT_FALSE(has_element("refs/heads/topic/0500"));

    // The middle: topic/0500 is the 503rd row, at the top of the area.
    view().sidebar_scroll.set_offset({0, -(rows_top + 502 * row_h)});
    view().notify();
    h.settle();
    const auto middle = window().bounds_of("refs/heads/topic/0500");
    ASSERT_TRUE(middle);
    EXPECT_NEAR(middle->origin.y, scroll->origin.y, 0.5);
    EXPECT_NEAR(middle->size.height, row_h, 0.01);
    EXPECT_EQ(middle->size.width, first->size.width);
    // Rows and controls that have scrolled out above are dropped from the frame too.
    EXPECT_FALSE(has_element("refs/heads/feature"));
    EXPECT_FALSE(has_element("all-refs"));

    // 501 is odd, so this branch points at the feature commit and the history becomes "feature
    // work" and "base".
    h.click("refs/heads/topic/0501");
    EXPECT_EQ(view().applied_filter.reference, std::optional<std::string>("refs/heads/topic/0501"));
    EXPECT_EQ(subjects(), (std::vector<std::string>{"feature work", "base"}));
    move_pointer_away();
    EXPECT_EQ(background_of("refs/heads/topic/0501"), colors().title_bar);
    EXPECT_NE(background_of("refs/heads/topic/0500"), colors().title_bar);

    const ui::Point row = h.center_of("refs/heads/topic/0502");
    h.input().mouse_down(row, ui::MouseButton::Right);
    h.input().mouse_up(row, ui::MouseButton::Right);
    h.settle();
    ASSERT_TRUE(view().context_menu);
    EXPECT_EQ(view().context_menu->target, "topic/0502");
    // The menu is closed and the frame redrawn before the wheel event, so the wheel meets the rows
    // rather than an open menu.
    view().context_menu.reset();
    view().notify();
    h.settle();

    // The wheel moves the rows under the pointer by its distance.
    const float before = view().sidebar_scroll.offset().y;
    // A negative distance moves further down the list. Ten rows past topic/0500 puts topic/0510 at
    // the top of the area.
    h.input().scroll(row, {0, -10 * row_h});
    h.settle();
    EXPECT_NEAR(view().sidebar_scroll.offset().y, before - 10 * row_h, 0.01);
    const auto moved = window().bounds_of("refs/heads/topic/0510");
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->origin.y, scroll->origin.y, 0.5);

    // The end: the tags header under the last row unfolds its section there.
    view().sidebar_scroll.set_offset({0, -1e9f});
    view().notify();
    h.settle();
    // The offset of -1e9 lies far beyond the content and is held at the end, which brings the last
    // row into view.
    EXPECT_TRUE(has_element("refs/heads/topic/0999"));
    h.click("refs/tags/");
    // Unfolding the tags made the content longer, so the old end is no longer the end; scrolling
    // again reaches the new row.
    view().sidebar_scroll.set_offset({0, -1e9f});
    view().notify();
    h.settle();
    EXPECT_TRUE(has_element("refs/tags/v1"));
}

// With no repository the header, the message and the scroll area are still drawn, but the ref
// controls are left out.
TEST_F(SidebarTest, WithoutARepositoryOnlyTheFrameShows) {
    open(std::nullopt);
    EXPECT_TRUE(has_text("References"));
    EXPECT_TRUE(has_text("No repository selected"));
    EXPECT_TRUE(has_element("repository-scroll"));
    EXPECT_FALSE(has_element("all-refs"));
}

}  // namespace
}  // namespace tesk::presentation::app
