/*
 * Tests fetch, pull and push between real repositories on disk: a bare origin and two clones of
 * it. Most tests build this world, let the other developer push or change the local clone, run one
 * operation through run_git_operation and then compare references on both sides. The refusals are
 * a table run by one parameterised test, which can change the world before or after the snapshot
 * is taken and checks that the refused operation itself altered nothing.
 */
#include "infrastructure/git_cli/remotes/remote_operations.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "infrastructure/git_cli/operations/git_operation.hpp"
#include "infrastructure/git_cli/operations/repository_fixture.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::OperationKind;
using testing::GitRepo;
using testing::RepoOptions;

// A bare repository on disk as "origin", my clone with main tracking origin/main, and a second
// clone standing for another developer.
struct RemoteWorld {
    GitRepo remote;
    GitRepo mine;
    GitRepo theirs;
    std::string base;

    // Another developer's commit, pushed to origin's main.
    std::string push_theirs(const std::string& message) {
        // Writes theirs.txt, while the local commits in these tests write mine.txt, so a failed
        // pull or push comes from diverged history and not from a content conflict.
        const auto id = theirs.commit(message, {{"theirs.txt", message + "\n"}});
        theirs.git({"push", "-q", "origin", "HEAD:refs/heads/main"});
        return id;
    }
    // A missing reference is an expected answer here: try_git then leaves the output empty, and
    // the tests compare it with "".
    [[nodiscard]] std::string remote_ref(const std::string& ref) const {
        return remote.try_git({"rev-parse", "-q", "--verify", ref}).out;
    }
    [[nodiscard]] std::string mine_ref(const std::string& ref) const {
        return mine.try_git({"rev-parse", "-q", "--verify", ref}).out;
    }
    [[nodiscard]] std::string remote_refs() const { return remote.git({"for-each-ref"}); }
};

// The order matters: origin starts empty, the first clone creates and pushes the base commit with
// -u to record its upstream, and only then is the second clone made, so that both share that base.
RemoteWorld make_remote_world() {
    GitRepo remote(RepoOptions{.bare = true});
    GitRepo mine = GitRepo::clone(remote.root().string());
    const std::string base = mine.commit("base", {{"a.txt", "a\n"}});
    mine.git({"push", "-q", "-u", "origin", "main"});
    GitRepo theirs = GitRepo::clone(remote.root().string());
    return RemoteWorld{std::move(remote), std::move(mine), std::move(theirs), base};
}

// Takes the snapshot right before the operation, so it is up to date. A test that needs an
// outdated snapshot has to take its own earlier.
Result<std::string> run_on_mine(const RemoteWorld& w, OperationKind kind, const std::string& target = "origin",
                                const std::string& name = "") {
    return run_git_operation(test::read_snapshot(w.mine.root()), kind, target, name);
}

// Cuts the newline that rev-parse prints, so the id can be compared with those from commit() and
// head(). Empty output has no newline and stays empty, so a missing reference does not throw.
std::string rev(const std::string& line) { return line.substr(0, line.find('\n')); }

TEST(Fetch, UpdatesOnlyTheRemoteTrackingBranches) {
    auto w = make_remote_world();
    const auto pushed = w.push_theirs("theirs one");
    // The tag sits on a commit that will be fetched, where Git would by default bring the tag
    // along.
    w.theirs.git({"tag", "v9"});
    w.theirs.git({"push", "-q", "origin", "HEAD:refs/heads/topic", "refs/tags/v9"});
    // A tracking reference for a branch origin does not have: a fetch that prunes would delete it.
    w.mine.git({"update-ref", "refs/remotes/origin/gone", w.base});
    // Removes what an earlier command may have left, so that finding the file afterwards would
    // mean this fetch wrote it.
    std::filesystem::remove(w.mine.root() / ".git" / "FETCH_HEAD");

    auto result = run_on_mine(w, OperationKind::Fetch);

    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, "");
    EXPECT_EQ(rev(w.mine_ref("refs/remotes/origin/main")), pushed);
    EXPECT_EQ(rev(w.mine_ref("refs/remotes/origin/topic")), pushed);
    EXPECT_EQ(w.mine_ref("refs/tags/v9"), "") << "tags are not fetched";
    EXPECT_EQ(rev(w.mine_ref("refs/remotes/origin/gone")), w.base) << "nothing is pruned";
    EXPECT_FALSE(std::filesystem::exists(w.mine.root() / ".git" / "FETCH_HEAD"));
    EXPECT_EQ(w.mine.head(), w.base) << "the local branch stays where it was";
}

TEST(Fetch, FollowsAForcePushedBranch) {
    auto w = make_remote_world();
    const auto first = w.push_theirs("theirs one");
    // Sets the tracking reference to the first version, so that the rewrite below is not a
    // fast-forward for it.
    ASSERT_TRUE(run_on_mine(w, OperationKind::Fetch));
    ASSERT_EQ(rev(w.mine_ref("refs/remotes/origin/main")), first);

    // The other developer rewrites the branch that was already fetched.
    w.theirs.git({"reset", "-q", "--hard", w.base});
    // The new commit is a sibling of the first, both on base, so only a forced update can move the
    // tracking reference to it.
    const auto rewritten = w.theirs.commit("theirs rewritten", {{"theirs.txt", "rewritten\n"}});
    w.theirs.git({"push", "-q", "--force", "origin", "HEAD:refs/heads/main"});

    auto fetched = run_on_mine(w, OperationKind::Fetch);
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(rev(w.mine_ref("refs/remotes/origin/main")), rewritten);

    // And once more, so that pull's own fetch of the upstream branch follows it too.
    w.theirs.git({"reset", "-q", "--hard", w.base});
    const auto again = w.theirs.commit("theirs again", {{"theirs.txt", "again\n"}});
    w.theirs.git({"push", "-q", "--force", "origin", "HEAD:refs/heads/main"});
    // Only fetches have run so far, so the local main is still at base. The tracking reference has
    // to be forced from one sibling to the other, yet main itself can fast-forward to the new
    // commit.
    auto pulled = run_on_mine(w, OperationKind::Pull);
    ASSERT_TRUE(pulled) << pulled.error();
    EXPECT_EQ(w.mine.head(), again);
}

TEST(Pull, FastForwardsToTheFetchedCommit) {
    auto w = make_remote_world();
    const auto pushed = w.push_theirs("theirs one");

    auto result = run_on_mine(w, OperationKind::Pull);

    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, "");
    EXPECT_EQ(w.mine.head(), pushed);
    // The pull must move the branch and leave HEAD attached to it.
    EXPECT_EQ(w.mine.git({"symbolic-ref", "HEAD"}), "refs/heads/main");
    EXPECT_EQ(w.mine.git({"status", "--porcelain"}), "");
    EXPECT_TRUE(std::filesystem::exists(w.mine.root() / "theirs.txt"));
}

TEST(Pull, DivergedHistoryFailsButKeepsTheFetchedBranch) {
    auto w = make_remote_world();
    // Both sides now have their own commit on base, so no fast-forward exists.
    const auto local = w.mine.commit("mine", {{"mine.txt", "mine\n"}});
    const auto pushed = w.push_theirs("theirs one");

    auto result = run_on_mine(w, OperationKind::Pull);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Pull failed. Only a fast-forward is allowed; check for diverged history or local changes.");
    EXPECT_EQ(w.mine.head(), local);
    // The fetch comes before the merge and is not undone when the merge is refused.
    EXPECT_EQ(rev(w.mine_ref("refs/remotes/origin/main")), pushed);
    EXPECT_EQ(w.mine.git({"status", "--porcelain"}), "");
}

TEST(Push, SendsHeadToTheUpstreamBranchWithoutTags) {
    auto w = make_remote_world();
    const auto local = w.mine.commit("mine", {{"mine.txt", "mine\n"}});
    // Tags the very commit being pushed, so a push that followed tags would send it.
    w.mine.git({"tag", "v1"});

    auto result = run_on_mine(w, OperationKind::Push);

    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, "");
    EXPECT_EQ(rev(w.remote_ref("refs/heads/main")), local);
    EXPECT_EQ(w.remote_ref("refs/tags/v1"), "");
}

TEST(Push, LocalBranchOfAnotherNameGoesToTheUpstreamBranch) {
    auto w = make_remote_world();
    // The local name and the upstream name now differ, which shows that the destination comes from
    // the upstream and not from the name of the checked-out branch.
    w.mine.git({"switch", "-q", "-c", "work", "--track", "origin/main"});
    const auto local = w.mine.commit("mine on work", {{"mine.txt", "mine\n"}});

    auto result = run_on_mine(w, OperationKind::Push);

    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(rev(w.remote_ref("refs/heads/main")), local);
    EXPECT_EQ(w.remote_ref("refs/heads/work"), "");
}

// A local branch or tag named exactly like HEAD's id (the program's own Create tag can make one)
// points elsewhere; the push still sends HEAD and says so truthfully.
TEST(Push, SendsHeadThoughAReferenceIsNamedLikeItsId) {
    // The word doubles as the Git subcommand: branch and tag both take the new name first and the
    // commit second.
    for (const char* decoy : {"branch", "tag"}) {
        SCOPED_TRACE(decoy);
        auto w = make_remote_world();
        const auto local = w.mine.commit("mine", {{"mine.txt", "mine\n"}});
        // The decoy points at base, so a push that resolved the id as a reference name would leave
        // origin's main at base and fail the check below. The option only silences Git's advice
        // about such names.
        w.mine.git({"-c", "advice.objectNameWarning=false", decoy, local, w.base});

        auto result = run_on_mine(w, OperationKind::Push);

        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(rev(w.remote_ref("refs/heads/main")), local);
    }
}

// The same for the commit a pull merges: it is named by the id just fetched.
TEST(Pull, FastForwardsToTheFetchedCommitThoughAReferenceIsNamedLikeItsId) {
    for (const char* decoy : {"branch", "tag"}) {
        SCOPED_TRACE(decoy);
        auto w = make_remote_world();
        const auto pushed = w.push_theirs("theirs one");
        // This commit is also a child of base, so a pull that followed the decoy would
        // fast-forward without an error and end here. Only the comparison of the final HEAD can
        // tell.
        const auto other = w.mine.commit("mine", {{"mine.txt", "mine\n"}});
        // Puts main back at base so that the pull can fast-forward; the commit above stays stored
        // for the decoy to point at.
        w.mine.git({"reset", "-q", "--hard", w.base});
        w.mine.git({"-c", "advice.objectNameWarning=false", decoy, pushed, other});

        auto result = run_on_mine(w, OperationKind::Pull);

        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(w.mine.head(), pushed);
    }
}

using Setup = std::function<void(RemoteWorld&)>;

// What before_snapshot does is part of the state the user saw, while after_snapshot makes a change
// the snapshot does not know about. Either may be empty and is then skipped.
struct RemoteRefusal {
    const char* label;
    OperationKind kind;
    std::string target;
    std::string name;
    Setup before_snapshot;
    Setup after_snapshot;
    std::string expected;
};

const std::string kSelectRemote = "Select a configured Git remote.";
const std::string kChanged = "Repository or remote changed. Refresh and try again.";
const std::string kTracking = "Select the current branch's tracking remote. Fetch first if the upstream is missing.";
const std::string kClean = "A clean working tree and no Git operation in progress are required.";
const std::string kOneDestination = "Push requires one unchanged destination. Refresh and check the remote.";

// Sets the key through git config, which does not check the name as a remote name the way "git
// remote add" does.
void add_remote_config(RemoteWorld& w, const std::string& name) {
    w.mine.git({"config", "remote." + name + ".url", w.remote.root().string()});
}

// Gives main a commit that origin lacks, so that a push has something to send.
void commit_ahead(RemoteWorld& w) { w.mine.commit("mine ahead", {{"mine.txt", "mine\n"}}); }

// Each row is set up to meet one particular refusal. Changed URLs or commits give kChanged, but an
// untracked file or an index.lock that appears after the snapshot gives kClean, so those are
// judged apart from the snapshot comparison. The rows for odd remote names configure the remote
// first, so they are refused for the name and not for being unknown.
std::vector<RemoteRefusal> remote_refusals() {
    const Setup none;
    return {
        {"a remote name starting with -", OperationKind::Fetch, "-origin", "", none, none, kSelectRemote},
        {"an option as remote", OperationKind::Fetch, "--upload-pack=touch pwned", "", none, none, kSelectRemote},
        {"an empty remote", OperationKind::Pull, "", "", none, none, kSelectRemote},
        {"an unknown remote", OperationKind::Fetch, "nope", "", none, none, kSelectRemote},
        {"a name argument", OperationKind::Fetch, "origin", "x", none, none, kSelectRemote},
        {"a remote name that is a pattern", OperationKind::Fetch, "star*", "",
         [](RemoteWorld& w) { add_remote_config(w, "star*"); }, none, kSelectRemote},
        {"a remote name with two dots", OperationKind::Fetch, "a..b", "",
         [](RemoteWorld& w) { add_remote_config(w, "a..b"); }, none, kSelectRemote},
        {"a remote name with a colon", OperationKind::Push, "x:y", "",
         [](RemoteWorld& w) { add_remote_config(w, "x:y"); }, none, kSelectRemote},
        {"fetch URL changed after the snapshot", OperationKind::Fetch, "origin", "", none,
         [](RemoteWorld& w) { w.mine.git({"remote", "set-url", "origin", w.theirs.root().string()}); }, kChanged},
        {"push URL added after the snapshot", OperationKind::Push, "origin", "", commit_ahead,
         [](RemoteWorld& w) { w.mine.git({"remote", "set-url", "--add", "--push", "origin", "/elsewhere"}); },
         kChanged},
        {"a new local commit after the snapshot", OperationKind::Push, "origin", "", none, commit_ahead, kChanged},
        {"pull with an untracked file", OperationKind::Pull, "origin", "", none,
         [](RemoteWorld& w) { w.mine.write("untracked.txt", "x\n"); }, kClean},
        {"push with index.lock", OperationKind::Push, "origin", "", commit_ahead,
         [](RemoteWorld& w) { w.mine.write(".git/index.lock", ""); }, kClean},
        {"pull without an upstream", OperationKind::Pull, "origin", "",
         [](RemoteWorld& w) { w.mine.git({"switch", "-q", "-c", "solo"}); }, none, kTracking},
        {"push without an upstream", OperationKind::Push, "origin", "",
         [](RemoteWorld& w) {
             // The switch comes first so that the new commit lies on solo, a branch with no
             // upstream.
             w.mine.git({"switch", "-q", "-c", "solo"});
             commit_ahead(w);
         },
         none, kTracking},
        {"push on a detached HEAD", OperationKind::Push, "origin", "",
         [](RemoteWorld& w) { w.mine.git({"switch", "-q", "--detach"}); }, none, kTracking},
        {"pull from a remote that is not the upstream's", OperationKind::Pull, "other", "",
         [](RemoteWorld& w) { w.mine.git({"remote", "add", "other", w.remote.root().string()}); }, none, kTracking},
        {"push to two push URLs", OperationKind::Push, "origin", "",
         [](RemoteWorld& w) {
             commit_ahead(w);
             // Two additions are needed: the first push URL replaces the fetch URL as the
             // destination, so one alone would still leave a single destination.
             w.mine.git({"remote", "set-url", "--add", "--push", "origin", w.remote.root().string()});
             w.mine.git({"remote", "set-url", "--add", "--push", "origin", w.theirs.root().string()});
         },
         none, kOneDestination},
        {"push to a mirror", OperationKind::Push, "origin", "",
         [](RemoteWorld& w) {
             commit_ahead(w);
             w.mine.git({"config", "remote.origin.mirror", "true"});
         },
         none, "Push is disabled for mirror remotes."},
        {"push rejected as not a fast-forward", OperationKind::Push, "origin", "",
         [](RemoteWorld& w) {
             // Both sides commit on base and nothing is fetched in between, so the local tracking
             // reference does not show the conflict and the push itself has to be rejected.
             commit_ahead(w);
             w.push_theirs("theirs first");
         },
         none, "Push failed or was rejected. Check access and fetch before retrying; force push is disabled."},
    };
}

void PrintTo(const RemoteRefusal& c, std::ostream* out) { *out << c.label; }

class RemoteOperationRefusal : public ::testing::TestWithParam<RemoteRefusal> {};

// Runs in a fixed order: first setup, snapshot, second setup, state of all three repositories,
// operation. The states are recorded after both setups so that the setups' own changes are not
// taken for the operation's.
TEST_P(RemoteOperationRefusal, RefusesWithoutChangingEitherSide) {
    const RemoteRefusal& c = GetParam();
    auto w = make_remote_world();
    if (c.before_snapshot) c.before_snapshot(w);
    const auto snapshot = test::read_snapshot(w.mine.root());
    if (c.after_snapshot) c.after_snapshot(w);
    const std::string mine_before = test::repository_state(w.mine);
    const std::string remote_before = w.remote_refs();
    // The second clone is included because some rows use it as a fetch or push URL.
    const std::string theirs_before = test::repository_state(w.theirs);

    // Uses the earlier snapshot on purpose; run_on_mine would take a new one and hide what the
    // second setup changed.
    auto result = run_git_operation(snapshot, c.kind, c.target, c.name);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.expected);
    EXPECT_EQ(test::repository_state(w.mine), mine_before);
    EXPECT_EQ(w.remote_refs(), remote_before);
    EXPECT_EQ(test::repository_state(w.theirs), theirs_before);
    // The file would appear if the option-like remote name had reached git as an option and its
    // command had run.
    EXPECT_FALSE(std::filesystem::exists(w.mine.root() / "pwned"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteOperationRefusal, ::testing::ValuesIn(remote_refusals()),
                         [](const ::testing::TestParamInfo<RemoteRefusal>& row) {
                             // gtest accepts no spaces or punctuation in a test name: "an option
                             // as remote" becomes "AnOptionAsRemote". The labels must still differ
                             // after that, since names have to be unique.
                             return test::case_name(row.param.label);
                         });

TEST(RemoteOperation, OnlyRemoteKindsAreRunHere) {
    auto w = make_remote_world();
    // Calls the remote layer directly, without run_git_operation in front of it. The target is a
    // valid remote, so the refusal is due to the kind alone.
    auto result = run_remote_operation(test::read_snapshot(w.mine.root()), OperationKind::Merge, "origin", "");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Unknown Git operation.");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
