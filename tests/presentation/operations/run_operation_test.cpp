/*
 * Runs Git operations from the context menu against real repositories and checks both what git did
 * and what the view shows. A test opens a repository, opens the menu on a commit or branch, then
 * picks a kind with on_operation_button or goes through confirm for kinds that need a
 * confirmation. Work started by a button finishes only in settle, so checks before that call see
 * the running state and checks after it see the result. Whether a reload happened is read from
 * load_generation, the snapshot or the history page.
 */
#include <gtest/gtest.h>

#include "domain/diff/diff_line_classifier.hpp"
#include "presentation/operations/operation_view_fixture.hpp"

namespace tesk::presentation::app::test {
namespace {

using K = domain::OperationKind;
using testing::GitRepo;

// Only the reference is set and the other fields keep their defaults, so the branch alone narrows
// the history.
domain::HistoryFilter reference_filter(std::string reference) {
    domain::HistoryFilter filter;
    filter.reference = std::move(reference);
    return filter;
}

TEST_F(OperationViewTest, CopiesReachTheClipboardWithoutAReload) {
    GitRepo repo;
    const auto id = repo.commit("Subject line\n\nBody text", {{"a.txt", "a\n"}});
    open(repo);
    struct Case {
        K kind;
        std::string copied;
    };
    for (const Case& c : {Case{K::CopyHash, id}, Case{K::CopyMessage, "Subject line\n\nBody text"}}) {
        open_commit(id);
        // Read after the menu is open, so that only what the copy itself does to the counter is
        // measured.
        const auto generation = view().load_generation;
        view().on_operation_button(app(), c.kind);
        // These three hold before any background work has run: pressing the button closes the
        // menu, marks the view busy and puts the progress text in place at once.
        EXPECT_FALSE(view().context_menu.has_value());
        EXPECT_TRUE(view().busy);
        EXPECT_EQ(view().status.text, std::string(c.kind == K::CopyHash ? "Copy commit hash…" : "Copy commit message…"));
        settle();
        EXPECT_EQ(platform().fake_clipboard().read_text(), c.copied);
        EXPECT_EQ(view().status, (StatusLine{false, "Copied to clipboard"}));
        EXPECT_FALSE(view().busy);
        EXPECT_FALSE(view().operation_running);
        // The copy itself moves the counter by one, so the check allows that single step; a reload
        // on top of it would move the counter further.
        EXPECT_EQ(view().load_generation, generation + 1) << "no reload after a copy";
        EXPECT_EQ(view().selected_commit, id) << "the selection stays";
    }
}

TEST_F(OperationViewTest, ComparisonShowsTheSameLinesAsTheCommitPatch) {
    GitRepo repo;
    // CRLF endings leave a carriage return at the end of each line git prints, which the
    // comparison must strip. Only the middle line changes later, so the hunk has context on both
    // sides.
    repo.commit("one", {{"crlf.txt", "one\r\ntwo\r\nthree\r\n"}});
    const auto base = repo.head();
    const auto changed = repo.commit("two", {{"crlf.txt", "one\r\nTWO\r\nthree\r\n"}});
    repo.git({"branch", "topic", base});
    open(repo);

    // What the diff pane shows for the commit's own patch of the file.
    const auto& commit = (*view().history_page)->commits.front();
    // The newest commit comes first. Without this check the patch used as the yardstick could
    // belong to the wrong commit.
    ASSERT_EQ(commit.id, changed);
    auto patch = view().reader->read_file_patch(repo.root(), commit,
                                                domain::ChangedFile{"crlf.txt", std::nullopt, domain::ChangeKind::Modified});
    ASSERT_TRUE(patch) << patch.error();
    // Drops the file header lines before the first hunk, so that only the hunks are compared. A
    // list without a hunk gives an empty vector, because find_if then returns the end.
    const auto hunk_lines = [](const std::vector<domain::DiffLine>& lines) {
        auto hunk = std::ranges::find_if(lines, [](const auto& l) { return l.kind == domain::DiffLineKind::Hunk; });
        return std::vector<domain::DiffLine>(hunk, lines.end());
    };

    // The working tree is unchanged since "two", so going from the base to it must give the same
    // change as that commit's patch.
    open_commit(base);
    view().on_operation_button(app(), K::CompareWorkingTree);
    settle();
    EXPECT_EQ(view().compare_title, base.substr(0, 12) + " → Working tree");
    EXPECT_EQ(view().status, (StatusLine{false, std::nullopt}));
    ASSERT_TRUE(std::holds_alternative<std::vector<domain::DiffLine>>(view().diff_content));
    // A reference into the view's current diff. It is used up before the next comparison replaces
    // that content, and the branch case below fetches its own.
    const auto& shown = std::get<std::vector<domain::DiffLine>>(view().diff_content);
    EXPECT_EQ(hunk_lines(shown), hunk_lines(*patch));
    ASSERT_FALSE(shown.empty());
    // Splitting the output at each line feed would leave an empty piece after the last one, shown
    // as an extra blank line.
    EXPECT_NE(shown.back().text, "") << "no phantom line after git's last line feed";
    for (const auto& line : shown) EXPECT_FALSE(line.text.ends_with('\r')) << line.text;

    // A branch at the older commit compared with HEAD shows the same change.
    open_branch("topic");
    view().on_operation_button(app(), K::CompareWithHead);
    settle();
    EXPECT_EQ(view().compare_title, "topic → HEAD");
    const auto& branch = std::get<std::vector<domain::DiffLine>>(view().diff_content);
    EXPECT_EQ(hunk_lines(branch), hunk_lines(*patch));
    EXPECT_FALSE(view().selected_file.has_value());
}

TEST_F(OperationViewTest, ConfirmedOperationReportsDoneAndReloads) {
    GitRepo repo;
    const auto first = repo.commit("one", {{"a.txt", "a\n"}});
    repo.commit("two", {{"a.txt", "b\n"}});
    open(repo);
    // The older commit is chosen, not HEAD, so a tag placed on HEAD would fail the rev-parse check
    // below.
    open_commit(first);
    confirm(K::CreateTag, "v1");
    EXPECT_EQ(view().status, (StatusLine{false, "Create tag · " + first.substr(0, 12) + " · Done"}));
    EXPECT_EQ(repo.git({"rev-parse", "v1"}), first);
    ASSERT_TRUE(view().snapshot.has_value());
    EXPECT_EQ(view().snapshot->tags, (std::vector<std::string>{"v1"})) << "the history was reloaded";
    EXPECT_FALSE(view().busy);
}

TEST_F(OperationViewTest, ReloadFilterFollowsTheDeletedOrRenamedBranch) {
    struct Case {
        const char* what;
        K kind;
        std::string branch;
        std::string name;
        std::optional<std::string> reference;
    };
    // The filter starts as refs/heads/topic in each case. Deleting topic clears it, renaming topic
    // turns it into refs/heads/renamed, and deleting other leaves it alone.
    const Case cases[] = {
        {"deleting the filtered branch", K::DeleteBranch, "topic", "", std::nullopt},
        {"renaming the filtered branch", K::RenameBranch, "topic", "renamed", "refs/heads/renamed"},
        {"deleting another branch", K::DeleteBranch, "other", "", "refs/heads/topic"},
    };
    // A fresh repository per case, since each operation removes or renames a branch the next case
    // needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GitRepo repo;
        repo.commit("one", {{"a.txt", "a\n"}});
        // Both branches stay at main's commit, so deleting one loses no unmerged work.
        repo.git({"branch", "topic"});
        repo.git({"branch", "other"});
        open(repo, reference_filter("refs/heads/topic"));
        open_branch(c.branch);
        confirm(c.kind, c.name);
        EXPECT_FALSE(view().status.error) << view().status.text.value_or("");
        EXPECT_EQ(view().applied_filter.reference, c.reference);
        // The reload must already use the new filter, as the old branch name may no longer exist.
        EXPECT_FALSE(view().error_banner.has_value()) << *view().error_banner;
        EXPECT_FALSE(view().busy);
    }
}

// a.txt "base" on main, then a branch "topic" that changes it, with main checked out again.
void add_topic_changing_a(GitRepo& repo) {
    repo.commit("base", {{"a.txt", "base\n"}});
    repo.git({"switch", "-q", "-c", "topic"});
    repo.commit("theirs", {{"a.txt", "topic\n"}});
    // Main is still at "base" here, so what the caller commits next diverges from topic.
    repo.git({"switch", "-q", "main"});
}

TEST_F(OperationViewTest, FailedMergeReloadsAndShowsTheConflict) {
    GitRepo repo;
    add_topic_changing_a(repo);
    // Both sides now change the same line of a.txt, "base" to "topic" and "base" to "main", which
    // git cannot merge by itself.
    repo.commit("ours", {{"a.txt", "main\n"}});
    open(repo);
    open_branch("topic");
    confirm(K::Merge);
    EXPECT_TRUE(view().status.error);
    EXPECT_TRUE(view().status.text.value_or("").starts_with("Conflict during git merge.")) << *view().status.text;
    ASSERT_TRUE(view().snapshot.has_value());
    ASSERT_TRUE(view().snapshot->operation.has_value()) << "the reload reads the merge state";
    EXPECT_EQ(view().snapshot->operation->kind, "merge");
    EXPECT_EQ(view().snapshot->operation->conflicted_paths, (std::vector<std::string>{"a.txt"}));
}

// git counts the replayed commits with carriage returns, as for a terminal; the panel shows each
// line as the terminal is left with it.
TEST_F(OperationViewTest, ARebaseConflictShowsGitsLinesAsATerminalLeavesThem) {
    GitRepo repo;
    add_topic_changing_a(repo);
    repo.commit("one", {{"b.txt", "b\n"}});
    // The first replayed commit touches only b.txt and applies; this second one meets topic's
    // change to a.txt. The rebase therefore stops at 2 of 2, the count looked for below.
    repo.commit("two", {{"a.txt", "main\n"}});
    open(repo);
    open_branch("topic");
    confirm(K::Rebase);
    const std::string raw = view().status.text.value_or("");
    ASSERT_TRUE(raw.starts_with("Conflict during git rebase.")) << raw;
    // Makes sure the stored text really has the carriage return. On a terminal it moves back to
    // the line start and the longer error text covers "Rebasing (2/2)", so the panel must show
    // only the error.
    ASSERT_NE(raw.find("Rebasing (2/2)\rerror: could not apply"), std::string::npos) << raw;

    settle();
    std::optional<std::string> shown;
    for (const auto& element : window().elements()) {
        if (element.kind == ui::NodeKind::Text && element.text.starts_with("Conflict during git rebase.")) shown = element.text;
    }
    ASSERT_TRUE(shown.has_value()) << "the Git output panel shows the conflict";
    EXPECT_EQ(shown->find('\r'), std::string::npos) << *shown;
    EXPECT_EQ(shown->find("Rebasing"), std::string::npos) << *shown;
    EXPECT_NE(shown->find("\nerror: could not apply"), std::string::npos) << *shown;
    EXPECT_NE(shown->find("\nhint: "), std::string::npos) << "the lines after it stay" << *shown;
}

TEST_F(OperationViewTest, RepositoryChangedAfterTheMenuOpenedRefusesAndWritesNothing) {
    GitRepo repo;
    const auto first = repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);
    open_commit(first);
    // Someone commits from a terminal while the menu is open.
    repo.commit("two", {{"a.txt", "b\n"}});
    confirm(K::CreateTag, "v1");
    EXPECT_EQ(view().status, (StatusLine{true, "Repository changed. Refresh history and try again."}));
    // try_git is used because the command is expected to fail: with -q and --verify, rev-parse
    // prints nothing for a missing ref.
    EXPECT_EQ(repo.try_git({"rev-parse", "-q", "--verify", "refs/tags/v1"}).out, "");
    // The failure still reloads, so the new commit is shown.
    EXPECT_EQ((*view().history_page)->commits.size(), 2u);
}

TEST_F(OperationViewTest, ConfirmRunsNothingWhileBusyOrForAKindNotOffered) {
    GitRepo repo;
    const auto first = repo.commit("one", {{"a.txt", "a\n"}});
    open(repo);

    open_commit(first);
    view().on_operation_button(app(), K::CreateTag);
    // Gives the tag a name, so that the busy flag and not an empty name is what stops the
    // operation.
    key("v", "v");
    view().busy = true;  // a load is running
    const auto generation = view().load_generation;
    view().on_confirm_operation(app());
    EXPECT_FALSE(view().context_menu.has_value()) << "the menu closes";
    EXPECT_EQ(view().load_generation, generation);
    EXPECT_FALSE(view().status.text.has_value());
    // The flag was set by hand with no load behind it, so it is cleared by hand too.
    view().busy = false;
    // Lets any work that was started after all finish, so that its tag would be found.
    settle();
    EXPECT_EQ(repo.try_git({"rev-parse", "-q", "--verify", "refs/tags/v"}).out, "");

    // A kind the menu does not offer, or a confirmed kind that was never chosen, runs nothing.
    for (K kind : {K::Merge, K::DetachHead}) {
        open_commit(first);
        // Called directly, past the button and the confirmation, so run_operation has to refuse
        // the kind itself.
        view().run_operation(app(), kind);
        EXPECT_FALSE(view().context_menu.has_value());
        EXPECT_FALSE(view().busy);
    }
    EXPECT_EQ(repo.head(), first);
    // With a single commit, a detached HEAD would still resolve to the same id. Only the symbolic
    // ref shows that main is still checked out.
    EXPECT_EQ(repo.git({"symbolic-ref", "--short", "HEAD"}), "main");
}

}  // namespace
}  // namespace tesk::presentation::app::test
