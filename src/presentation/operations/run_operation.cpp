// Running a chosen Git operation in the background and applying its outcome: the clipboard for
// the copies, the diff pane for the comparisons, the status line and a reload for the rest.

#include <fmt/format.h>

#include <algorithm>

#include "domain/diff/diff_line_classifier.hpp"
#include "domain/operations/ref_name_rules.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/operations/operation_menu.hpp"
#include "presentation/operations/operation_texts.hpp"

namespace tesk::presentation::app {

using domain::OperationKind;

namespace {

// Git refused the typed name before anything was written: the panel comes back with the name and
// the refusal, and nothing is reloaded.
void reopen_with_refused_name(Tesk& view, ContextMenu menu, std::string refusal) {
    view.busy = false;
    view.operation_running = false;
    view.set_status(std::nullopt, false);
    menu.name_refusal = std::move(refusal);
    view.context_menu = std::move(menu);
    view.notify();
}

}  // namespace

void Tesk::run_operation(ui::App& app, OperationKind kind) {
    // 1. The menu closes whatever happens next.
    if (!context_menu) return;
    ContextMenu menu = std::move(*context_menu);
    context_menu.reset();

    // 2. Guards: nothing runs, without a message.
    const bool offered = std::ranges::find(menu.kinds, kind) != menu.kinds.end();
    const bool chosen = operations::is_immediate(kind) || menu.pending_kind() == kind;
    if (busy || operation_running || update_state.kind == UpdateState::Kind::Installing || !offered || !chosen) {
        notify();
        return;
    }

    // 3. Running.
    busy = true;
    operation_running = true;
    set_status(fmt::format(operations::kProgressStatus, operations::operation_label(kind)), false);
    ++load_generation;
    notify();

    // 4. Where the history filter goes once the operation is done.
    domain::HistoryFilter reload_filter = operations::reload_filter_after(applied_filter, kind, menu.target, menu.name);

    // Kept to reopen the panel should git refuse the name.
    std::optional<ContextMenu> held;
    if (operations::is_name_kind(kind)) held = menu;

    // 5., 6. The job and its foreground step.
    app.spawn_for(
        m_self,
        [runner = runner, snapshot = std::move(menu.snapshot), kind, target = menu.target, name = menu.name]() {
            return runner->run_git_operation(snapshot, kind, target, name);
        },
        [reload_filter = std::move(reload_filter), kind, label = std::move(menu.label), held = std::move(held)](
            Tesk& view, Result<std::string> result, ui::App& a) mutable {
            if (held && !result && result.error() == domain::invalid_ref_name_text(kind)) {
                reopen_with_refused_name(view, std::move(*held), std::move(result.error()));
                return;
            }
            view.apply_operation_result(a, std::move(result), reload_filter, kind, label);
        });
}

void Tesk::apply_operation_result(ui::App& app, Result<std::string> result, const domain::HistoryFilter& reload_filter,
                                  OperationKind kind, const std::string& label) {
    busy = false;
    operation_running = false;
    const bool failed = !result.has_value();
    if (failed) {
        set_status(result.error(), true);
    } else if (kind == OperationKind::CopyHash || kind == OperationKind::CopyMessage) {
        app.clipboard().write_text(*result);
        set_status(std::string(operations::kCopiedStatus), false);
    } else if (const auto title = operations::compare_title_for(kind, label)) {
        clear_details();
        compare_title = *title;
        // The same lines a commit's patch shows: no empty line after git's last line feed, no
        // carriage return left at the end of a CRLF file's lines.
        diff_content = domain::parse_patch_lines(*result);
        set_status(std::nullopt, false);
    } else {
        set_status(fmt::format(operations::kDoneStatus, operations::operation_label(kind), label), false);
    }

    if (operations::is_immediate(kind)) {
        notify();
        return;
    }
    clear_details();
    if (failed || reload_filter == applied_filter || !snapshot) {
        refresh_repository(app);
    } else {
        load_repository(app, snapshot->root, history_limit, reload_filter);
    }
    notify();
}

}  // namespace tesk::presentation::app
