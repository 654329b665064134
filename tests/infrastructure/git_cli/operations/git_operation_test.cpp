/*
 * Runs each tested kind of Git operation against small real repositories and checks both what is
 * refused and what is changed. Two tables drive most of it: one row gives a kind, a target, a name
 * and setup steps, with either the expected error or a check of the result. A test builds a fresh
 * World, takes a snapshot and passes that snapshot to run_git_operation, which compares it with
 * the repository as it is by then. The remaining tests cover misleading reference names, merge
 * titles, conflicts, the commit id lookup and the markers of unfinished operations.
 */
#include "infrastructure/git_cli/operations/git_operation.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "infrastructure/git_cli/operations/preconditions.hpp"
#include "infrastructure/git_cli/operations/repository_fixture.hpp"
#include "infrastructure/git_cli/read_snapshot.hpp"
#include "support/fake_git.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::OperationKind;
using testing::GitRepo;

// main: first - second; merged at first; feature: first - side (b.txt); clash: first - a.txt "c".
struct World {
    // The ids below belong to this repository and differ in what they touch, which decides whether
    // an operation on them can conflict with main.
    GitRepo repo;
    std::string first;
    std::string second;
    std::string side;
    std::string clash;
};

// The branches fork from first and leave main checked out at second. The feature branch only adds
// b.txt, so it joins main without conflict. Both main and clash rewrite the single line of a.txt,
// to "b" and "c", so bringing them together conflicts.
World make_world() {
    World w;
    w.first = w.repo.commit("first", {{"a.txt", "a\n"}});
    w.second = w.repo.commit("second", {{"a.txt", "b\n"}});
    w.repo.git({"branch", "merged", w.first});
    w.repo.git({"switch", "-q", "-c", "feature", w.first});
    w.side = w.repo.commit("side", {{"b.txt", "side\n"}});
    w.repo.git({"switch", "-q", "-c", "clash", w.first});
    w.clash = w.repo.commit("clash", {{"a.txt", "c\n"}});
    // Rows rely on main being the current branch, for instance when they merge, rebase or try to
    // delete it.
    w.repo.git({"switch", "-q", "main"});
    return w;
}

using Setup = std::function<void(World&)>;
using Target = std::function<std::string(const World&)>;

// The table rows exist before a World does, so a row can't hold a commit id. It holds the member
// to read, and the id is looked up once the test has made its repository.
Target id_of(std::string World::* field) {
    return [field](const World& w) { return w.*field; };
}
// Wraps a fixed string as a Target, for branch names and malformed ids that do not depend on the
// World.
Target text(std::string value) {
    return [value](const World&) { return value; };
}

// One request that has to be turned down. The setup step is split in two because it matters
// whether the snapshot already shows the change or the repository moved on after it.
struct Refusal {
    const char* label;
    OperationKind kind;
    Target target;
    std::string name;
    Setup before_snapshot;  // part of what the user saw
    Setup after_snapshot;   // happens behind the user's back
    std::string expected;
    // Set where Git's own words follow the expected text; then only the beginning is compared, and
    // something has to follow it.
    bool prefix = false;
};

void write_file(const World& w, const std::string& path, const std::string& content) { w.repo.write(path, content); }

// These texts are compared whole, so a changed wording in the operations has to be changed here as
// well.
const std::string kChanged = "Repository changed. Refresh history and try again.";
const std::string kNotClean =
    "Working tree or index is not clean. Commit or stash changes, including untracked files, first.";
const std::string kSelectBranch = "Select an existing local branch by its short name.";
const std::string kDifferentBranch = "Select a different branch and ensure HEAD has a commit.";

std::vector<Refusal> refusals() {
    // An empty function tests as false, so the test skips that step for rows using it.
    const Setup none;
    // The rows also show which check answers first. A merge begun after the snapshot is reported
    // as a changed repository, but one that the snapshot already contains is reported as an
    // operation in progress. A file written after the snapshot gives the not-clean message, so
    // edits alone do not count as a changed repository.
    return {
        {"a commit after the snapshot", OperationKind::DetachHead, id_of(&World::first), "", none,
         [](World& w) { w.repo.commit("behind your back", {{"c.txt", "c\n"}}); }, kChanged},
        {"a moved branch, read-only kind", OperationKind::CopyHash, id_of(&World::first), "", none,
         [](World& w) { w.repo.git({"branch", "-f", "merged", w.second}); }, kChanged},
        {"a new conflict", OperationKind::ResetSoft, id_of(&World::first), "", none,
         [](World& w) { w.repo.try_git({"merge", "clash"}); }, kChanged},
        {"an abbreviated id", OperationKind::CopyHash, [](const World& w) { return w.first.substr(0, 12); }, "", none,
         none, "Expected a full commit hash."},
        {"an abbreviated id, writer", OperationKind::ResetSoft, [](const World& w) { return w.first.substr(0, 12); },
         "", none, none, "Expected a full commit hash."},
        {"an option as commit", OperationKind::CherryPick, text("--abort"), "", none, none,
         "Expected a full commit hash."},
        {"a missing commit", OperationKind::DetachHead, text(std::string(40, 'e')), "", none, none,
         "Commit is unavailable. Refresh history. ", true},
        {"a tree id", OperationKind::CopyMessage, [](const World& w) { return w.repo.git({"rev-parse", "HEAD^{tree}"}); },
         "", none, none, "Commit is unavailable. Refresh history. ", true},
        {"branch name as option", OperationKind::CreateBranch, id_of(&World::first), "-x", none, none,
         "Invalid branch name."},
        {"branch name --orphan", OperationKind::CreateBranch, id_of(&World::first), "--orphan", none, none,
         "Invalid branch name."},
        {"branch name HEAD", OperationKind::CreateBranch, id_of(&World::first), "HEAD", none, none,
         "Invalid branch name."},
        {"empty branch name", OperationKind::CreateBranch, id_of(&World::first), "", none, none,
         "Invalid branch name."},
        {"branch name with two dots", OperationKind::CreateBranch, id_of(&World::first), "a..b", none, none,
         "Invalid branch name."},
        {"branch name with a blank", OperationKind::CreateBranch, id_of(&World::first), "a b", none, none,
         "Invalid branch name."},
        {"branch name with NUL", OperationKind::CreateBranch, id_of(&World::first), std::string("a\0b", 3), none, none,
         "Invalid branch name."},
        {"rename to an option", OperationKind::RenameBranch, text("merged"), "-f", none, none, "Invalid branch name."},
        {"rename to a lock name", OperationKind::RenameBranch, text("merged"), "x.lock", none, none,
         "Invalid branch name."},
        {"tag name as option", OperationKind::CreateTag, id_of(&World::first), "-d", none, none, "Invalid tag name."},
        {"tag name HEAD", OperationKind::CreateTag, id_of(&World::first), "HEAD", none, none, "Invalid tag name."},
        {"tag name with two dots", OperationKind::CreateTag, id_of(&World::first), "v1..2", none, none,
         "Invalid tag name."},
        {"tag name with a colon", OperationKind::CreateTag, id_of(&World::first), "v1:x", none, none,
         "Invalid tag name."},
        {"branch target as option", OperationKind::SwitchBranch, text("--orphan"), "", none, none, kSelectBranch},
        {"branch target dash", OperationKind::SwitchBranch, text("-"), "", none, none, kSelectBranch},
        {"branch target HEAD", OperationKind::SwitchBranch, text("HEAD"), "", none, none, kSelectBranch},
        {"empty branch target", OperationKind::Merge, text(""), "", none, none, kSelectBranch},
        {"missing branch", OperationKind::Rebase, text("nope"), "", none, none, kSelectBranch},
        {"full name as short", OperationKind::DeleteBranch, text("refs/heads/merged"), "", none, none, kSelectBranch},
        {"symbolic branch", OperationKind::SwitchBranch, text("alias"), "",
         [](World& w) { w.repo.git({"symbolic-ref", "refs/heads/alias", "refs/heads/merged"}); }, none, kSelectBranch},
        {"compare with an option", OperationKind::CompareWithHead, text("--output=x"), "", none, none, kSelectBranch},
        {"an untracked file", OperationKind::DetachHead, id_of(&World::first), "", none,
         [](World& w) { write_file(w, "new.txt", "new\n"); }, kNotClean},
        {"a modified file", OperationKind::ResetMixed, id_of(&World::first), "", none,
         [](World& w) { write_file(w, "a.txt", "changed\n"); }, kNotClean},
        {"a staged change", OperationKind::CreateTag, id_of(&World::first), "v1", none,
         [](World& w) {
             // Writing and adding puts the change into the index, so the refusal covers staged
             // content too, even for a tag, which would touch neither index nor files.
             write_file(w, "a.txt", "staged\n");
             w.repo.git({"add", "a.txt"});
         },
         kNotClean},
        {"index.lock", OperationKind::SwitchBranch, text("feature"), "", none,
         [](World& w) { write_file(w, ".git/index.lock", ""); },
         "Git operation in progress (index.lock). Finish or abort it first."},
        {"bisect", OperationKind::CherryPick, id_of(&World::side), "", none,
         [](World& w) { w.repo.git({"bisect", "start"}); },
         "Git operation in progress (BISECT_START). Finish or abort it first."},
        {"a merge in progress", OperationKind::Revert, id_of(&World::second), "",
         [](World& w) { w.repo.try_git({"merge", "clash"}); }, none,
         "Git operation in progress (merge). Finish or abort it first."},
        {"merge of the current branch", OperationKind::Merge, text("main"), "", none, none, kDifferentBranch},
        {"rebase on an unborn branch", OperationKind::Rebase, text("merged"), "",
         [](World& w) { w.repo.git({"switch", "-q", "--orphan", "empty"}); }, none, kDifferentBranch},
        {"merge on a detached HEAD", OperationKind::Merge, text("feature"), "",
         [](World& w) { w.repo.git({"switch", "-q", "--detach", "main"}); }, none, "Switch to a local branch first."},
        {"delete the current branch", OperationKind::DeleteBranch, text("main"), "", none, none,
         "Cannot delete the current branch."},
        {"delete master", OperationKind::DeleteBranch, text("master"), "",
         [](World& w) { w.repo.git({"branch", "master", w.first}); }, none, "Cannot delete a default branch."},
        {"delete trunk", OperationKind::DeleteBranch, text("trunk"), "",
         [](World& w) { w.repo.git({"branch", "trunk", w.first}); }, none, "Cannot delete a default branch."},
        {"delete the configured default", OperationKind::DeleteBranch, text("merged"), "",
         [](World& w) { w.repo.git({"config", "init.defaultBranch", "merged"}); }, none,
         "Cannot delete a default branch."},
        {"delete a remote's default", OperationKind::DeleteBranch, text("merged"), "",
         [](World& w) {
             // The HEAD of origin is made to point at origin/merged. The local branch of the same
             // short name then counts as a default branch, although it is merged and not checked
             // out.
             w.repo.git({"update-ref", "refs/remotes/origin/merged", w.first});
             w.repo.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/merged"});
         },
         none, "Cannot delete a default branch."},
        {"delete an unmerged branch", OperationKind::DeleteBranch, text("feature"), "", none, none,
         "Branch feature is not merged into HEAD."},
    };
}

// GoogleTest finds this function by argument type and prints the label for a row instead of its
// raw bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.label; }

class GitOperationRefusal : public ::testing::TestWithParam<Refusal> {};

// The order matters: the first setup, the snapshot, the second setup, then the recorded state.
// Recording any earlier would count the row's own setup as a change made by the operation.
TEST_P(GitOperationRefusal, RefusesBeforeChangingAnything) {
    const Refusal& c = GetParam();
    World w = make_world();
    if (c.before_snapshot) c.before_snapshot(w);
    const auto snapshot = test::read_snapshot(w.repo.root());
    if (c.after_snapshot) c.after_snapshot(w);
    const std::string before = test::repository_state(w.repo);

    auto result = run_git_operation(snapshot, c.kind, c.target(w), c.name);

    ASSERT_FALSE(result) << "unexpected success: " << *result;
    if (c.prefix) {
        EXPECT_TRUE(result.error().starts_with(c.expected)) << result.error();
        // Equal length would mean that the message stopped after the fixed part and the reason
        // given by Git was lost.
        EXPECT_GT(result.error().size(), c.expected.size()) << "git's own error is appended";
    } else {
        EXPECT_EQ(result.error(), c.expected);
    }
    // A refusal must leave nothing behind, so the state is compared even though the error text
    // already matched.
    EXPECT_EQ(test::repository_state(w.repo), before);
}

// The labels contain blanks and commas, which a test name may not, so they go through case_name
// first.
INSTANTIATE_TEST_SUITE_P(Cases, GitOperationRefusal, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& row) { return test::case_name(row.param.label); });

// One request that has to succeed. Its check receives the World after the run together with the
// text that the operation returned.
struct Success {
    const char* label;
    OperationKind kind;
    Target target;
    std::string name;
    Setup before_snapshot;
    std::function<void(const World&, const std::string& output)> check;
};

// On a detached HEAD the quiet symbolic-ref prints nothing and fails, which try_git tolerates, so
// the result is empty. Otherwise the line end is still attached, hence comparisons such as
// "main\n".
std::string current_branch(const World& w) { return w.repo.try_git({"symbolic-ref", "-q", "--short", "HEAD"}).out; }

std::vector<Success> successes() {
    const Setup none;
    return {
        {"copy hash in upper case", OperationKind::CopyHash,
         [](const World& w) {
             // The id is given in capitals and must come back as Git writes it, in lower case, so
             // the answer is the resolved id and not an echo of the input.
             std::string upper = w.first;
             for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return upper;
         },
         "", none, [](const World& w, const std::string& out) { EXPECT_EQ(out, w.first); }},
        {"copy message", OperationKind::CopyMessage, id_of(&World::second), "", none,
         [](const World&, const std::string& out) { EXPECT_EQ(out, "second"); }},
        {"compare with the working tree, dirty tree allowed", OperationKind::CompareWorkingTree, id_of(&World::first),
         "", [](World& w) { write_file(w, "a.txt", "dirty\n"); },
         [](const World&, const std::string& out) {
             // The removed line is "a" from first, not "b" from HEAD, which shows that the chosen
             // commit is compared with the file on disk.
             EXPECT_NE(out.find("-a\n+dirty\n"), std::string::npos) << out;
             EXPECT_TRUE(out.ends_with("\n")) << "patch text is not trimmed";
         }},
        {"compare a branch with HEAD", OperationKind::CompareWithHead, text("feature"), "", none,
         [](const World&, const std::string& out) {
             // The patch leads from the branch to HEAD: b.txt exists only on feature, so its line
             // appears as removed.
             EXPECT_NE(out.find("diff --git a/a.txt b/a.txt"), std::string::npos) << out;
             EXPECT_NE(out.find("-side\n"), std::string::npos) << out;
         }},
        {"detach HEAD", OperationKind::DetachHead, id_of(&World::first), "", none,
         [](const World& w, const std::string&) {
             // An empty branch name together with the right commit means that HEAD is detached
             // there and main was not moved instead.
             EXPECT_EQ(current_branch(w), "");
             EXPECT_EQ(w.repo.head(), w.first);
         }},
        {"create a branch", OperationKind::CreateBranch, id_of(&World::first), "topic/one", none,
         [](const World& w, const std::string&) {
             // Creating a branch also switches to it, starting at the chosen commit and not at the
             // previous HEAD.
             EXPECT_EQ(current_branch(w), "topic/one\n");
             EXPECT_EQ(w.repo.head(), w.first);
         }},
        {"create a tag", OperationKind::CreateTag, id_of(&World::first), "v1.0", none,
         [](const World& w, const std::string&) { EXPECT_EQ(w.repo.git({"rev-parse", "refs/tags/v1.0"}), w.first); }},
        {"cherry-pick", OperationKind::CherryPick, id_of(&World::side), "", none,
         [](const World& w, const std::string&) {
             // The parent of the new HEAD is second, so the picked change was added as one commit
             // on top of main.
             EXPECT_EQ(w.repo.git({"rev-parse", "HEAD~1"}), w.second);
             EXPECT_EQ(w.repo.git({"show", "HEAD:b.txt"}), "side");
         }},
        {"revert", OperationKind::Revert, id_of(&World::second), "", none,
         [](const World& w, const std::string&) {
             // History is kept: second remains as the parent, and a new commit brings a.txt back
             // from "b" to "a".
             EXPECT_EQ(w.repo.git({"rev-parse", "HEAD~1"}), w.second);
             EXPECT_EQ(w.repo.git({"show", "HEAD:a.txt"}), "a");
         }},
        {"reset soft", OperationKind::ResetSoft, id_of(&World::first), "", none,
         [](const World& w, const std::string&) {
             EXPECT_EQ(w.repo.head(), w.first);
             // The first status column is the index. A soft reset moves only the branch, so "b"
             // stays staged against first.
             EXPECT_EQ(w.repo.git({"status", "--porcelain"}), "M  a.txt");
         }},
        {"reset mixed", OperationKind::ResetMixed, id_of(&World::first), "", none,
         [](const World& w, const std::string&) {
             EXPECT_EQ(w.repo.head(), w.first);
             // Here the mark is in the second column: the index went back to first as well, and
             // only the file on disk still differs.
             EXPECT_EQ(w.repo.git({"status", "--porcelain"}), " M a.txt");
         }},
        {"switch branch", OperationKind::SwitchBranch, text("feature"), "", none,
         [](const World& w, const std::string&) { EXPECT_EQ(current_branch(w), "feature\n"); }},
        {"rename a branch", OperationKind::RenameBranch, text("merged"), "renamed", none,
         [](const World& w, const std::string&) {
             EXPECT_EQ(w.repo.git({"rev-parse", "refs/heads/renamed"}), w.first);
             // A rename that left the old reference in place would be a copy, so the old name must
             // no longer resolve.
             EXPECT_NE(w.repo.try_git({"rev-parse", "--verify", "-q", "refs/heads/merged"}).status, 0u);
         }},
        {"delete a merged branch", OperationKind::DeleteBranch, text("merged"), "", none,
         [](const World& w, const std::string& out) {
             // The output names the short branch name, and the lookup after it confirms that the
             // reference is really gone.
             EXPECT_TRUE(out.starts_with("Deleted branch merged")) << out;
             EXPECT_NE(w.repo.try_git({"rev-parse", "--verify", "-q", "refs/heads/merged"}).status, 0u);
         }},
        {"delete a branch that refs/remotes/HEAD names, which is no remote's HEAD", OperationKind::DeleteBranch,
         text("merged"), "",
         [](World& w) {
             // The reference refs/remotes/HEAD lacks the remote's name between "remotes" and
             // "HEAD". What it points to must therefore not protect a local branch, unlike
             // refs/remotes/origin/HEAD in the refusals.
             w.repo.git({"update-ref", "refs/remotes/merged", w.first});
             w.repo.git({"symbolic-ref", "refs/remotes/HEAD", "refs/remotes/merged"});
         },
         [](const World& w, const std::string&) {
             EXPECT_NE(w.repo.try_git({"rev-parse", "--verify", "-q", "refs/heads/merged"}).status, 0u);
         }},
        {"merge a branch", OperationKind::Merge, text("feature"), "", none,
         [](const World& w, const std::string&) {
             // Main and feature have each moved past first, so a real merge commit is needed: the
             // first parent is the old main, the second the tip of feature.
             EXPECT_EQ(w.repo.git({"rev-parse", "HEAD^1"}), w.second);
             EXPECT_EQ(w.repo.git({"rev-parse", "HEAD^2"}), w.side);
         }},
        {"rebase onto a branch", OperationKind::Rebase, text("feature"), "", none,
         [](const World& w, const std::string&) {
             // Main stays checked out but now sits on side, with second replayed above it, as the
             // content "b" shows.
             EXPECT_EQ(current_branch(w), "main\n");
             EXPECT_EQ(w.repo.git({"rev-parse", "HEAD~1"}), w.side);
             EXPECT_EQ(w.repo.git({"show", "HEAD:a.txt"}), "b");
         }},
    };
}

void PrintTo(const Success& c, std::ostream* out) { *out << c.label; }

class GitOperationSuccess : public ::testing::TestWithParam<Success> {};

TEST_P(GitOperationSuccess, RunsTheKindsCommand) {
    const Success& c = GetParam();
    World w = make_world();
    if (c.before_snapshot) c.before_snapshot(w);
    // The snapshot is read after the setup, so changes made there count as known and do not lead
    // to the refusal for a changed repository.
    auto result = run_git_operation(test::read_snapshot(w.repo.root()), c.kind, c.target(w), c.name);
    ASSERT_TRUE(result) << result.error();
    c.check(w, *result);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GitOperationSuccess, ::testing::ValuesIn(successes()),
                         [](const ::testing::TestParamInfo<Success>& row) { return test::case_name(row.param.label); });

// A branch or a tag named exactly like the target's id (a tag of that name can come with a clone)
// must not turn any kind towards the commit that reference points to.
class GitOperationNameLikeTheId : public ::testing::TestWithParam<Success> {};

TEST_P(GitOperationNameLikeTheId, ActsOnTheVerifiedCommit) {
    const Success& c = GetParam();
    // A branch and a tag are tried in separate worlds, because Git looks up the two kinds of
    // reference by different rules.
    for (const char* decoy : {"branch", "tag"}) {
        SCOPED_TRACE(decoy);
        World w = make_world();
        if (c.before_snapshot) c.before_snapshot(w);
        std::string id = c.target(w);
        // The row that copies a hash gives its target in capitals, while the decoy has to carry
        // the id as Git writes it.
        for (char& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The decoy points at clash, which is no target in these rows. An operation that followed
        // the name instead of the id would therefore end at the wrong commit and fail the row's
        // own check. The setting only silences Git's warning about such a name.
        w.repo.git({"-c", "advice.objectNameWarning=false", decoy, id, w.clash});
        auto result = run_git_operation(test::read_snapshot(w.repo.root()), c.kind, c.target(w), c.name);
        ASSERT_TRUE(result) << result.error();
        c.check(w, *result);
    }
}

std::vector<Success> commit_kind_successes() {
    std::vector<Success> rows;
    for (auto& row : successes()) {
        // This relies on the order of the enumerators: kinds numbered up to ResetMixed are taken
        // as those whose target is a commit id. Moving or inserting a kind changes which rows run
        // here.
        if (static_cast<unsigned>(row.kind) <= static_cast<unsigned>(OperationKind::ResetMixed)) rows.push_back(row);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Kinds, GitOperationNameLikeTheId, ::testing::ValuesIn(commit_kind_successes()),
                         [](const ::testing::TestParamInfo<Success>& row) { return test::case_name(row.param.label); });

// The merge commit is titled as a plain `git merge <branch>` titles it, which a twin repository
// made the same way shows: by the branch's short name, " into" the current branch unless that is
// a default one, with the log when the configuration asks for it.
TEST(GitOperationMerge, MessageIsTheOneGitGivesTheShortName) {
    struct Case {
        const char* label;
        const char* into;  // the current branch
        // Either empty or exactly a key followed by its value, as the loop reads entries 0 and 1.
        std::vector<std::string> config;
    };
    const Case cases[] = {
        {"into the default branch", "main", {}},
        {"into another branch", "work", {}},
        {"with the merged log", "work", {"merge.log", "true"}},
        {"with a configured default branch", "work", {"init.defaultBranch", "work"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        World ours = make_world();
        World twin = make_world();
        for (World* w : {&ours, &twin}) {
            if (!c.config.empty()) w->repo.git({"config", c.config[0], c.config[1]});
            // The capital -C creates the branch at main or resets an existing one to it, so the
            // row for main itself works too.
            w->repo.git({"switch", "-q", "-C", c.into, "main"});
        }
        // Commit ids depend on dates as well as content. Equal ids show that the two repositories
        // were made alike, without which comparing the merge parents further down would mean
        // nothing.
        ASSERT_EQ(ours.side, twin.side);
        // The twin merges with plain Git and gives the expected title, so no wording has to be
        // written into the test.
        twin.repo.git_with_env({"merge", "-q", "--no-edit", "feature"}, twin.repo.next_dates());

        auto result = run_git_operation(test::read_snapshot(ours.repo.root()), OperationKind::Merge, "feature", "");
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(ours.repo.git({"rev-parse", "HEAD^1", "HEAD^2"}), twin.repo.git({"rev-parse", "HEAD^1", "HEAD^2"}));
        EXPECT_EQ(ours.repo.git({"log", "-1", "--format=%B"}), twin.repo.git({"log", "-1", "--format=%B"}));
        // The full reference name must not show through in the title, whatever form of the branch
        // the operation passes to Git.
        EXPECT_EQ(ours.repo.git({"log", "-1", "--format=%s"}).find("refs/heads"), std::string::npos);
        // No temporary file may stay behind directly in the Git directory; subfolders are not
        // searched.
        for (const auto& entry : std::filesystem::directory_iterator(ours.repo.root() / ".git")) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp")) << entry.path();
        }
    }
}

TEST(GitOperationConflicts, StopsWithTheContinueOrAbortText) {
    struct Case {
        OperationKind kind;
        Target target;
        std::string subcommand;
    };
    // All three meet the same clash, a.txt being "b" on main and "c" on the other side, and differ
    // only in the command that stops.
    const Case cases[] = {
        {OperationKind::CherryPick, id_of(&World::clash), "cherry-pick"},
        {OperationKind::Merge, text("clash"), "merge"},
        {OperationKind::Rebase, text("clash"), "rebase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subcommand);
        World w = make_world();
        auto result = run_git_operation(test::read_snapshot(w.repo.root()), c.kind, c.target(w), "");
        ASSERT_FALSE(result);
        // The subcommand fills three places, so for a merge the text names "git merge", "git merge
        // --continue" and "git merge --abort".
        const std::string head = fmt::format(
            "Conflict during git {0}. Resolve and stage the files, then run git {0} --continue, or run git {0} "
            "--abort.\n",
            c.subcommand);
        EXPECT_TRUE(result.error().starts_with(head)) << result.error();
        EXPECT_GT(result.error().size(), head.size()) << "git's error text follows";

        // A second snapshot shows that the stopped operation was left in place with its conflicted
        // file, which the advice to continue or abort depends on.
        const auto after = test::read_snapshot(w.repo.root());
        ASSERT_TRUE(after.operation);
        EXPECT_EQ(after.operation->conflicted_paths, std::vector<std::string>{"a.txt"});
    }
}

TEST(GitOperationConflicts, FailureWithoutConflictNamesTheSubcommand) {
    World w = make_world();
    // Reverting a merge needs a chosen parent, given by -m. Git refuses without one before
    // touching a file, so this failure has no conflict and must get the other message.
    w.repo.git_with_env({"merge", "-q", "--no-edit", "feature"}, w.repo.next_dates());
    const std::string merge_commit = w.repo.head();
    auto result = run_git_operation(test::read_snapshot(w.repo.root()), OperationKind::Revert, merge_commit, "");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("git revert failed: ")) << result.error();
    EXPECT_NE(result.error().find("-m"), std::string::npos) << result.error();
}

TEST(GitOperationTarget, OutputOfAnotherIdIsRefused) {
    World w = make_world();
    const std::string other(40, 'b');
    // The script answers with forty "b", a well-formed id but not the one asked for. Checking only
    // the form of the answer would let it through.
    testing::FakeGitOnPath fake("echo " + other);
    auto result = resolve_full_commit_id(w.repo.root(), std::string(40, 'a'));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Target is not a full commit ID.");
}

// The Git directory is a path: bytes that are not UTF-8 must reach the file system unchanged, or
// the markers inside it are never found.
TEST(EnsureCleanRepository, FindsMarkersInAFolderNameThatIsNotUtf8) {
    testing::TempDir parent("bytes");
    // In UTF-8 the byte E9 opens a longer sequence, and nothing follows it here. Turning this path
    // into text and back would name a different folder.
    const std::filesystem::path dir = parent.path() / "caf\xE9";
    init_repository_at(dir);
    // The folder passes as clean first, so the failures below can only come from the markers.
    ASSERT_TRUE(ensure_clean_repository(dir));
    for (const char* marker : {"BISECT_START", "index.lock"}) {
        const auto path = dir / ".git" / marker;
        // An empty file is enough, since the marker counts by existing and not by its content.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        auto clean = ensure_clean_repository(dir);
        ASSERT_FALSE(clean) << marker;
        EXPECT_EQ(clean.error(), fmt::format("Git operation in progress ({}). Finish or abort it first.", marker));
        // Each marker is removed again so that the next round reports its own name and not the one
        // before.
        std::filesystem::remove(path);
    }
}

TEST(GitOperationTarget, UnknownKindIsRefused) {
    World w = make_world();
    // The number has to stay outside the known kinds; if a new kind took the value 19, this test
    // would need another one.
    auto result = run_git_operation(test::read_snapshot(w.repo.root()), static_cast<OperationKind>(19), w.first, "");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Unknown Git operation.");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
