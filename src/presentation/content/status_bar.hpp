#pragma once
// The status bar at the bottom of the main window: the open repository and branch on the left;
// the conflict summary, the filter and paging state, the commit count and the version on the right.

#include <cstdint>
#include <optional>
#include <string>

#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"

namespace tesk::presentation::content {

struct StatusBarInput {
    const theme::ThemeColors& colors;
    bool busy = false;
    // "{}  ·  {}" parts of the open repository; absent when none is open.
    std::optional<std::pair<std::string, std::string>> repository;
    std::optional<ui::Element> conflict_summary;
    bool filtered = false;
    // The loaded history, when there is one.
    struct Commits {
        std::uint64_t count = 0;
        bool has_more = false;
        bool older_loading = false;
    };
    std::optional<Commits> commits;
};

// "{}+ commits", "1 commit" or "{} commits".
std::string commit_count_text(std::uint64_t count, bool has_more);
std::string status_left_text(const StatusBarInput& input);

ui::Element status_bar(StatusBarInput input);

}  // namespace tesk::presentation::content
