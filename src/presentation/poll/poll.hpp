#pragma once
// The periodic re-read of the open repository: every 3 seconds after the previous cycle ended, a
// snapshot read in the background, and the new history applied when the repository changed. The
// same cycle redraws once a minute for the relative dates and runs the auto-fetch check.

#include <chrono>
#include <cstdint>
#include <memory>

#include "domain/history/commit.hpp"
#include "domain/history/commit_list.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/repository_reader.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "ui/entity.hpp"

namespace tesk::ui {
class App;
}

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::poll {

inline constexpr std::chrono::seconds kPollInterval{3};

// What one poll job needs, built on the UI thread.
struct PollRequest {
    domain::RepositorySnapshot snapshot;
    std::uint64_t load_generation = 0;
    std::shared_ptr<const infrastructure::git_cli::RepositoryReader> reader;
    std::uint64_t history_limit = 0;
    domain::HistoryFilter filter;
    // The loaded list the request was made for: a result for another list is dropped, because
    // applying it would undo the pages loaded since (its limit is the old one).
    std::shared_ptr<const domain::LoadedCommits> loaded;
};

using PollResult = Result<infrastructure::history_service::RefreshResult>;

// The loop's own state: the last minute number seen (Unix seconds / 60).
struct PollLoopState {
    std::int64_t minute = 0;
};

std::int64_t minute_number(std::chrono::system_clock::time_point now);

// The background job.
PollResult poll_repository_job(const PollRequest& request);

// Starts the loop; it ends by itself on the first cycle after the view is gone.
void poll_repository_loop(ui::WeakEntity<app::Tesk> view, ui::App& app);

}  // namespace tesk::presentation::poll
