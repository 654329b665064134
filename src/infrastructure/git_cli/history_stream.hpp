#pragma once
// Every page of one loaded list read from one `git log` walk, started with the first page: git
// walks the history once, however many pages are read, and waits on its pipe between them.

#include <cstdint>
#include <memory>

#include "domain/history/commit.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/repository_reader.hpp"

namespace tesk::infrastructure::git_cli {

// The first page of `limit` commits for `snapshot` and `filter`, as read_history_page with skip 0
// gives it, and the walk that gives the pages after it. The walk is null when there is nothing
// after the first page (or nothing to walk at all).
Result<StartedHistory> start_history_stream(const domain::RepositorySnapshot& snapshot, std::uint64_t limit,
                                            const domain::HistoryFilter& filter);

// The id of the git process behind a walk of start_history_stream, while it runs (0 for a walk
// that has ended). For tests that watch the process end.
std::uint32_t history_stream_process(const HistoryStream& stream);

}  // namespace tesk::infrastructure::git_cli
