#pragma once
// Opening, refreshing and paging the history for the views' background jobs. Stateless; reaches Git
// only through the reader, and compares snapshots so that a page is only ever appended to the
// history it continues.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <variant>

#include "domain/graph/lane.hpp"
#include "domain/history/commit.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/repository_reader.hpp"

namespace tesk::infrastructure::history_service {

// Commits read per further page.
inline constexpr std::uint64_t kNextPageSize = 1000;

struct LoadedHistory {
    domain::RepositorySnapshot snapshot;  // the snapshot the page was read for
    domain::HistoryPage page;             // the first page
    domain::CommitGraph graph;            // built over the page's commits
    // The walk that gave the first page and gives the pages after it; null when there are none
    // or the reader reads each page on its own. Held with the list it was read for: dropping it
    // ends the walk.
    std::shared_ptr<git_cli::HistoryStream> rest;
};

// The repository equals the shown snapshot; nothing else was read.
struct Unchanged {};
struct Loaded {
    LoadedHistory history;
};
using RefreshResult = std::variant<Unchanged, Loaded>;

// A page read for the unchanged snapshot.
struct Page {
    domain::HistoryPage page;
};
// The repository differs from the shown snapshot before or after the page was read; the page, if
// any, is dropped.
struct Changed {};
using NextPageResult = std::variant<Page, Changed>;

Result<LoadedHistory> open_history(const git_cli::RepositoryReader& reader, const std::filesystem::path& repository,
                                   std::uint64_t limit, const domain::HistoryFilter& filter);

Result<RefreshResult> refresh_history(const git_cli::RepositoryReader& reader,
                                      const domain::RepositorySnapshot& shown, std::uint64_t limit,
                                      const domain::HistoryFilter& filter);

// Work on a page that was read, done while the snapshot after it is read (and still counted only
// when the page stands).
using PageWork = std::function<void(const domain::HistoryPage&)>;

// `skip` is the number of commits already loaded. The page is read from `rest` when that walk was
// made for `shown` and `filter` and has handed out exactly `skip` commits; otherwise on its own.
// `while_checking`, when given, runs on the calling thread on every page that was read, beside
// the snapshot checks around it.
Result<NextPageResult> load_next_page(const git_cli::RepositoryReader& reader,
                                      const domain::RepositorySnapshot& shown, std::uint64_t skip,
                                      const domain::HistoryFilter& filter,
                                      git_cli::HistoryStream* rest = nullptr, const PageWork& while_checking = {});

}  // namespace tesk::infrastructure::history_service
