/*
 * Builds the elements for Git operations: the context menu in its two forms, the output line, and
 * the summary and details of conflicts. The builders read the state passed to them and change none
 * of it; a click goes through the weak view handle to a handler of Tesk, which changes the state
 * the next build is made from. For the menu, context_menu_overlay places operations_panel, which
 * shows either the list of operations or, once a kind is pending, its confirmation.
 */
#include "presentation/operations/operation_panels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "domain/text/carriage_returns.hpp"
#include "presentation/app/display_name.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/operations/operation_menu.hpp"
#include "presentation/operations/operation_texts.hpp"

namespace tesk::presentation::operations {

namespace {

using domain::OperationKind;
using View = ui::WeakEntity<app::Tesk>;

// How the menu's own snapshot names its branch (the state when the menu opened).
std::string snapshot_branch_label(const domain::RepositorySnapshot& snapshot) {
    // A branch name without a head commit is a branch with no commits yet, so "main" becomes "main
    // (unborn)". A head without a branch is detached and shows the first 12 characters of its id.
    if (snapshot.branch) return snapshot.head ? *snapshot.branch : fmt::format("{} (unborn)", *snapshot.branch);
    if (snapshot.head) return fmt::format("Detached HEAD ({})", snapshot.head->substr(0, 12));
    return "No HEAD";
}

// The first form of the panel: the target's label, then a button for each offered kind. The label
// may shrink to nothing and is cut short, so a long branch name doesn't widen the panel.
std::vector<ui::Element> operation_list(const app::ContextMenu& menu, const theme::ThemeColors& colors, const View& view) {
    std::vector<ui::Element> rows;
    rows.push_back(ui::div()
                       .px(ui::rems(0.5f))
                       .py(ui::rems(0.25f))
                       .text_color(colors.muted_text)
                       .child(ui::text(menu.label).truncate().flex_1().min_w(ui::px(0))));
    for (auto& button : operation_buttons(menu.kinds, colors, view)) rows.push_back(std::move(button));
    // Fetch is offered on remotes and not on commits or branches, so its presence marks a remote
    // menu. The auto-fetch choices belong there because set_auto_fetch looks up the menu's target
    // among the remotes.
    if (std::ranges::find(menu.kinds, OperationKind::Fetch) != menu.kinds.end()) {
        rows.push_back(ui::div()
                           .px(ui::rems(0.5f))
                           .pt(ui::rems(0.5f))
                           .text_color(colors.muted_text)
                           .child(ui::text(std::string(kAutoFetchTitle))));
        rows.push_back(ui::div().flex_row().gap(ui::rems(0.25f)).children(auto_fetch_choices(colors, view)));
    }
    return rows;
}

// The second form of the panel. It names the operation, the repository with its branch, and the
// target before the buttons, so the user can check what will be changed. The branch comes from the
// menu's own snapshot and not from the view's current one, which may have been reloaded since.
std::vector<ui::Element> confirmation(const app::ContextMenu& menu, OperationKind pending,
                                      const theme::ThemeColors& colors, const View& view) {
    std::vector<ui::Element> rows;
    rows.push_back(ui::text(std::string(operation_label(pending))));
    rows.push_back(ui::text(fmt::format(kRepositoryBranchLine, app::folder_display_name(menu.snapshot.root),
                                        snapshot_branch_label(menu.snapshot)))
                       .text_color(colors.muted_text));
    rows.push_back(ui::text(menu.label).text_color(colors.accent));
    rows.push_back(ui::text(std::string(operation_description(pending))));
    if (is_name_kind(pending)) {
        rows.push_back(ui::div()
                           .bg(colors.background)
                           .border(1)
                           .border_color(colors.accent)
                           .px(ui::rems(0.5f))
                           .py(ui::rems(0.25f))
                           .child(ui::text(fmt::format(kNameBox, menu.name))));
        // Set by on_confirm_operation when the name is refused, and cleared by the next edit that
        // changes the name, so it refers to the text in the box above.
        if (menu.name_refusal) rows.push_back(ui::text(*menu.name_refusal).text_color(colors.accents[1]));
    }
    auto cancel = elements::action_button(std::string(kCancelId), std::string(kCancelLabel), colors)
                      .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App&) {
                          view.update([](app::Tesk& v) { v.on_cancel_operation(); });
                      });
    auto confirm = elements::action_button(std::string(kConfirmId), std::string(kConfirmLabel), colors)
                       .text_color(colors.accent)
                       .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                           view.update([&](app::Tesk& v) { v.on_confirm_operation(app); });
                       });
    rows.push_back(
        ui::div().flex_row().justify_end().gap(ui::rems(0.5f)).child(std::move(cancel)).child(std::move(confirm)));
    return rows;
}

}  // namespace

// Makes one button per kind, in the given order. The label serves as the element id too, so two
// kinds with the same label in one menu would share an id.
std::vector<ui::Element> operation_buttons(const std::vector<OperationKind>& kinds, const theme::ThemeColors& colors,
                                           const View& view) {
    std::vector<ui::Element> buttons;
    buttons.reserve(kinds.size());
    for (const OperationKind kind : kinds) {
        const std::string label(operation_label(kind));
        auto button = elements::action_button(label, label, colors)
                          .flex_row()
                          .h(ui::px(kOperationButtonHeight))
                          .items_center()
                          .whitespace_nowrap()
                          .on_click([view, kind](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                              // `kind` is captured by value because the click comes long after the
                              // loop has ended; `app` belongs to the click itself and can be taken
                              // by reference.
                              view.update([&](app::Tesk& v) { v.on_operation_button(app, kind); });
                          });
        // The suffix tells the user that this button leads to a confirmation. It uses the same
        // test as on_operation_button, so the mark and the behaviour agree.
        if (!is_immediate(kind)) button = std::move(button).child(ui::text(std::string(kConfirmedSuffix)));
        buttons.push_back(std::move(button));
    }
    return buttons;
}

// The buttons come from the kAutoFetchChoices table, so a new interval needs just a new entry
// there. A choice of 0 minutes switches auto-fetch off in set_auto_fetch; a larger number sets the
// interval.
std::vector<ui::Element> auto_fetch_choices(const theme::ThemeColors& colors, const View& view) {
    std::vector<ui::Element> buttons;
    for (const AutoFetchChoice& choice : kAutoFetchChoices) {
        const std::string label(choice.label);
        buttons.push_back(elements::action_button(label, label, colors)
                              .on_click([view, minutes = choice.minutes](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                                  view.update([&](app::Tesk& v) { v.on_auto_fetch_choice(app, minutes); });
                              }));
    }
    return buttons;
}

ui::Element operations_panel(const app::ContextMenu& menu, const theme::ThemeColors& colors, const View& view) {
    // Read once and used for the width, padding, gap and content, so these can't disagree within
    // one build. The confirmation is given wider padding (0.75 against 0.25 rem) and a gap between
    // its rows; the list has no gap.
    const auto pending = menu.pending_kind();
    auto panel = ui::div()
                     .id(std::string(kOperationsPanelId))
                     .occlude()
                     .flex_col()
                     .rounded(ui::rems(0.25f))
                     .bg(colors.panel)
                     .border(1)
                     .border_color(colors.border)
                     .w(ui::px(pending ? kConfirmationWidth : kListWidth))
                     .p(ui::rems(pending ? 0.75f : 0.25f))
                     .when(pending.has_value(), [](ui::Div&& d) { return std::move(d).gap(ui::rems(0.5f)); });
    // A press of any button outside the panel drops the menu.
    for (const auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle}) {
        // A handler is tied to one mouse button, hence the loop over three. The builder is moved
        // into the call and its result assigned back, so `panel` holds the extended element for
        // the next round.
        panel = std::move(panel).on_mouse_down_out(button, [view](const ui::MouseDownEvent&, ui::Window&, ui::App&) {
            view.update([](app::Tesk& v) { v.on_context_menu_outside_click(); });
        });
    }
    return std::move(panel).children(pending ? confirmation(menu, *pending, colors, view) : operation_list(menu, colors, view));
}

// The outer element is absolute, so an open menu takes no room in the layout around it. The panel
// is anchored at the position stored when the menu was opened, and drawn deferred with its own
// priority to lie above the rest of the window.
ui::Element context_menu_overlay(const app::ContextMenu& menu, const theme::ThemeColors& colors, const View& view) {
    return ui::div().absolute().child(
        ui::deferred(ui::anchored().position(menu.position).child(operations_panel(menu, colors, view)))
            .priority(kContextMenuPriority));
}

// Shows the status text in the error or the accent colour. Long output scrolls inside a limited
// height instead of pushing the content below out of the window, and a missing text is drawn as an
// empty one.
ui::Element git_output_panel(const app::StatusLine& status, bool operation_running, const theme::ThemeColors& colors,
                             const View& view) {
    auto row = ui::div()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .bg(colors.panel)
                   .px(ui::rems(0.75f))
                   .py(ui::rems(0.25f))
                   .child(ui::div()
                              .id(std::string(kGitOutputId))
                              .flex_col()
                              .flex_1()
                              .min_w(ui::px(0))
                              .max_h(ui::px(kGitOutputMaxHeight))
                              .overflow_y_scroll()
                              .text_color(status.error ? colors.accents[1] : colors.accent)
                              // git writes its progress for a terminal; show what one would be left with.
                              .child(ui::text(domain::text::overwritten_lines(status.text.value_or("")))));
    // While an operation runs there is no dismiss button, so its progress text can't be closed by
    // a click before the result is in.
    if (!operation_running) {
        row = std::move(row).child(elements::action_button(std::string(kDismissId), std::string(kDismissLabel), colors)
                                       .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App&) {
                                           view.update([](app::Tesk& v) { v.on_dismiss_output(); });
                                       }));
    }
    return row;
}

// The text has separate forms for zero, one and more paths, and just the last one takes the
// number: 3 paths pass the kind and 3. Zero is a normal case, since an operation can still be in
// progress after its conflicts are resolved. The toggle's label follows details_expanded, which
// on_toggle_conflict_details flips in the view.
ui::Element conflict_summary(const domain::OperationState& operation, bool details_expanded,
                             const theme::ThemeColors& colors, const View& view) {
    const std::size_t n = operation.conflicted_paths.size();
    std::string text = n == 0   ? fmt::format(kConflictNone, operation.kind)
                       : n == 1 ? fmt::format(kConflictOne, operation.kind)
                                : fmt::format(kConflictMany, operation.kind, n);
    auto toggle = elements::action_button(std::string(kConflictDetailsId),
                                          std::string(details_expanded ? kConflictExpanded : kConflictCollapsed), colors)
                      .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App&) {
                          view.update([](app::Tesk& v) { v.on_toggle_conflict_details(); });
                      });
    return ui::div()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .text_color(colors.accents[6])
        .child(ui::text(std::move(text)))
        .child(std::move(toggle));
}

// Without conflicted paths the list is left out and the hint stands alone. With many paths the
// list scrolls inside its own maximum height, so the hint below it stays in view; flex_shrink_0
// keeps the panel from being squeezed when the window is low.
ui::Element conflict_details_panel(const domain::OperationState& operation, const theme::ThemeColors& colors) {
    auto panel = ui::div()
                     .flex_col()
                     .flex_shrink_0()
                     .px(ui::rems(0.75f))
                     .bg(colors.panel)
                     .border_t(1)
                     .border_color(colors.border)
                     .text_size(ui::px(13));
    if (!operation.conflicted_paths.empty()) {
        panel = std::move(panel).child(ui::div()
                                           .id(std::string(kConflictPathsId))
                                           .flex_col()
                                           .max_h(ui::px(kConflictPathsMaxHeight))
                                           .overflow_y_scroll()
                                           .line_height(ui::px(kConflictRowHeight))
                                           .children(elements::monospace_rows(operation.conflicted_paths)));
    }
    // The kind is filled in twice, once for continuing and once for aborting, so "merge" appears
    // in both places. kIndexOperation has a fixed hint that takes no kind.
    const std::string hint = operation.kind == kIndexOperation ? std::string(kIndexHint)
                                                               : fmt::format(kContinueAbortHint, operation.kind, operation.kind);
    return std::move(panel).child(ui::div().py(ui::rems(0.25f)).text_color(colors.muted_text).child(ui::text(hint)));
}

}  // namespace tesk::presentation::operations
