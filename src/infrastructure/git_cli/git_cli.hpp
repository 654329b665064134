/*
 * Puts the git command line behind two interfaces, one for reading a repository and one for
 * running operations on it. A snapshot is read first and then handed to the history calls and the
 * operations, whereas commit details and patches need just a folder and a commit. Failures come
 * back as the error of the Result.
 */
#pragma once
// The git command-line back-end. Stateless: one shared instance serves every thread.

#include <memory>

#include "infrastructure/git_cli/operation_runner.hpp"
#include "infrastructure/git_cli/repository_reader.hpp"

namespace tesk::infrastructure::git_cli {

// It has no fields and its methods are const; a cache added here would need its own locking.
class GitCli final : public RepositoryReader, public OperationRunner {
public:
    Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory) const override;
    Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& snapshot,
                                                std::uint64_t limit) const override;
    // The page's log starts on a second thread while the snapshot is still being read. If both
    // fail, the snapshot's error is the one returned.
    Result<SnapshotWithPage> read_repository_with_first_page(const std::filesystem::path& directory,
                                                             std::uint64_t limit, const domain::HistoryFilter& filter,
                                                             bool filtered) const override;
    Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& snapshot, std::uint64_t skip,
                                                  std::uint64_t limit,
                                                  const domain::HistoryFilter& filter) const override;
    Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& snapshot,
                                                         std::uint64_t limit,
                                                         const domain::HistoryFilter& filter) const override;
    // `filter` counts only when `filtered` is true; otherwise a default HistoryFilter takes its
    // place.
    Result<StartedHistory> start_history(const domain::RepositorySnapshot& snapshot, std::uint64_t limit,
                                         const domain::HistoryFilter& filter, bool filtered) const override;
    Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& repository,
                                                      const domain::Commit& commit) const override;
    Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& repository,
                                                          const domain::Commit& commit,
                                                          const domain::ChangedFile& file) const override;

    Result<std::string> run_git_operation(const domain::RepositorySnapshot& snapshot, domain::OperationKind kind,
                                          const std::string& target, const std::string& name) const override;
};

}  // namespace tesk::infrastructure::git_cli
