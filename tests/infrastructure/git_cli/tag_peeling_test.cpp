/*
 * Checks that peeling many tags together gives what peeling them one at a time gives, with far
 * fewer git runs. Most tests build a real repository with nested tags, and the one for failures
 * puts a failing script in place of git. The slower function serves as the reference for results
 * and errors, while an observer counts the runs of the faster one. That observer is one shared
 * setting of the git runner, so it is installed after the repository is built and removed at the
 * end of the scope.
 */
#include "infrastructure/git_cli/tag_peeling.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"
#include "support/fake_git.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using Strings = std::vector<std::string>;

// The git runs a peel makes, by their subcommand.
struct CountedRuns {
    // Counts each git command reported while the object lives, whatever its subcommand.
    std::size_t runs = 0;
    // Captures this, and its address is handed to the runner. A copy would hold a lambda that
    // counts into the first object, and its destructor would remove the observer early, so copying
    // is deleted.
    GitCommandObserver observer = [this](const std::filesystem::path&, const Strings&) { ++runs; };
    CountedRuns() { observe_git_commands(&observer); }
    ~CountedRuns() { observe_git_commands(nullptr); }
    CountedRuns(const CountedRuns&) = delete;
    CountedRuns& operator=(const CountedRuns&) = delete;
};

// Tags of tags that end at commits, at a tree and at a blob, and a name git would not read as a
// plain revision without its full form.
struct TaggedRepository {
    testing::GitRepo repo;
    // The order matters, as each outer tag names one made before it: outer-2 leads to outer, then
    // inner, then the commit. The -a option makes real tag objects, which is what gives the chains
    // something to peel.
    TaggedRepository() {
        repo.commit("first", {{"f.txt", "one\n"}});
        repo.git({"tag", "-a", "-m", "inner", "inner", "HEAD"});
        repo.git({"tag", "-a", "-m", "outer", "outer", "inner"});
        repo.git({"tag", "-a", "-m", "outer", "outer-2", "outer"});
        repo.git({"tag", "-a", "-m", "odd", "odd-ü.{x}", "inner"});
        repo.git({"tag", "-a", "-m", "tree", "tree", "HEAD^{tree}"});
        repo.git({"tag", "-a", "-m", "tree", "tree-outer", "tree"});
        repo.git({"tag", "-a", "-m", "blob", "blob", "HEAD:f.txt"});
        repo.git({"tag", "-a", "-m", "blob", "blob-outer", "blob"});
    }
};

TEST(PeelTagsToCommits, EqualsOneRunPerTag) {
    const TaggedRepository t;
    const Strings commits_only{"refs/tags/outer", "refs/tags/outer-2", "refs/tags/odd-ü.{x}"};
    // Puts tags without a commit and a missing tag between good ones, so a result that slipped to
    // a neighbour's position would show.
    const Strings mixed{"refs/tags/outer", "refs/tags/tree-outer", "refs/tags/outer-2", "refs/tags/blob-outer",
                        "refs/tags/gone", "refs/tags/odd-ü.{x}"};
    // The last two lists are the edges: one where no name has a commit, and an empty one.
    for (const Strings& names : {commits_only, mixed, Strings{"refs/tags/tree-outer"}, Strings{}}) {
        auto reference = peel_tags_one_by_one(t.repo.root(), names);
        ASSERT_TRUE(reference) << reference.error();
        auto together = peel_tags_to_commits(t.repo.root(), names);
        ASSERT_TRUE(together) << together.error();
        EXPECT_EQ(*together, *reference);
    }
    auto reference = peel_tags_one_by_one(t.repo.root(), mixed);
    ASSERT_TRUE(reference);
    // Pins the reference itself to known answers, since the loop would also pass if both functions
    // were wrong alike. Position 1 ends at a tree and position 4 does not exist; both give no
    // commit rather than an error.
    EXPECT_EQ((*reference)[0], t.repo.git({"rev-parse", "HEAD"}));
    EXPECT_FALSE((*reference)[1]);
    EXPECT_FALSE((*reference)[4]);
}

TEST(PeelTagsToCommits, OneRunWhenEveryChainEndsAtACommit) {
    const TaggedRepository t;
    Strings names;
    // Two names repeated three times each: six results are expected, so duplicates are not merged.
    for (int i = 0; i < 6; ++i) names.push_back(i % 2 == 0 ? "refs/tags/outer" : "refs/tags/outer-2");
    CountedRuns counted;
    auto commits = peel_tags_to_commits(t.repo.root(), names);
    ASSERT_TRUE(commits) << commits.error();
    EXPECT_EQ(counted.runs, 1u);
    EXPECT_EQ(commits->size(), names.size());
}

TEST(PeelTagsToCommits, ManyTagsStayWithinTheCommandLine) {
    const TaggedRepository t;
    // With "^{commit}" added, each 17-character name takes 26, about 78,000 characters in all.
    const Strings names(3000, "refs/tags/outer-2");
    CountedRuns counted;
    auto commits = peel_tags_to_commits(t.repo.root(), names);
    ASSERT_TRUE(commits) << commits.error();
    ASSERT_EQ(commits->size(), names.size());
    EXPECT_EQ(commits->back(), t.repo.git({"rev-parse", "HEAD"}));
    EXPECT_GT(counted.runs, 1u);
    // At most nine runs for 3000 names means that some run takes at least 334 of them.
    EXPECT_LT(counted.runs, 10u);
}

TEST(PeelTagsToCommits, FailureIsTheFirstTagsOwnError) {
    // Names its tenth argument in the error, so the message shows which tag the failing run was
    // asked for. The expected text proves that it is the first tag, in the form with ^{commit}.
    testing::FakeGitOnPath fake("echo \"fatal: broken ${10}\" >&2; exit 128");
    const Strings names{"refs/tags/a", "refs/tags/b"};
    auto reference = peel_tags_one_by_one("/", names);
    ASSERT_FALSE(reference);
    auto together = peel_tags_to_commits("/", names);
    ASSERT_FALSE(together);
    EXPECT_EQ(together.error(), reference.error());
    EXPECT_EQ(together.error(), "fatal: broken refs/tags/a^{commit}");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
