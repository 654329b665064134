/*
 * Snapshot and page reads take the mutex, append their name and arguments to one shared log, and
 * return a copy of a canned answer. The commit and diff reads fail at once and leave no log entry.
 * Answers and log are public fields, so code that touches them while a read may be running has to
 * hold the same mutex.
 */
#pragma once
// A RepositoryReader that answers from a script and records every call, for the history service.
// Calls may come from two threads at once (the next-page read overlaps its reads).

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "infrastructure/git_cli/repository_reader.hpp"

namespace tesk::infrastructure::history_service::testing {

class ScriptedReader final : public git_cli::RepositoryReader {
public:
    // Snapshot reads answer in order; the last answer repeats.
    mutable std::deque<Result<domain::RepositorySnapshot>> snapshots;
    // The three page reads all return this one value, whatever skip, limit or filter they get. The
    // default is an empty success, so page reads work without setup.
    Result<domain::HistoryPage> page = domain::HistoryPage{};
    // Mutable because the overridden reads are const. Skip 200, limit 100 and query "fix" are
    // logged as "read_history_page 200 100 fix"; an empty query leaves a trailing space.
    mutable std::vector<std::string> calls;
    mutable std::mutex mutex;

    Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory) const override {
        const std::lock_guard lock(mutex);
        calls.push_back("read_repository " + directory.string());
        // The call is already logged here; front() on an empty deque would be undefined.
        if (snapshots.empty()) return fail("no snapshot scripted");
        // Copied before the pop, which destroys the front element. With answers A and B, three
        // calls give A, B, B.
        auto answer = snapshots.front();
        if (snapshots.size() > 1) snapshots.pop_front();
        return answer;
    }
    Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot&, std::uint64_t limit) const override {
        const std::lock_guard lock(mutex);
        calls.push_back("read_first_page " + std::to_string(limit));
        return page;
    }
    Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot&, std::uint64_t skip,
                                                  std::uint64_t limit,
                                                  const domain::HistoryFilter& filter) const override {
        const std::lock_guard lock(mutex);
        calls.push_back("read_history_page " + std::to_string(skip) + " " + std::to_string(limit) + " " +
                        filter.query);
        return page;
    }
    Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot&, std::uint64_t limit,
                                                         const domain::HistoryFilter& filter) const override {
        const std::lock_guard lock(mutex);
        calls.push_back("read_filtered_first_page " + std::to_string(limit) + " " + filter.query);
        return page;
    }
    Result<domain::CommitDetails> read_commit_details(const std::filesystem::path&,
                                                      const domain::Commit&) const override {
        return fail("not scripted");
    }
    Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path&, const domain::Commit&,
                                                          const domain::ChangedFile&) const override {
        return fail("not scripted");
    }
};

}  // namespace tesk::infrastructure::history_service::testing
