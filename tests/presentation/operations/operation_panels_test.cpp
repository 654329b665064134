/*
 * Checks what the operation panels put on screen: the list of operations, the confirmation, the
 * Git output box and the conflict details. Elements are looked up by id or by text in the last
 * drawn frame, and the fixture's lookups first let the app settle, so they see the effect of the
 * change just made. Positions are mostly compared with one another, which leaves spacing free to
 * change, while a few widths and heights are fixed. Many tests then compare the picture with the
 * view's state or with the repository itself.
 */
#include <gtest/gtest.h>

#include "presentation/operations/operation_view_fixture.hpp"

namespace tesk::presentation::app::test {
namespace {

using K = domain::OperationKind;
using testing::GitRepo;
using testing::RepoOptions;

TEST_F(OperationViewTest, RemoteListShowsItsOperationsThenTheAutoFetchChoices) {
    GitRepo remote(RepoOptions{.bare = true});
    GitRepo mine = GitRepo::clone(remote.root().string());
    mine.commit("base", {{"a.txt", "a\n"}});
    // Sets origin/main as the upstream. Without it the menu would offer Fetch alone and the loop
    // over the buttons would fail.
    mine.git({"push", "-q", "-u", "origin", "main"});
    open(mine);
    open_remote("origin");

    const auto panel = bounds("operations");
    ASSERT_TRUE(panel.has_value());
    EXPECT_EQ(panel->origin, (ui::Point{40, 60})) << "the panel opens at the pointer";
    EXPECT_FLOAT_EQ(panel->size.width, 246);
    EXPECT_TRUE(shows_text("origin/main"));
    // Starts at the panel's top edge and moves down with each button. The comparison is strict, so
    // two buttons at the same height fail.
    float last = panel->top();
    for (const char* id : {"Fetch", "Pull (fast-forward only)", "Push current branch"}) {
        const auto button = bounds(id);
        ASSERT_TRUE(button.has_value()) << id;
        EXPECT_FLOAT_EQ(button->size.height, 28) << id;
        EXPECT_GT(button->top(), last) << id << " follows the one before";
        last = button->top();
    }
    const auto title = window().bounds_of_text("Auto-fetch · this session");
    ASSERT_TRUE(title.has_value());
    EXPECT_GT(title->top(), last);
    // The same scheme from left to right: the choices share a row below the title, and the first
    // one must be inset from the panel's edge.
    float left = panel->left();
    for (const char* id : {"Off", "5m", "15m", "30m"}) {
        const auto choice = bounds(id);
        ASSERT_TRUE(choice.has_value()) << id;
        EXPECT_GT(choice->top(), title->top());
        EXPECT_GT(choice->left(), left) << id << " sits right of the one before";
        left = choice->left();
    }

    // An interval takes effect at once: the menu closes without a confirmation step, and "15m" is
    // stored as 15 minutes.
    click("15m");
    EXPECT_FALSE(view().context_menu.has_value());
    ASSERT_TRUE(view().auto_fetch.has_value());
    EXPECT_EQ(view().auto_fetch->minutes, 15u);
    EXPECT_TRUE(shows_text("Auto-fetch for this session: origin · 15m"));
}

TEST_F(OperationViewTest, CommitListHasNoAutoFetchBlockAndMarksConfirmedKinds) {
    GitRepo repo;
    const auto id = repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    open_commit(id);
    EXPECT_TRUE(shows_text(id.substr(0, 12)));
    EXPECT_FALSE(shows_text("Auto-fetch · this session"));
    EXPECT_FALSE(bounds("5m").has_value());
    EXPECT_TRUE(bounds("Copy commit hash").has_value());

    // Only the confirmed kinds carry the "…" marker: one per confirmed button.
    std::size_t markers = 0;
    // Counts elements whose whole text is the marker, so this relies on the marker being an
    // element apart from the button's label.
    for (const auto& element : window().elements()) markers += element.text == "…" ? 1 : 0;
    // A commit that is no merge is offered ten kinds. Copying the hash, copying the message and
    // comparing with the working tree need no confirmation, and 10 - 3 = 7.
    EXPECT_EQ(markers, 7u) << "detach, branch, tag, cherry-pick, revert and the two resets";
}

TEST_F(OperationViewTest, RenameConfirmationShowsTheTargetAndTakesTypedName) {
    GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    open_branch("main");
    click("Rename branch");
    ASSERT_TRUE(view().context_menu.has_value());
    EXPECT_EQ(view().context_menu->pending_kind(), K::RenameBranch);

    const auto panel = bounds("operations");
    ASSERT_TRUE(panel.has_value());
    // The confirmation is wider than the list of operations, which measures 246.
    EXPECT_FLOAT_EQ(panel->size.width, 364);
    const std::string repository = repo.root().filename().string();
    // The second text joins the repository's directory name and its current branch. The bar after
    // "Name: " is the caret, drawn as part of the text, so an empty name shows the caret alone.
    for (const std::string& text : {std::string("Rename branch"), repository + " · main", std::string("main"),
                                   std::string("Enter a new name for this local branch."), std::string("Name: │")}) {
        EXPECT_TRUE(shows_text(text)) << text;
    }
    EXPECT_TRUE(bounds("cancel-git").has_value());
    ASSERT_TRUE(bounds("confirm-git").has_value());
    EXPECT_LT(bounds("cancel-git")->left(), bounds("confirm-git")->left());

    input().type_text("trunk-2");
    settle();
    EXPECT_TRUE(shows_text("Name: trunk-2│"));
    // No settle is needed here, because `shows_text` settles before it looks.
    input().key_down("backspace");
    EXPECT_TRUE(shows_text("Name: trunk-│"));
    input().type_text("3");
    // The box holds "trunk-" plus "3" at this point. The click settles afterwards, so the rename
    // has finished when the repository is read.
    click("confirm-git");
    EXPECT_FALSE(view().context_menu.has_value());
    // Renaming the checked-out branch takes HEAD along, so HEAD now names the new branch.
    EXPECT_EQ(repo.git({"symbolic-ref", "--short", "HEAD"}), "trunk-3");
    // The status names the branch as it was called when the menu was opened.
    EXPECT_TRUE(shows_text("Rename branch · main · Done"));
}

TEST_F(OperationViewTest, ConfirmationTextsFollowThePendingKind) {
    GitRepo repo;
    const auto id = repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    struct Case {
        const char* button;
        const char* description;
        bool name_box;
    };
    // One kind with the general description and a name box, and one with its own description and
    // no name box.
    for (const Case& c : {Case{"Create tag", "Check the target before continuing.", true},
                          Case{"Reset to commit (soft)", "Move HEAD. Keep changes staged.", false}}) {
        open_commit(id);
        click(c.button);
        EXPECT_TRUE(shows_text(c.description)) << c.button;
        EXPECT_EQ(shows_text("Name: │"), c.name_box) << c.button;
        click("cancel-git");
        EXPECT_FALSE(view().context_menu.has_value());
    }
}

TEST_F(OperationViewTest, PressOutsideThePanelClosesItAndEscapeToo) {
    GitRepo repo;
    const auto id = repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    open_commit(id);
    const auto panel = bounds("operations");
    ASSERT_TRUE(panel.has_value());
    // This point lies within the panel but on no button, so a press there must neither choose an
    // operation nor close the menu.
    input().click({panel->left() + 4, panel->top() + 6});  // the header line
    settle();
    EXPECT_TRUE(view().context_menu.has_value()) << "a press inside keeps the menu";
    // Uses the right button on purpose: closing must not depend on a left press.
    input().click({panel->right() + 200, panel->bottom() + 100}, ui::MouseButton::Right);
    settle();
    EXPECT_FALSE(view().context_menu.has_value());
    EXPECT_FALSE(bounds("operations").has_value());

    open_commit(id);
    settle();
    input().key_down("escape");
    settle();
    EXPECT_FALSE(view().context_menu.has_value());
}

TEST_F(OperationViewTest, PanelNearTheWindowEdgeStaysInside) {
    GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    const ui::Size size = input().content_size();
    // Calls the view directly because the fixture's helper always opens at (40, 60). Just 5 px
    // remain to the right and below, so the panel can't start at the pointer and has to be moved.
    view().open_branch_menu(window(), "main", {size.width - 5, size.height - 5});
    const auto panel = bounds("operations");
    ASSERT_TRUE(panel.has_value());
    EXPECT_LE(panel->right(), size.width);
    EXPECT_LE(panel->bottom(), size.height);
    // Moving the panel back inside must not push it over the opposite edges.
    EXPECT_GE(panel->left(), 0);
    EXPECT_GE(panel->top(), 0);
}

TEST_F(OperationViewTest, GitOutputScrollsLongTextAndOffersDismissOnlyWhenIdle) {
    GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    std::string text;
    // The last line gets no line break, and the whole string is later looked up as one text
    // element.
    for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + (i < 20 ? "\n" : "");
    // The second argument marks the status as an error, which the check after the dismissal
    // depends on.
    view().set_status(text, true);
    view().notify();
    const auto output = bounds("git-output");
    ASSERT_TRUE(output.has_value());
    // Twenty lines don't fit in this height, so the rest can only be reached by scrolling.
    EXPECT_FLOAT_EQ(output->size.height, 100);
    ASSERT_TRUE(bounds("close-operation").has_value());

    // The box scrolls, and keeps its offset across frames.
    const auto text_top = [&] { return window().bounds_of_text(text)->top(); };
    const float unscrolled = text_top();
    // A negative vertical delta moves the content up, so the top of the text gets a smaller
    // coordinate.
    input().scroll(output->center(), {0, -40});
    settle();
    const float scrolled = text_top();
    EXPECT_LT(scrolled, unscrolled);
    // Forces another frame without changing anything. An offset kept only for one frame would jump
    // back to the start here.
    view().notify();
    settle();
    EXPECT_FLOAT_EQ(text_top(), scrolled);

    view().operation_running = true;
    view().notify();
    EXPECT_FALSE(bounds("close-operation").has_value());
    view().operation_running = false;
    view().notify();
    click("close-operation");
    EXPECT_FALSE(view().status.text.has_value());
    EXPECT_TRUE(view().status.error) << "dismiss clears only the text";
    EXPECT_FALSE(bounds("git-output").has_value());
}

TEST_F(OperationViewTest, ConflictDetailsListThePathsAndTheContinueHint) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "base\n"}, {"b.txt", "base\n"}});
    repo.git({"switch", "-q", "-c", "topic"});
    repo.commit("theirs", {{"a.txt", "topic\n"}, {"b.txt", "topic\n"}});
    repo.git({"switch", "-q", "main"});
    repo.commit("ours", {{"a.txt", "main\n"}, {"b.txt", "main\n"}});
    // Both sides changed the same lines of both files, so the merge stops with an error status.
    // `try_git` lets the test go on from there.
    repo.try_git({"merge", "-q", "topic"});
    open(repo);
    ASSERT_TRUE(view().snapshot->operation.has_value());
    EXPECT_FALSE(bounds("conflict-paths").has_value()) << "collapsed until toggled";
    EXPECT_TRUE(shows_text("merge · 2 conflicting files"));
    EXPECT_TRUE(shows_text("▲"));

    click("conflict-details");
    EXPECT_TRUE(view().conflict_details_expanded);
    EXPECT_TRUE(shows_text("▼"));
    const auto paths = bounds("conflict-paths");
    ASSERT_TRUE(paths.has_value());
    EXPECT_FLOAT_EQ(paths->size.height, 44) << "two rows of 22 px";
    EXPECT_TRUE(shows_text("a.txt"));
    EXPECT_TRUE(shows_text("b.txt"));
    EXPECT_TRUE(shows_text("git merge --continue  ·  git merge --abort"));

    // Resolved and staged: the merge goes on without conflicts, the details keep only the hint.
    repo.write("a.txt", "merged\n");
    repo.write("b.txt", "merged\n");
    repo.git({"add", "a.txt", "b.txt"});
    // Staging the files resolves the conflicts but doesn't end the merge, which lasts until it is
    // committed or aborted. The reload therefore finds an operation without conflicting paths.
    reload();
    EXPECT_TRUE(view().conflict_details_expanded);
    EXPECT_FALSE(bounds("conflict-paths").has_value());
    EXPECT_TRUE(shows_text("git merge --continue  ·  git merge --abort"));
}

}  // namespace
}  // namespace tesk::presentation::app::test
