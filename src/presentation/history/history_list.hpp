#pragma once
// The history pane: a 32 px column header, then the virtual list "commit-history" of 26 px rows
// (graph cell, subject with reference chips, author, relative date, short hash) with its
// scrollbar, or an empty state. The list's item callback also asks for the next page of history
// as its visible end nears the loaded end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/graph/lane.hpp"
#include "domain/history/commit.hpp"
#include "domain/history/commit_list.hpp"
#include "presentation/history/graph_geometry.hpp"
#include "presentation/history/relative_date.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/scroll.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::history {

// How near the visible end may come to the loaded end before the next page is asked for.
inline constexpr std::uint64_t kPageTriggerRows = 40;

// Captured by the list's item callback when the pane renders.
struct HistoryListContext {
    ui::WeakEntity<app::Tesk> view;
    theme::ThemeColors colors;
    GraphGeometry geometry;
    std::uint64_t count = 0;  // loaded commits at render time
};

// What the pane reads of the main view when it renders.
struct HistoryPaneInputs {
    ui::WeakEntity<app::Tesk> view;
    theme::ThemeColors colors;
    bool repository_open = false;
    std::shared_ptr<const domain::LoadedCommits> commits;  // none when no history is loaded
    std::uint64_t lane_count = 0;
    bool busy = false;
    ui::ScrollHandle scroll;
};

ui::Element history_list_pane(const HistoryPaneInputs& inputs);

std::vector<ui::Element> history_list_items(const HistoryListContext& context, std::size_t start, std::size_t end,
                                            ui::Window& window, ui::App& app);

// Nothing when the index is not below both the loaded commits and the graph rows (the two can
// differ for one frame while a new history is applied).
std::optional<ui::Element> history_row(const HistoryListContext& context, const RelativeDateContext& dates,
                                       std::size_t index);

ui::Element ref_chip(const domain::Decoration& decoration, const theme::ThemeColors& colors);

// The visible end (one past the last visible row) is within 40 rows of the loaded count.
bool page_trigger_reached(std::size_t visible_end, std::uint64_t count);

// The Date cell: the relative text, else the calendar date part of the raw text, else all of it.
std::string history_date_text(std::string_view author_date, const RelativeDateContext& dates);

// The first 12 characters of a commit id (all of it when shorter).
std::string_view short_commit_id(std::string_view id);

}  // namespace tesk::presentation::history
