#pragma once
// Everything the views read from a repository, in slot order. Implemented by GitCli; fakes in tests.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "domain/details/commit_details.hpp"
#include "domain/diff/diff_line.hpp"
#include "domain/history/commit.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// The pages after a first page, read on from the one walk that gave it instead of walking the
// history again for each. Safe to call from several threads; calls are served one at a time.
class HistoryStream {
public:
    virtual ~HistoryStream() = default;
    // What the walk was started for.
    [[nodiscard]] virtual const domain::RepositorySnapshot& snapshot() const = 0;
    [[nodiscard]] virtual const domain::HistoryFilter& filter() const = 0;
    // The commits handed out so far: the page after these is the one the next call gives.
    [[nodiscard]] virtual std::uint64_t position() const = 0;
    // The next at most `limit` commits and whether more follow: the page that skipping position()
    // commits would give. A failed page ends the walk; every later call fails the same way.
    virtual Result<domain::HistoryPage> next_page(std::uint64_t limit) = 0;
};

// A first page, with the walk that goes on after it (null when the reader reads every page on
// its own).
struct StartedHistory {
    domain::HistoryPage page;
    std::shared_ptr<HistoryStream> rest;
};

// A snapshot and the first page read for it, with the walk that goes on after it (may be null).
struct SnapshotWithPage {
    domain::RepositorySnapshot snapshot;
    domain::HistoryPage page;
    std::shared_ptr<HistoryStream> rest;
};

class RepositoryReader {
public:
    virtual ~RepositoryReader() = default;

    virtual Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory) const = 0;
    // The first page (skip 0) with the empty filter.
    virtual Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& snapshot,
                                                        std::uint64_t limit) const = 0;
    virtual Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& snapshot,
                                                          std::uint64_t skip, std::uint64_t limit,
                                                          const domain::HistoryFilter& filter) const = 0;
    virtual Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& snapshot,
                                                                 std::uint64_t limit,
                                                                 const domain::HistoryFilter& filter) const = 0;
    // The snapshot of `directory`, then the first page for it: the filtered one when `filtered`,
    // else the one with the empty filter. The first failing read gives the error. A reader may
    // start the page once the snapshot's root, HEAD and references are read, as long as those are
    // read before the page is.
    virtual Result<SnapshotWithPage> read_repository_with_first_page(const std::filesystem::path& directory,
                                                                     std::uint64_t limit,
                                                                     const domain::HistoryFilter& filter,
                                                                     bool filtered) const {
        auto snapshot = read_repository(directory);
        if (!snapshot) return fail(std::move(snapshot.error()));
        auto started = start_history(*snapshot, limit, filter, filtered);
        if (!started) return fail(std::move(started.error()));
        return SnapshotWithPage{std::move(*snapshot), std::move(started->page), std::move(started->rest)};
    }
    // The first page for `snapshot` (filtered when `filtered`, as above), and the walk that reads
    // the pages after it. This reader reads every page on its own and gives no walk.
    virtual Result<StartedHistory> start_history(const domain::RepositorySnapshot& snapshot, std::uint64_t limit,
                                                 const domain::HistoryFilter& filter, bool filtered) const {
        auto page = filtered ? read_filtered_first_page(snapshot, limit, filter) : read_first_page(snapshot, limit);
        if (!page) return fail(std::move(page.error()));
        return StartedHistory{std::move(*page), nullptr};
    }
    virtual Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& repository,
                                                              const domain::Commit& commit) const = 0;
    virtual Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& repository,
                                                                  const domain::Commit& commit,
                                                                  const domain::ChangedFile& file) const = 0;
};

}  // namespace tesk::infrastructure::git_cli
