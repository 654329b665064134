// The Git back-end's combined snapshot and first-page read against real repositories: it overlaps
// the two reads, and must give exactly what the reads one after the other give.

#include "infrastructure/git_cli/git_cli.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "domain/repository/snapshot_compare.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/read_snapshot.hpp"
#include "support/filter_builder.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using F = tesk::testing::FilterBuilder;
using tesk::testing::GitRepo;

// A clone (so it has a remote and an upstream) with a side branch and a tag.
struct Cloned {
    // Declared before the clone and so destroyed after it: the clone's remote points at this
    // directory.
    GitRepo origin;
    // Empty until origin has commits to clone, which is why it is optional.
    std::optional<GitRepo> clone;
};

// In the clone, main holds one, two and three, and side branches off at two. The work ends on
// main, which is one commit ahead of the upstream it was cloned from.
Cloned cloned() {
    Cloned c;
    c.origin.commit("one", {{"a.txt", "1\n"}});
    c.origin.commit("two", {{"a.txt", "2\n"}});
    c.clone.emplace(GitRepo::clone(c.origin.root().string()));
    GitRepo& repo = *c.clone;
    repo.git({"switch", "-q", "-c", "side"});
    repo.commit("side", {{"b.txt", "side\n"}});
    repo.git({"switch", "-q", "main"});
    repo.commit("three", {{"a.txt", "3\n"}});
    // HEAD is "three" here, so the tag names "two" and its history is two commits long.
    repo.git({"tag", "v1", "HEAD~1"});
    return c;
}

// When filtered is false, the expected page comes from the unfiltered read and the filter is left
// empty.
struct PageCase {
    const char* name;
    domain::HistoryFilter filter;
    bool filtered = false;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class ReadRepositoryWithFirstPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(ReadRepositoryWithFirstPage, GivesWhatTheReadsOneAfterTheOtherGive) {
    const Cloned c = cloned();
    const GitCli git;
    const PageCase& param = GetParam();

    // With a limit of 2 the cases fall on both sides of the cut. The whole history has four
    // commits and side has three, so more remain; the tag has exactly two, and the text "t"
    // matches only "two" and "three".
    auto read = git.read_repository_with_first_page(c.clone->root(), 2, param.filter, param.filtered);
    ASSERT_TRUE(read) << read.error();

    const auto snapshot = read_ok(c.clone->root());
    // Makes sure the comparison covers a snapshot with an upstream, not just empty fields that
    // happen to agree.
    ASSERT_TRUE(snapshot.upstream);
    EXPECT_TRUE(domain::snapshot_equals(read->snapshot, snapshot));
    auto page = param.filtered ? read_filtered_first_page(snapshot, 2, param.filter) : read_first_page(snapshot, 2);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(read->page, *page);
    // Two empty pages would also be equal, so this shows that something was read.
    EXPECT_FALSE(read->page.commits.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ReadRepositoryWithFirstPage,
    ::testing::Values(PageCase{"whole_history", {}, false},
                      PageCase{"reference", F().reference("refs/heads/side"), true},
                      PageCase{"head", F().reference("HEAD"), true},
                      PageCase{"tag", F().reference("refs/tags/v1"), true},
                      PageCase{"text", F().query("t"), true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadRepositoryWithFirstPageErrors, TheSnapshotsErrorComesFirst) {
    tesk::testing::TempDir plain("plain");
    // The directory is not a repository, so the snapshot read fails, and its message must be the
    // one reported whatever became of the page.
    auto read = GitCli().read_repository_with_first_page(plain.path(), 1000, {}, false);
    ASSERT_FALSE(read);
    auto snapshot = read_repository(plain.path());
    ASSERT_FALSE(snapshot);
    EXPECT_EQ(read.error(), snapshot.error());
}

TEST(ReadRepositoryWithFirstPageErrors, ThePagesErrorPassesThrough) {
    const Cloned c = cloned();
    // 2023 is not a leap year, so the date does not exist. The repository itself is good, which
    // leaves the page as the only source of an error.
    auto read = GitCli().read_repository_with_first_page(c.clone->root(), 1000, F().since("2023-02-29"), true);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "Use dates in YYYY-MM-DD format");
}

// The page may start once this is called: the snapshot holds its root, HEAD and references then,
// and the remotes are still being read.
TEST(ReadRepository, ReferencesReadComesBeforeTheRemotes) {
    const Cloned c = cloned();
    int calls = 0;
    domain::RepositorySnapshot early;
    auto snapshot = read_repository(c.clone->root(), [&](const domain::RepositorySnapshot& read) {
        ++calls;
        // A copy, because the comparisons below need the state as it was during the call, not the
        // finished snapshot.
        early = read;
    });
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(early.root, snapshot->root);
    EXPECT_EQ(early.branch, snapshot->branch);
    EXPECT_EQ(early.head, snapshot->head);
    EXPECT_EQ(early.references, snapshot->references);
    // The clone does have a remote, so an empty list here means the call came before the remotes
    // were stored.
    EXPECT_TRUE(early.remotes.empty());
    EXPECT_FALSE(snapshot->remotes.empty());
    EXPECT_TRUE(snapshot->upstream);
}

TEST(ReadRepository, ReferencesReadIsNotCalledWhenTheReadFails) {
    tesk::testing::TempDir plain("plain");
    int calls = 0;
    EXPECT_FALSE(read_repository(plain.path(), [&](const domain::RepositorySnapshot&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
