#pragma once
// Older history pages: read in the background, appended to the loaded commits as a new list that
// shares the loaded pages, with the graph gone on over the new rows, and handed to the main view in
// one step.

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "domain/graph/lane.hpp"
#include "domain/history/commit.hpp"
#include "domain/history/commit_list.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/repository_reader.hpp"

namespace tesk::presentation::paging {

inline constexpr std::string_view kOlderCommitsFailed = "Could not load older commits: {}. Press F5 to retry.";

// The loaded commits followed by the new page, with the new page's has-more flag, and the graph
// rows of the new page (or of the whole list, when it had to be built again), the lane count over
// all of them and where the build stopped.
struct OlderCommits {
    domain::LoadedCommits history;
    domain::GraphExtension graph;
    std::shared_ptr<domain::GraphTail> tail;  // where the graph over `history` stopped
};
// The repository moved before or after the page was read; the history is reloaded instead.
struct RepositoryChanged {};
using OlderCommitsResult = std::variant<OlderCommits, RepositoryChanged>;

// The background job: the next page after `skip` commits, appended to `loaded` as a new list. The graph
// over `loaded` has `lane_count` lanes and stopped at `tail`, which the job owns and brings on (null
// when unknown: the graph is then built over the whole list). The page comes from `rest`, the walk
// that gave `loaded`, when it goes on where `loaded` ends.
Result<OlderCommitsResult> read_older_commits(const domain::RepositorySnapshot& snapshot,
                                              const domain::HistoryFilter& filter,
                                              const infrastructure::git_cli::RepositoryReader& reader,
                                              const domain::LoadedCommits& loaded, std::uint64_t lane_count,
                                              std::shared_ptr<domain::GraphTail> tail, std::uint64_t skip,
                                              infrastructure::git_cli::HistoryStream* rest = nullptr);

}  // namespace tesk::presentation::paging
