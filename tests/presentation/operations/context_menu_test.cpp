/*
 * Runs the context menus of commits, branches and remotes against temporary Git repositories: what
 * a menu offers, when it is refused, how a chosen operation becomes a pending confirmation and how
 * its name is entered. The window tests open a repository through the fixture, open a menu at the
 * fixed point (40, 60) and then read `context_menu` on the view. Keys arrive by two routes: the
 * fixture's `key` calls the name handler directly, while `input().key_down` goes through the
 * window's dispatch. The three tests at the end need no window and check plain functions on
 * strings and filters.
 */
#include <gtest/gtest.h>

#include "presentation/operations/operation_menu.hpp"
#include "presentation/operations/operation_texts.hpp"
#include "presentation/operations/operation_view_fixture.hpp"

namespace tesk::presentation::app::test {
namespace {

using domain::OperationKind;
using K = domain::OperationKind;
using testing::GitRepo;
using testing::RepoOptions;

// A missing menu reads as an empty list, so a comparison fails with a readable difference instead
// of dereferencing an empty optional.
std::vector<K> offered(const Tesk& view) { return view.context_menu ? view.context_menu->kinds : std::vector<K>{}; }

// Vectors compare element by element, so this fixes the order of the menu as well as its content.
const std::vector<K> kNonMergeCommit = {K::CopyHash,     K::CopyMessage, K::CompareWorkingTree, K::DetachHead,
                                        K::CreateBranch, K::CreateTag,   K::CherryPick,         K::Revert,
                                        K::ResetSoft,    K::ResetMixed};
// The ten kinds above without CherryPick and Revert, which leaves eight. Git can't replay or undo
// a merge without being told which parent to compare against.
const std::vector<K> kMergeCommit = {K::CopyHash,  K::CopyMessage, K::CompareWorkingTree, K::DetachHead,
                                     K::CreateBranch, K::CreateTag, K::ResetSoft, K::ResetMixed};

// Covers three parent counts: `root` has none, `side` has one and `merge` has two. A root commit
// must be offered the same menu as an ordinary one.
TEST_F(OperationViewTest, CommitMenuOffersCherryPickAndRevertOnlyForNonMergeCommits) {
    GitRepo repo;
    const auto root = repo.commit("root", {{"a.txt", "a\n"}});
    repo.git({"switch", "-q", "-c", "side"});
    const auto side = repo.commit("side", {{"b.txt", "b\n"}});
    repo.git({"switch", "-q", "main"});
    // Moves main past the fork point, so the two branches have really diverged when they are
    // merged.
    repo.commit("main", {{"c.txt", "c\n"}});
    repo.git_with_env({"merge", "-q", "--no-ff", "-m", "merge side", "side"}, repo.next_dates());
    // The merge is made by a raw git command, which doesn't hand back an id as `commit` does, so
    // the id is read from HEAD.
    const auto merge = repo.head();
    open(repo);

    struct Case {
        std::string id;
        std::vector<K> kinds;
    };
    for (const Case& c : {Case{root, kNonMergeCommit}, Case{side, kNonMergeCommit}, Case{merge, kMergeCommit}}) {
        SCOPED_TRACE(c.id);
        open_commit(c.id);
        ASSERT_TRUE(view().context_menu.has_value());
        EXPECT_EQ(offered(view()), c.kinds);
        EXPECT_EQ(view().context_menu->target, c.id);
        // The label is the first 12 characters of the id, while `target` keeps the full id.
        EXPECT_EQ(view().context_menu->label, c.id.substr(0, 12));
        EXPECT_EQ(view().selected_commit, c.id) << "the right click selects the commit";
        // A fresh menu shows its list: no operation is pending until a button is pressed.
        EXPECT_EQ(view().context_menu->pending, kNoPendingKind);
        EXPECT_TRUE(view().context_menu->name.empty());
        EXPECT_EQ(view().context_menu->position, (ui::Point{40, 60}));
    }
}

// Forty times "f" has the form of a full id but names no commit of this repository, so the menu
// must stay away instead of opening on an unknown target.
TEST_F(OperationViewTest, CommitMenuNeedsALoadedCommit) {
    GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    open_commit(std::string(40, 'f'));
    EXPECT_FALSE(view().context_menu.has_value());
}

// The current branch can only be renamed here. Merge and Rebase act on the current branch, so they
// disappear on a detached HEAD, and comparing with HEAD needs a HEAD commit, so it disappears in a
// repository without commits.
TEST_F(OperationViewTest, BranchMenuDependsOnTheCurrentBranchAndHead) {
    struct Case {
        const char* what;
        bool detach;
        bool unborn;
        std::string branch;
        std::vector<K> kinds;
    };
    const Case cases[] = {
        {"the current branch", false, false, "main", {K::RenameBranch}},
        {"another branch", false, false, "topic",
         {K::SwitchBranch, K::RenameBranch, K::CompareWithHead, K::Merge, K::Rebase, K::DeleteBranch}},
        {"another branch on a detached HEAD", true, false, "topic",
         {K::SwitchBranch, K::RenameBranch, K::CompareWithHead, K::DeleteBranch}},
        {"a branch in a repository without commits", false, true, "topic", {K::SwitchBranch, K::RenameBranch}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GitRepo repo;
        // In the unborn case "topic" is never created. The menu still opens, because it works from
        // the name it is given.
        if (!c.unborn) {
            repo.commit("one", {{"a.txt", "a\n"}});
            repo.git({"branch", "topic"});
        }
        // Detaching stays on the same commit, so the missing current branch is the sole difference
        // from the case before.
        if (c.detach) repo.git({"switch", "-q", "--detach"});
        // Opens a new window and points `view()` at its view, so no menu is carried over from the
        // previous case.
        open(repo);
        open_branch(c.branch);
        ASSERT_TRUE(view().context_menu.has_value());
        EXPECT_EQ(offered(view()), c.kinds);
        EXPECT_EQ(view().context_menu->target, c.branch);
        EXPECT_EQ(view().context_menu->label, c.branch);
    }
}

TEST_F(OperationViewTest, RemoteMenuNamesTheUpstreamBranchOfItsRemote) {
    GitRepo remote(RepoOptions{.bare = true});
    GitRepo mine = GitRepo::clone(remote.root().string());
    mine.commit("base", {{"a.txt", "a\n"}});
    mine.git({"push", "-q", "-u", "origin", "main"});
    // Both remotes point at the same bare repository. They differ only in that main tracks origin,
    // so that alone decides which one gets Pull and Push.
    mine.git({"remote", "add", "backup", remote.root().string()});
    open(mine);

    open_remote("origin");
    ASSERT_TRUE(view().context_menu.has_value());
    EXPECT_EQ(view().context_menu->label, "origin/main");
    EXPECT_EQ(offered(view()), (std::vector<K>{K::Fetch, K::Pull, K::Push}));

    // Opened while the menu of origin is still up, so label, target and kinds must all be
    // replaced.
    open_remote("backup");
    ASSERT_TRUE(view().context_menu.has_value());
    EXPECT_EQ(view().context_menu->label, "backup");
    EXPECT_EQ(view().context_menu->target, "backup");
    EXPECT_EQ(offered(view()), (std::vector<K>{K::Fetch}));

    // Without an upstream every remote is offered a fetch only.
    mine.git({"branch", "--unset-upstream"});
    // The upstream was removed behind the view's back, so the repository has to be read again
    // before the menu can reflect it.
    reload();
    open_remote("origin");
    ASSERT_TRUE(view().context_menu.has_value());
    EXPECT_EQ(view().context_menu->label, "origin");
    EXPECT_EQ(offered(view()), (std::vector<K>{K::Fetch}));
}

TEST_F(OperationViewTest, MenusAreRefusedWhileBusyRunningInstallingOrWithoutARepository) {
    GitRepo repo;
    const auto first = repo.commit("one", {{"a.txt", "a\n"}});
    const auto second = repo.commit("two", {{"a.txt", "b\n"}});
    open(repo);
    view().select_commit(app(), first);
    settle();

    struct Case {
        const char* what;
        std::function<void(Tesk&)> set;
        std::function<void(Tesk&)> reset;
    };
    // Pairs of set and reset, so that one condition at a time blocks the menus. A flag left on
    // would hide whether the next one works.
    const Case cases[] = {
        {"busy", [](Tesk& v) { v.busy = true; }, [](Tesk& v) { v.busy = false; }},
        {"operation running", [](Tesk& v) { v.operation_running = true; }, [](Tesk& v) { v.operation_running = false; }},
        {"installing", [](Tesk& v) { v.update_state.kind = UpdateState::Kind::Installing; },
         [](Tesk& v) { v.update_state.kind = UpdateState::Kind::Idle; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(view());
        open_commit(second);
        open_branch("main");
        open_remote("origin");
        EXPECT_FALSE(view().context_menu.has_value());
        c.reset(view());
    }

    // Busy: not even the selection changes. Otherwise the right click still selects.
    view().select_commit(app(), first);
    settle();
    // The selection is back on `first`, because the right clicks in the loop could move it to
    // `second`. From here an ignored click and an accepted one give different results.
    view().busy = true;
    open_commit(second);
    EXPECT_EQ(view().selected_commit, first);
    view().busy = false;
    view().operation_running = true;
    open_commit(second);
    EXPECT_EQ(view().selected_commit, second);
    view().operation_running = false;
}

// The window is open but nothing was loaded, so the three openers have no repository to work on.
TEST_F(OperationViewTest, MenusNeedARepository) {
    open_empty();
    open_branch("main");
    open_remote("origin");
    open_commit(std::string(40, 'a'));
    EXPECT_FALSE(view().context_menu.has_value());
}

TEST_F(OperationViewTest, OpeningAMenuClosesTheTitleMenuAndReplacesAnOpenMenu) {
    GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    repo.git({"branch", "topic"});
    open(repo);
    view().menu_phase = MenuPhase::Open;
    open_branch("main");
    // Leaves a rename pending on main. The menu for topic must not inherit it, or a confirmation
    // would appear for a branch the user never chose it for.
    view().on_operation_button(app(), K::RenameBranch);
    open_branch("topic");
    ASSERT_TRUE(view().context_menu.has_value());
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
    EXPECT_EQ(view().context_menu->target, "topic");
    EXPECT_EQ(view().context_menu->pending, kNoPendingKind);
    EXPECT_TRUE(window().is_focused(view().history_focus));
}

// Pressing the button of such a kind merely records it as pending. `busy` stays false because
// nothing runs before the confirmation.
TEST_F(OperationViewTest, ConfirmedKindsWaitForConfirmationAndCancelDropsTheMenu) {
    GitRepo repo;
    const auto id = repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);

    open_commit(id);
    view().on_operation_button(app(), K::ResetSoft);
    ASSERT_TRUE(view().context_menu.has_value());
    EXPECT_EQ(view().context_menu->pending_kind(), K::ResetSoft);
    EXPECT_FALSE(view().busy);

    using Drop = void (*)(OperationViewTest&);
    // The lambdas capture nothing, so they convert to plain function pointers and receive the
    // fixture as an argument.
    const Drop drops[] = {
        [](OperationViewTest& t) { t.view().on_cancel_operation(); },
        [](OperationViewTest& t) { t.key("escape"); },
        [](OperationViewTest& t) { t.view().on_context_menu_outside_click(); },
    };
    for (Drop drop : drops) {
        open_commit(id);
        view().on_operation_button(app(), K::CreateTag);
        // A half-typed name is in the box when the menu is dropped, so leaving must work in the
        // middle of an entry too.
        key("x", "x");
        drop(*this);
        EXPECT_FALSE(view().context_menu.has_value());
    }
}

TEST_F(OperationViewTest, NameInputTakesTypedTextPasteAndBackspaceOnlyForNameKinds) {
    GitRepo repo;
    const auto id = repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    open_commit(id);
    view().on_operation_button(app(), K::CreateTag);
    // Reads the name anew on each call. A reference would dangle once `open_commit` replaces the
    // menu further down.
    const auto name = [&] { return view().context_menu->name; };

    key("backspace");
    EXPECT_EQ(name(), "") << "backspace on an empty name does nothing";
    key("v", "v");
    key("1", "1");
    EXPECT_EQ(name(), "v1");
    // Whitespace around the pasted text is dropped and the rest is appended: "v1" plus ".2-rc"
    // gives "v1.2-rc".
    platform().fake_clipboard().write_text("  \t.2-rc\n ");
    key("ctrl-v");
    EXPECT_EQ(name(), "v1.2-rc");
    key("ctrl-a", "a");
    key("alt-b", "b");
    EXPECT_EQ(name(), "v1.2-rc") << "keys with Ctrl, Alt or the platform key type nothing";
    // The typed "@" differs from the key's own "q", so it counts as character input despite Ctrl
    // and Alt. "a" under Ctrl is the key's own character and doesn't.
    key("ctrl-alt-q", "@");
    EXPECT_EQ(name(), "v1.2-rc@") << "AltGr text types";
    key("backspace");
    // "ä" takes two bytes in UTF-8. Removing a single byte would leave a broken sequence at the
    // end of the name.
    key("a", "ä");
    key("backspace");
    EXPECT_EQ(name(), "v1.2-rc") << "backspace removes a whole character";
    platform().fake_clipboard().write_text("rc\n2\r\n");
    key("ctrl-v");
    EXPECT_EQ(name(), "v1.2-rcrc2") << "a pasted line break is not taken into the name";

    // A kind without a name ignores typing.
    open_commit(id);
    view().on_operation_button(app(), K::CherryPick);
    key("a", "a");
    platform().fake_clipboard().write_text("tag");
    key("ctrl-v");
    EXPECT_EQ(name(), "");
    EXPECT_EQ(view().context_menu->pending_kind(), K::CherryPick);
}

// Keys and clicks go through the window's dispatch, as the user's do.
TEST_F(OperationViewTest, NameBoxConfirmsOnEnterAndKeepsARefusedNameWithTheRefusal) {
    GitRepo repo;
    const auto id = repo.commit("one", {{"a.txt", "a\n"}});
    repo.git({"branch", "topic"});
    open(repo);
    // Settles after the key, so that a check started by Enter has finished before the test looks
    // at the panel.
    const auto press = [&](std::string_view keystroke, std::optional<std::string> typed = std::nullopt) {
        input().key_down(keystroke, std::move(typed));
        settle();
    };
    struct Case {
        const char* what;
        bool branch;  // rename "topic" instead of tagging the commit
        std::string typed;
        const char* refusal;
    };
    // Covers an empty name, a leading dash, the ".." that Git forbids in reference names, and a
    // space. The last case goes through renaming, which has its own refusal text.
    const Case cases[] = {
        {"an empty name", false, "", "Invalid tag name."},
        {"a name that reads as an option", false, "-v1", "Invalid tag name."},
        {"a tag name git refuses", false, "v1..2", "Invalid tag name."},
        {"a branch name git refuses", true, "new name", "Invalid branch name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.branch) {
            open_branch("topic");
            // The buttons use the operation's label as their element id, so the label is enough to
            // find and click one.
            click(std::string(operations::operation_label(K::RenameBranch)));
        } else {
            open_commit(id);
            click(std::string(operations::operation_label(K::CreateTag)));
        }
        ASSERT_TRUE(view().context_menu.has_value());
        // The space bar has a key name of its own, while the text it types is still " ".
        for (char ch : c.typed) press(ch == ' ' ? "space" : std::string(1, ch), std::string(1, ch));
        press("enter");
        ASSERT_TRUE(view().context_menu.has_value()) << "the panel stays open";
        // The refused name stays in the box, so the user can correct it instead of typing it
        // again.
        EXPECT_EQ(view().context_menu->name, c.typed);
        EXPECT_EQ(view().context_menu->name_refusal, c.refusal);
        EXPECT_TRUE(shows_text(c.refusal));
        EXPECT_FALSE(view().busy);
        // The refusal belongs to the panel. The status text stays unset because no operation was
        // started.
        EXPECT_FALSE(view().status.text.has_value());
        // Typing again takes the refusal away; Escape cancels.
        press("x", "x");
        EXPECT_FALSE(view().context_menu->name_refusal.has_value());
        press("escape");
        EXPECT_FALSE(view().context_menu.has_value());
    }
    EXPECT_EQ(repo.git({"tag", "--list"}), "");
    // The old branch still resolves to a commit, so the refused rename left it in place.
    EXPECT_EQ(repo.try_git({"rev-parse", "-q", "--verify", "refs/heads/topic"}).out.empty(), false);

    // A valid name, pasted with a line break, is created by Enter.
    open_commit(id);
    click(std::string(operations::operation_label(K::CreateTag)));
    platform().fake_clipboard().write_text("re\nlease\r\n");
    press("ctrl-v");
    EXPECT_EQ(view().context_menu->name, "release");
    press("enter");
    settle();
    EXPECT_FALSE(view().context_menu.has_value());
    EXPECT_EQ(repo.git({"tag", "--list"}), "release");
    EXPECT_FALSE(view().status.error);
}

TEST(OperationMenuTest, PopLastCharacterRemovesOneWholeUtf8Sequence) {
    struct Case {
        std::string before, after;
    };
    // The last characters are one to four bytes long: "a" takes one, "é" two, "€" three and "😀"
    // four. An empty name stays empty.
    const Case cases[] = {{"", ""}, {"a", ""}, {"ab", "a"}, {"aé", "a"}, {"a€", "a"}, {"a😀", "a"}, {"é", ""}};
    for (const auto& c : cases) {
        std::string name = c.before;
        operations::pop_last_character(name);
        EXPECT_EQ(name, c.after) << c.before;
    }
}

// The filter holds a full reference and the target is a short branch name, so they match only as
// "refs/heads/" plus the target. A remote branch with the same short name and the bare "HEAD" are
// therefore left alone. Deleting the filtered branch clears the reference, since it no longer
// exists, and renaming it moves the filter to the new name.
TEST(OperationMenuTest, ReloadFilterFollowsADeletedOrRenamedFilteredBranch) {
    struct Case {
        std::optional<std::string> reference;
        K kind;
        std::string target;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"refs/heads/topic", K::DeleteBranch, "topic", std::nullopt},
        {"refs/heads/topic", K::RenameBranch, "topic", "refs/heads/renamed"},
        {"refs/heads/topic", K::DeleteBranch, "other", "refs/heads/topic"},
        {"refs/heads/topic", K::RenameBranch, "other", "refs/heads/topic"},
        {"refs/heads/topic", K::SwitchBranch, "topic", "refs/heads/topic"},
        {"refs/remotes/origin/topic", K::DeleteBranch, "topic", "refs/remotes/origin/topic"},
        {"HEAD", K::DeleteBranch, "HEAD", "HEAD"},
        {std::nullopt, K::DeleteBranch, "topic", std::nullopt},
    };
    for (const auto& c : cases) {
        domain::HistoryFilter applied;
        applied.reference = c.reference;
        applied.query = "kept";
        // "renamed" is passed for every kind, so the cases also show that a deletion or a switch
        // ignores the new name.
        const auto filter = operations::reload_filter_after(applied, c.kind, c.target, "renamed");
        EXPECT_EQ(filter.reference, c.expected) << c.reference.value_or("none") << " " << c.target;
        EXPECT_EQ(filter.query, "kept");
    }
}

// Zero minutes means off, and then the text leaves out the name of the remote.
TEST(OperationMenuTest, AutoFetchStatusNamesTheChoice) {
    EXPECT_EQ(operations::auto_fetch_status("origin", 15), "Auto-fetch for this session: origin · 15m");
    EXPECT_EQ(operations::auto_fetch_status("origin", 0), "Auto-fetch for this session: Auto-fetch off");
}

}  // namespace
}  // namespace tesk::presentation::app::test
