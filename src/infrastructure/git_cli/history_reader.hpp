#pragma once

#include <cstdint>

#include "domain/history/commit.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& snapshot, std::uint64_t skip,
                                              std::uint64_t limit, const domain::HistoryFilter& filter);
Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& snapshot, std::uint64_t limit);
Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& snapshot,
                                                     std::uint64_t limit, const domain::HistoryFilter& filter);

}  // namespace tesk::infrastructure::git_cli
