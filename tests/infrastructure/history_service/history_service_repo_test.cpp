// The history service against real repositories, through the Git back-end the views use.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "support/filter_builder.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::history_service {
namespace {

using F = tesk::testing::FilterBuilder;
using tesk::testing::GitRepo;

// Passes every read to Git and records which reads were made; `after_page` runs right after a
// page is read, to change the repository at the worst moment: once the snapshot read beside the
// page has finished, so that only the read after the page can see the change. Reads may come from
// two threads.
class RecordingReader final : public git_cli::RepositoryReader {
public:
    // Mutable because the reader's methods are const. Tests compare it directly where the reads
    // come one after another, and through sorted_calls() where two run at once.
    mutable std::vector<std::string> calls;
    // Left empty, it adds no waiting to read_history_page.
    std::function<void()> after_page;

    // The calls so far, sorted: the next-page read makes its first snapshot read and its page read
    // at once, so their order varies.
    [[nodiscard]] std::vector<std::string> sorted_calls() const {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> sorted = calls;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // Starts a new record, as if no read had been made.
    void forget_calls() {
        const std::lock_guard lock(m_mutex);
        calls.clear();
        // Has to be reset with the calls. Otherwise the snapshot read by open() would already
        // satisfy the wait in read_history_page, and after_page could change the repository before
        // the first snapshot of the paging was finished.
        m_snapshots_read = 0;
    }

    Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory) const override {
        record("read_repository");
        auto snapshot = m_git.read_repository(directory);
        {
            const std::lock_guard lock(m_mutex);
            // Counted after Git has answered, not on entry, because a change made during the read
            // might still show in it. A failed read counts too, so the page's thread is not left
            // waiting for it.
            ++m_snapshots_read;
        }
        m_snapshot_read.notify_all();
        return snapshot;
    }
    Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& snapshot,
                                                std::uint64_t limit) const override {
        record("read_first_page");
        return m_git.read_first_page(snapshot, limit);
    }
    Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& snapshot, std::uint64_t skip,
                                                  std::uint64_t limit,
                                                  const domain::HistoryFilter& filter) const override {
        record("read_history_page");
        auto page = m_git.read_history_page(snapshot, skip, limit, filter);
        if (after_page) {
            std::unique_lock lock(m_mutex);
            // The condition is checked before waiting, so a snapshot that finished earlier is not
            // missed. If none finishes within 30 seconds, the hook runs anyway and the test ends
            // instead of hanging.
            m_snapshot_read.wait_for(lock, std::chrono::seconds(30), [&] { return m_snapshots_read > 0; });
            // The hook changes the repository through git, which takes time. Holding the mutex
            // meanwhile would block a snapshot read on the other thread from recording itself.
            lock.unlock();
            after_page();
        }
        return page;
    }
    Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& snapshot,
                                                         std::uint64_t limit,
                                                         const domain::HistoryFilter& filter) const override {
        record("read_filtered_first_page");
        return m_git.read_filtered_first_page(snapshot, limit, filter);
    }
    Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& repository,
                                                      const domain::Commit& commit) const override {
        // Not recorded, and neither is read_file_patch, so the expected call lists deal with
        // snapshots and pages alone.
        return m_git.read_commit_details(repository, commit);
    }
    Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& repository,
                                                          const domain::Commit& commit,
                                                          const domain::ChangedFile& file) const override {
        return m_git.read_file_patch(repository, commit, file);
    }

private:
    // Both reading threads append here, hence the lock around the vector.
    void record(const char* call) const {
        const std::lock_guard lock(m_mutex);
        calls.push_back(call);
    }

    git_cli::GitCli m_git;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_snapshot_read;
    mutable int m_snapshots_read = 0;
};

// Gives each test its own repository with five commits in a straight line, all changing one file.
class HistoryServiceRepo : public ::testing::Test {
protected:
    HistoryServiceRepo() {
        for (int i = 1; i <= 5; ++i) {
            // Inserting at the front reverses the order of creation: ids[0] is "Change 5" and
            // ids[4] is "Change 1", the same order as the rows of the history.
            ids.insert(ids.begin(), repo.commit("Change " + std::to_string(i), {{"file.txt", std::to_string(i)}}));
        }
    }

    // Opens the history and clears the record, so that a test sees just the reads made by the step
    // it is about.
    LoadedHistory open(std::uint64_t limit, const domain::HistoryFilter& filter = {}) {
        auto loaded = open_history(reader, repo.root(), limit, filter);
        // Throws because the ASSERT macros work only in functions that return void; GoogleTest
        // reports the exception as a failure of the test.
        if (!loaded) throw std::runtime_error(loaded.error());
        reader.forget_calls();
        return std::move(*loaded);
    }

    GitRepo repo;
    std::vector<std::string> ids;  // newest first
    RecordingReader reader;
};

TEST_F(HistoryServiceRepo, OpensWithTheFirstPageAndItsGraph) {
    // Three of the five commits fit, so more must remain.
    const LoadedHistory loaded = open(3);
    ASSERT_EQ(loaded.page.commits.size(), 3u);
    EXPECT_TRUE(loaded.page.has_more);
    EXPECT_EQ(loaded.page.commits[0].id, ids[0]);
    ASSERT_EQ(loaded.graph.size(), 3u);
    EXPECT_EQ(loaded.graph.decorations(0),
              (std::vector<domain::Decoration>{{"HEAD \u2192 main", domain::DecorationKind::Head}}));
}

TEST_F(HistoryServiceRepo, AnnotatedTagAndBranchesLabelTheirCommits) {
    // An annotated tag is an object of its own, so the label appears on row 2 only if the tag was
    // peeled to its commit. The branch one commit newer belongs on row 1.
    repo.git({"tag", "-a", "v1", "-m", "Release", ids[2]});
    repo.git({"branch", "topic", ids[1]});
    const LoadedHistory loaded = open(1000);
    ASSERT_EQ(loaded.graph.size(), 5u);
    EXPECT_EQ(loaded.graph.decorations(1),
              (std::vector<domain::Decoration>{{"topic", domain::DecorationKind::LocalBranch}}));
    EXPECT_EQ(loaded.graph.decorations(2), (std::vector<domain::Decoration>{{"v1", domain::DecorationKind::Tag}}));
}

TEST_F(HistoryServiceRepo, RefreshOfAnUnchangedRepositoryReadsOnlyTheSnapshot) {
    const LoadedHistory loaded = open(1000);
    // Nothing happened in between, so the new snapshot equals the old one and the page is not read
    // again.
    const auto result = refresh_history(reader, loaded.snapshot, 1000, {});
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(std::holds_alternative<Unchanged>(*result));
    EXPECT_EQ(reader.calls, std::vector<std::string>{"read_repository"});
}

TEST_F(HistoryServiceRepo, RefreshAfterACommitLoadsTheNewHistory) {
    const LoadedHistory loaded = open(1000);
    // Made after the snapshot was taken, so that snapshot is now stale. The refresh has to return
    // a new snapshot, page and graph that all include this commit.
    const std::string newest = repo.commit("Change 6", {{"file.txt", "6"}});
    const auto result = refresh_history(reader, loaded.snapshot, 1000, {});
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_TRUE(std::holds_alternative<Loaded>(*result));
    const LoadedHistory& fresh = std::get<Loaded>(*result).history;
    EXPECT_EQ(fresh.snapshot.head, newest);
    ASSERT_EQ(fresh.page.commits.size(), 6u);
    EXPECT_EQ(fresh.page.commits[0].id, newest);
    EXPECT_EQ(fresh.graph.size(), 6u);
}

TEST_F(HistoryServiceRepo, NextPageContinuesTheShownHistory) {
    LoadedHistory loaded = open(2);
    // The 2 is the number of commits already shown, not a page size: the other three all arrive,
    // starting at ids[2].
    const auto result = load_next_page(reader, loaded.snapshot, 2, {});
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_TRUE(std::holds_alternative<Page>(*result));
    const domain::HistoryPage& page = std::get<Page>(*result).page;
    EXPECT_FALSE(page.has_more);
    ASSERT_EQ(page.commits.size(), 3u);
    EXPECT_EQ(page.commits[0].id, ids[2]);
    // One snapshot is read beside the page and one after it. Both must equal the shown snapshot
    // before the page may be added.
    EXPECT_EQ(reader.sorted_calls(),
              (std::vector<std::string>{"read_history_page", "read_repository", "read_repository"}));

    // The paging job rebuilds the graph over both pages.
    loaded.page.commits.insert(loaded.page.commits.end(), page.commits.begin(), page.commits.end());
    const auto graph = domain::build_commit_graph(loaded.page.commits, loaded.snapshot, false);
    ASSERT_TRUE(graph.has_value()) << graph.error();
    EXPECT_EQ(graph->size(), 5u);
    // A straight line of commits needs one lane, also across the seam between the two pages.
    EXPECT_EQ(graph->lane_count, 1u);
}

TEST_F(HistoryServiceRepo, BranchMovedWhileThePageIsReadGivesChanged) {
    const LoadedHistory loaded = open(2);
    // The first snapshot is finished before this commit is made, so it still matches. The second
    // one finds main moved, and the page is discarded although it was read without error.
    reader.after_page = [this] { repo.commit("Concurrent change", {{"other.txt", "x"}}); };
    const auto result = load_next_page(reader, loaded.snapshot, 2, {});
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(std::holds_alternative<Changed>(*result));
    EXPECT_EQ(reader.sorted_calls(),
              (std::vector<std::string>{"read_history_page", "read_repository", "read_repository"}));
}

// The page read beside the first snapshot is dropped, and no second snapshot is read.
TEST_F(HistoryServiceRepo, BranchMovedBeforeThePageGivesChangedAndDropsThePage) {
    const LoadedHistory loaded = open(2);
    // Creates a branch without touching HEAD or main, so a difference in the references alone is
    // enough for Changed.
    repo.git({"branch", "-f", "side", ids[3]});
    const auto result = load_next_page(reader, loaded.snapshot, 2, {});
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(std::holds_alternative<Changed>(*result));
    EXPECT_EQ(reader.sorted_calls(), (std::vector<std::string>{"read_history_page", "read_repository"}));
}

// The last loaded commit's parent is beyond the page: a lane runs on to the bottom unless a text
// filter narrows the list to direct links.
bool last_row_has_edge(const LoadedHistory& loaded) {
    // Needs a graph with at least one row, as size() - 1 would wrap around on an empty one. The
    // tests check for two commits first.
    const auto segments = loaded.graph.segments(loaded.graph.size() - 1);
    // A last segment that starts at the middle of the row is taken as the line leaving the commit
    // itself, not one that passes by.
    return !segments.empty() && segments.back().from_anchor() == domain::anchor_value(domain::SegmentAnchor::Middle);
}

TEST_F(HistoryServiceRepo, ReferenceAloneIsNotATextFilter) {
    // Two of five commits are loaded, so the parent of the last one, ids[2], lies beyond the page.
    const LoadedHistory by_reference = open(2, F().reference("refs/heads/main"));
    ASSERT_EQ(by_reference.page.commits.size(), 2u);
    EXPECT_TRUE(last_row_has_edge(by_reference));

    // The author filter again gives two commits, so the missing edge comes from the kind of filter
    // and not from a shorter list.
    const LoadedHistory by_author = open(2, F().reference("refs/heads/main").author("Test Author"));
    ASSERT_EQ(by_author.page.commits.size(), 2u);
    EXPECT_FALSE(last_row_has_edge(by_author));
}

TEST_F(HistoryServiceRepo, NotARepository) {
    tesk::testing::TempDir empty("plain");
    const auto loaded = open_history(reader, empty.path(), 1000, {});
    ASSERT_FALSE(loaded.has_value());
    // Checks that there is a message but not its words, which come from the installed git.
    EXPECT_FALSE(loaded.error().empty());
}

}  // namespace
}  // namespace tesk::infrastructure::history_service
