#pragma once
// Older history pages: read in the background, appended to a copy of the loaded commits, with the
// graph rebuilt over the whole list, and handed to the main view in one step.

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "domain/graph/lane.hpp"
#include "domain/history/commit.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/repository_reader.hpp"

namespace tesk::presentation::paging {

inline constexpr std::string_view kOlderCommitsFailed = "Could not load older commits: {}. Press F5 to retry.";

// The loaded commits followed by the new page, with the new page's has-more flag and the graph
// over all of them.
struct OlderCommits {
    domain::HistoryPage history;
    domain::CommitGraph graph;
};
// The repository moved before or after the page was read; the history is reloaded instead.
struct RepositoryChanged {};
using OlderCommitsResult = std::variant<OlderCommits, RepositoryChanged>;

// The background job: the next page after `skip` commits, appended to a copy of `loaded`.
Result<OlderCommitsResult> read_older_commits(const domain::RepositorySnapshot& snapshot,
                                              const domain::HistoryFilter& filter,
                                              const infrastructure::git_cli::RepositoryReader& reader,
                                              const domain::HistoryPage& loaded, std::uint64_t skip);

}  // namespace tesk::presentation::paging
