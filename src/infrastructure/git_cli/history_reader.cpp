#include "infrastructure/git_cli/history_reader.hpp"

namespace tesk::infrastructure::git_cli {

Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot&, std::uint64_t, std::uint64_t,
                                              const domain::HistoryFilter&) {
    return fail("Reading history is not available yet");
}

Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& snapshot, std::uint64_t limit) {
    return read_history_page(snapshot, 0, limit, domain::HistoryFilter{});
}

Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& snapshot,
                                                     std::uint64_t limit, const domain::HistoryFilter& filter) {
    return read_history_page(snapshot, 0, limit, filter);
}

}  // namespace tesk::infrastructure::git_cli
