#pragma once
// Everything the views read from a repository, in slot order. Implemented by GitCli; fakes in tests.

#include <cstdint>
#include <filesystem>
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

// A snapshot and the first page read for it.
struct SnapshotWithPage {
    domain::RepositorySnapshot snapshot;
    domain::HistoryPage page;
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
        auto page = filtered ? read_filtered_first_page(*snapshot, limit, filter) : read_first_page(*snapshot, limit);
        if (!page) return fail(std::move(page.error()));
        return SnapshotWithPage{std::move(*snapshot), std::move(*page)};
    }
    virtual Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& repository,
                                                              const domain::Commit& commit) const = 0;
    virtual Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& repository,
                                                                  const domain::Commit& commit,
                                                                  const domain::ChangedFile& file) const = 0;
};

}  // namespace tesk::infrastructure::git_cli
