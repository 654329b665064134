#include "infrastructure/git_cli/git_cli.hpp"

#include <optional>

#include "infrastructure/git_cli/commit_details_reader.hpp"
#include "infrastructure/git_cli/concurrent_run.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/history_stream.hpp"
#include "infrastructure/git_cli/operations/git_operation.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"

namespace tesk::infrastructure::git_cli {

using namespace tesk::domain;

// The git_cli:: prefix is needed here and in the other forwarding methods: inside the member the
// bare name finds the member itself and hides the free function.
Result<RepositorySnapshot> GitCli::read_repository(const std::filesystem::path& directory) const {
    return git_cli::read_repository(directory);
}

Result<HistoryPage> GitCli::read_first_page(const RepositorySnapshot& snapshot, std::uint64_t limit) const {
    return git_cli::read_first_page(snapshot, limit);
}

Result<SnapshotWithPage> GitCli::read_repository_with_first_page(const std::filesystem::path& directory,
                                                                 std::uint64_t limit, const HistoryFilter& filter,
                                                                 bool filtered) const {
    // A page depends only on the root, HEAD and the references, so its log starts as soon as
    // those are read, while the remotes and the upstream still are. They are read before the log
    // starts, so the page is never older than the snapshot: a change in between makes the next
    // poll find a new snapshot.
    // The walk goes on after the first page for the pages after it; it is made for the partial
    // snapshot, which holds everything a page depends on.
    auto first_page = [this, limit, filter, filtered](const RepositorySnapshot& read) {
        return start_history(read, limit, filter, filtered);
    };
    std::optional<ConcurrentRun<Result<StartedHistory>>> page_run;
    auto snapshot = git_cli::read_repository(directory, [&](const RepositorySnapshot& read) {
        page_run.emplace([read, first_page] { return first_page(read); });
    });
    if (!snapshot) return fail(std::move(snapshot.error()));
    auto page = page_run ? page_run->get() : first_page(*snapshot);
    if (!page) return fail(std::move(page.error()));
    return SnapshotWithPage{std::move(*snapshot), std::move(page->page), std::move(page->rest)};
}

Result<StartedHistory> GitCli::start_history(const RepositorySnapshot& snapshot, std::uint64_t limit,
                                             const HistoryFilter& filter, bool filtered) const {
    return start_history_stream(snapshot, limit, filtered ? filter : HistoryFilter{});
}

Result<HistoryPage> GitCli::read_history_page(const RepositorySnapshot& snapshot, std::uint64_t skip,
                                              std::uint64_t limit, const HistoryFilter& filter) const {
    return git_cli::read_history_page(snapshot, skip, limit, filter);
}

Result<HistoryPage> GitCli::read_filtered_first_page(const RepositorySnapshot& snapshot, std::uint64_t limit,
                                                     const HistoryFilter& filter) const {
    return git_cli::read_filtered_first_page(snapshot, limit, filter);
}

Result<CommitDetails> GitCli::read_commit_details(const std::filesystem::path& repository,
                                                  const Commit& commit) const {
    return git_cli::read_commit_details(repository, commit);
}

Result<std::vector<DiffLine>> GitCli::read_file_patch(const std::filesystem::path& repository,
                                                      const Commit& commit, const ChangedFile& file) const {
    return git_cli::read_file_patch(repository, commit, file);
}

Result<std::string> GitCli::run_git_operation(const RepositorySnapshot& snapshot, OperationKind kind,
                                              const std::string& target, const std::string& name) const {
    return git_cli::run_git_operation(snapshot, kind, target, name);
}

}  // namespace tesk::infrastructure::git_cli
