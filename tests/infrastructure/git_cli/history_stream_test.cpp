/*
 * Compares a history read as one continuing stream with the same history read page by page, where
 * the page reader starts afresh with a skip count. A stream begins with its first page and, if
 * more follows, an object that hands out the next ones in order. The shared helper walks both to
 * the end and demands equal commits and equal has_more flags. The last test follows the Git
 * process behind a stream by its process id.
 */
#include "infrastructure/git_cli/history_stream.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "infrastructure/git_cli/history_reader.hpp"
#include "read_snapshot.hpp"
#include "support/fast_import_stream.hpp"
#include "support/filter_builder.hpp"
#include "support/git_repo.hpp"
#include "support/many_lanes_history.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using F = tesk::testing::FilterBuilder;
using domain::HistoryFilter;
using domain::HistoryPage;
using domain::RepositorySnapshot;

// A history of 3,000 commits over 40 branches alive side by side, made once for the whole suite.
const testing::GitRepo& many_lanes_repo() {
    // A local static is built on the first call and shared by later ones, so the tests using it
    // must leave the repository unchanged.
    static const testing::GitRepo repo = [] {
        testing::GitRepo made;
        testing::import_fast_import_stream(
            made.root(), testing::many_lanes_fast_import({.commits = 3000, .branches = 40, .merge_percent = 5, .seed = 7}));
        // Importing writes objects and references but no files; the forced checkout brings index
        // and working tree in line with main.
        made.git({"checkout", "-q", "-f", "main"});
        return made;
    }();
    return repo;
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH is demanded because a
// refusal for lack of permission would also be an error. A child that ended but was not waited for
// still exists, so true means it was reaped as well.
bool process_gone(std::uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void expect_same_page(const HistoryPage& streamed, const HistoryPage& skipped, const std::string& where) {
    EXPECT_EQ(streamed.has_more, skipped.has_more) << where;
    // A fatal check ends only this helper, not the calling test, but it must come before the loop,
    // which indexes both lists by the streamed size.
    ASSERT_EQ(streamed.commits.size(), skipped.commits.size()) << where;
    for (std::size_t i = 0; i < streamed.commits.size(); ++i) {
        ASSERT_EQ(streamed.commits[i], skipped.commits[i]) << where << ", commit " << i;
    }
}

// Pages through the whole walk of `filter` from the stream and from the page reader, page by page.
// Returns the number of commits seen.
std::size_t expect_stream_matches_pages(const RepositorySnapshot& snapshot, const HistoryFilter& filter,
                                        std::uint64_t limit, const std::string& name) {
    auto started = start_history_stream(snapshot, limit, filter);
    auto first = read_history_page(snapshot, 0, limit, filter);
    // Both readers must agree on whether the start succeeds, and on the message if it fails.
    // Returning 0 then makes a caller that asks for at least one commit fail too.
    EXPECT_EQ(started.has_value(), first.has_value()) << name;
    if (!started || !first) {
        if (!started && !first) {
            EXPECT_EQ(started.error(), first.error()) << name;
        }
        return 0;
    }
    expect_same_page(started->page, *first, name + ", first page");
    EXPECT_EQ(started->rest != nullptr, first->has_more) << name;
    std::uint64_t skip = first->commits.size();
    bool more = first->has_more;
    while (more && started->rest) {
        // The position of the stream is the number of commits handed out so far, which is what the
        // page reader needs as its skip.
        EXPECT_EQ(started->rest->position(), skip) << name;
        auto streamed = started->rest->next_page(limit);
        auto skipped = read_history_page(snapshot, skip, limit, filter);
        if (!streamed || !skipped) {
            ADD_FAILURE() << name << ": " << (streamed ? skipped.error() : streamed.error());
            // ADD_FAILURE does not leave the function, so the break is needed before the failed
            // results are dereferenced.
            break;
        }
        expect_same_page(*streamed, *skipped, name + ", page after " + std::to_string(skip));
        skip += skipped->commits.size();
        more = skipped->has_more;
    }
    return skip;
}

TEST(HistoryStream, EveryPageOfEveryFilterEqualsThePageReadOnItsOwn) {
    const auto snapshot = read_ok(many_lanes_repo().root());
    struct Case {
        std::string name;
        HistoryFilter filter;
        std::uint64_t limit;
        std::size_t at_least;  // commits the walk must reach, so that it pages at all
    };
    // Most limits are odd sizes that make page ends fall at uneven places. The last row has a
    // minimum of 0 because an empty walk is its correct outcome.
    const std::vector<Case> cases = {
        {"everything, pages of 1000", {}, 1000, 3000},
        {"everything, odd pages", {}, 97, 3000},
        {"HEAD", F().reference("HEAD"), 89, 100},
        {"one branch", F().reference("refs/heads/lane/007"), 61, 100},
        {"message", F().query("merge commit"), 13, 50},
        {"author", F().author("zoë"), 101, 500},
        {"one day", F().since("2024-01-02").until("2024-01-02"), 113, 500},
        {"path", F().path("lane3.txt"), 29, 100},
        // Ids are pseudo-random: a prefix of four digits is about all that one commit has alone.
        {"id prefix", F().query(" hash:" + snapshot.head->substr(0, 4) + " "), 1, 1},
        {"author and path", F().author("bob").path("lane5.txt"), 7, 20},
        {"nothing matches", F().query("no such words"), 50, 0},
    };
    for (const auto& c : cases) {
        EXPECT_GE(expect_stream_matches_pages(snapshot, c.filter, c.limit, c.name), c.at_least) << c.name;
    }
}

TEST(HistoryStream, FixtureHistoriesPageAlikeToo) {
    testing::GitRepo repo;
    repo.commit("one");
    repo.commit("two");
    repo.git({"checkout", "-q", "-b", "side"});
    repo.commit("side one");
    repo.git({"checkout", "-q", "main"});
    repo.commit("three");
    repo.git_with_env({"merge", "-q", "--no-ff", "-m", "merge side", "side"}, repo.next_dates());
    const auto snapshot = read_ok(repo.root());
    // The history has five commits. Limits 1 and 5 end exactly on the last one, where has_more
    // must already be false; 2 and 4 leave a last page of one; 6 and 1000 take everything at once.
    for (std::uint64_t limit : {1, 2, 4, 5, 6, 1000}) {
        EXPECT_EQ(expect_stream_matches_pages(snapshot, {}, limit, "limit " + std::to_string(limit)), 5u);
    }
}

TEST(HistoryStream, StartsNoGitWhereThePageReaderStartsNone) {
    // Without a commit HEAD names a branch that does not exist yet, so the walk is empty rather
    // than failed, and no stream object is left.
    testing::GitRepo empty;
    const auto snapshot = read_ok(empty.root());
    auto started = start_history_stream(snapshot, 1000, F().reference("HEAD"));
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE(started->page.commits.empty());
    EXPECT_FALSE(started->page.has_more);
    EXPECT_EQ(started->rest, nullptr);
    // The checks of the page reader come first, with its messages.
    auto overflow = start_history_stream(snapshot, UINT64_MAX, {});
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error(), "History limit overflow");
}

TEST(HistoryStream, AFailingGitFailsThePageWithGitsMessage) {
    testing::TempDir not_a_repository("plain");
    // The snapshot is filled in by hand, with only its root, because the folder holds no
    // repository to read one from.
    RepositorySnapshot snapshot;
    snapshot.root = not_a_repository.path();
    auto streamed = start_history_stream(snapshot, 10, {});
    auto skipped = read_history_page(snapshot, 0, 10, {});
    ASSERT_FALSE(streamed);
    ASSERT_FALSE(skipped);
    EXPECT_EQ(streamed.error(), skipped.error());
}

TEST(HistoryStream, GitWaitsBetweenPagesAndEndsWithTheStreamOrTheWalk) {
    const auto snapshot = read_ok(many_lanes_repo().root());
    // Declared outside the block so that the id is still known after the stream is destroyed.
    std::uint32_t pid = 0;
    {
        auto started = start_history_stream(snapshot, 100, {});
        ASSERT_TRUE(started) << started.error();
        ASSERT_NE(started->rest, nullptr);
        pid = history_stream_process(*started->rest);
        ASSERT_NE(pid, 0u);
        EXPECT_FALSE(process_gone(pid));
    }
    // The check follows directly on the closing brace, so destroying the stream has to end Git and
    // wait for it before returning.
    EXPECT_TRUE(process_gone(pid));

    // Read to its end, the walk has no process left either.
    auto started = start_history_stream(snapshot, 1000, {});
    ASSERT_TRUE(started) << started.error();
    pid = history_stream_process(*started->rest);
    while (true) {
        auto page = started->rest->next_page(1000);
        ASSERT_TRUE(page) << page.error();
        if (!page->has_more) break;
    }
    // The stream reports process 0 once the walk is over, even though the object still lives; the
    // id remembered earlier proves that the process itself went away.
    EXPECT_EQ(history_stream_process(*started->rest), 0u);
    EXPECT_TRUE(process_gone(pid));
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
