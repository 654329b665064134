/*
 * Builds the rows of a title menu from the current state of the view. Nothing is cached: the
 * handlers call menu_items again for each hover, step or accept, so labels and enabled flags
 * follow the state at that moment. A row's position matters, because the highlight is an index
 * into the returned list.
 */
#include <variant>

#include "presentation/app/tesk.hpp"
#include "presentation/menu/menu_texts.hpp"
#include "presentation/update/update_schedule.hpp"

namespace tesk::presentation::app {

namespace {

using menu::MenuCommand;
using menu::MenuCommandTag;
using menu::MenuItem;
namespace texts = menu::texts;

// For commands without a parameter; an empty shortcut means that the row has none.
MenuItem row(MenuCommandTag tag, const char* label, const char* shortcut, bool enabled) {
    return MenuItem{MenuCommand::of(tag), label, shortcut, enabled};
}

}  // namespace

std::vector<MenuItem> Tesk::menu_items(TitleMenuKind kind) const {
    switch (kind) {
        case TitleMenuKind::File:
            return {
                row(MenuCommandTag::OpenRepository, texts::kOpenRepository, texts::kCtrlO, !busy),
                row(MenuCommandTag::Refresh, texts::kRefreshRepository, texts::kF5, snapshot.has_value() && !busy),
                row(MenuCommandTag::WhatsNew, texts::kWhatsNew, "", true),
                row(MenuCommandTag::CheckForUpdates, texts::kCheckForUpdates, "", update::check_allowed(update_state.kind)),
                row(MenuCommandTag::Quit, texts::kQuit, texts::kCtrlQ, true),
            };
        case TitleMenuKind::View: {
            const auto* details = std::get_if<domain::CommitDetails>(&commit_details);
            // The row works in both directions: an open split diff can be left, and otherwise a
            // comparison, a selected file or commit details with at least one file give it
            // something to show.
            const bool split_available = split_diff.has_value() || compare_title.has_value() ||
                                         selected_file.has_value() || (details && !details->files.empty());
            return {
                row(MenuCommandTag::ToggleSplitDiff, split_diff ? texts::kBackToHistory : texts::kSideBySideDiff,
                    texts::kCtrlD, split_available),
                row(MenuCommandTag::ToggleFilters, filters_visible ? texts::kHideFilters : texts::kShowFilters,
                    texts::kCtrlF, true),
                row(MenuCommandTag::ToggleSidebar, sidebar_visible ? texts::kHideSidebar : texts::kShowSidebar,
                    texts::kCtrlB, true),
                row(MenuCommandTag::SearchEverywhere, texts::kSearchEverywhere, texts::kShiftShift, true),
                row(MenuCommandTag::UsageStatistics, texts::kUsageStatistics, "", usage.started),
                row(MenuCommandTag::Themes, texts::kThemes, texts::kCtrlShiftT, true),
            };
        }
        case TitleMenuKind::Projects: {
            std::vector<MenuItem> rows;
            // One extra place for the "Open repository" row in front.
            rows.reserve(recent_projects.size() + 1);
            rows.push_back(row(MenuCommandTag::OpenRepository, texts::kOpenRepository, texts::kCtrlO, !busy));
            for (std::uint64_t i = 0; i < recent_projects.size(); ++i) {
                // The parameter is the index in recent_projects, while the row sits one lower:
                // project 0 is row 1. The texts stay empty because the row is drawn from its path.
                // The open repository is the disabled one, which also earns it the check mark.
                rows.push_back(MenuItem{MenuCommand::open_recent(i), "", "", !is_open_repository(recent_projects[i])});
            }
            return rows;
        }
    }
    return {};
}

}  // namespace tesk::presentation::app
