#pragma once
// One page of history: one `git log` run for a snapshot, parsed into commits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/history/commit.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// A walk starts from the commit ids the snapshot recorded, never from a name Git would resolve
// again, so a moved reference cannot change pages that are already loaded.
Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& snapshot, std::uint64_t skip,
                                              std::uint64_t limit, const domain::HistoryFilter& filter);
Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& snapshot, std::uint64_t limit);
Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& snapshot,
                                                     std::uint64_t limit, const domain::HistoryFilter& filter);

// The `git log` run a page needs.
struct LogQuery {
    std::vector<std::string> arguments;      // what follows the runner's own options
    std::optional<std::string> hash_prefix;  // lower case, when the query searches by id prefix
};

// Everything before Git runs: the filter check, the limit check, the start of the walk and the
// argument list. No value when the page is empty without asking Git (an unborn HEAD, an unknown
// reference or one without a commit, an end date before 1970).
Result<std::optional<LogQuery>> build_log_query(const domain::RepositorySnapshot& snapshot, std::uint64_t skip,
                                                std::uint64_t limit, const domain::HistoryFilter& filter);

// The one `git log` run that lists every page of `filter` in turn: the page query without the
// maximum count and the skip. No value when every page is empty without asking Git.
Result<std::optional<LogQuery>> build_log_stream_query(const domain::RepositorySnapshot& snapshot,
                                                       const domain::HistoryFilter& filter);

// Git's output of a LogQuery turned into the page: parsed, cut to the prefix window in an id-prefix
// search, and cut to `limit` with the has-more flag.
Result<domain::HistoryPage> history_page_from_log(std::string_view log_output,
                                                  const std::optional<std::string>& hash_prefix,
                                                  std::uint64_t skip, std::uint64_t limit);

}  // namespace tesk::infrastructure::git_cli
