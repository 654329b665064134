#pragma once
// The element builders of the Git operation panels: the context menu's list and confirmation, the
// Git output panel, and the conflict summary and details.

#include <vector>

#include "domain/operations/operation_kind.hpp"
#include "domain/repository/snapshot.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::operations {

inline constexpr float kListWidth = 246;
inline constexpr float kConfirmationWidth = 364;
inline constexpr float kOperationButtonHeight = 28;
inline constexpr float kGitOutputMaxHeight = 100;
inline constexpr float kConflictPathsMaxHeight = 110;
inline constexpr float kConflictRowHeight = 22;
// Above every other deferred element of the window.
inline constexpr int kContextMenuPriority = 2;

// One button per offered kind, labelled with the kind's label; confirmed kinds show "…" after it.
std::vector<ui::Element> operation_buttons(const std::vector<domain::OperationKind>& kinds,
                                           const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view);

// The four auto-fetch choices, "Off" first.
std::vector<ui::Element> auto_fetch_choices(const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view);

// The menu's panel: the operation list, or the confirmation of the pending kind.
ui::Element operations_panel(const app::ContextMenu& menu, const theme::ThemeColors& colors,
                             const ui::WeakEntity<app::Tesk>& view);

// The panel anchored at the menu's position, drawn above everything else.
ui::Element context_menu_overlay(const app::ContextMenu& menu, const theme::ThemeColors& colors,
                                 const ui::WeakEntity<app::Tesk>& view);

// The status line's row under the title bar; "Dismiss" only while no operation runs.
ui::Element git_output_panel(const app::StatusLine& status, bool operation_running, const theme::ThemeColors& colors,
                             const ui::WeakEntity<app::Tesk>& view);

// The operation in progress and its conflict count, for the status bar, with the details toggle.
ui::Element conflict_summary(const domain::OperationState& operation, bool details_expanded,
                             const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view);

// The conflicting paths and how to continue or abort, above the status bar.
ui::Element conflict_details_panel(const domain::OperationState& operation, const theme::ThemeColors& colors);

}  // namespace tesk::presentation::operations
