#pragma once
// The first load of a run, which the start routine may begin before the main window exists: the
// command line and the session already say which repository opens, and reading it need not wait
// for the window system, GL and the fonts.

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "domain/history/history_filter.hpp"
#include "domain/result.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "presentation/app/session_slot.hpp"

namespace tesk::presentation::app {

// What the main view opens when it is created: the command line wins over the session, and only
// a repository restored from the session brings its filter and selected commit.
struct LoadTarget {
    std::filesystem::path path;
    domain::HistoryFilter filter;
    std::optional<std::string> selection;
};

std::optional<LoadTarget> initial_load_target(const std::optional<std::filesystem::path>& repository_arg,
                                              const std::optional<SessionSlot>& session);

// A load under way: the inputs it was started with, and its result when the job ends.
struct StartedLoad {
    std::filesystem::path path;
    std::uint64_t limit = 0;
    domain::HistoryFilter filter;
    std::future<Result<infrastructure::history_service::LoadedHistory>> result;

    bool loads(const std::filesystem::path& p, std::uint64_t l, const domain::HistoryFilter& f) const {
        return path == p && limit == l && filter == f;
    }
};

}  // namespace tesk::presentation::app
