// The context menus of Git operations: what opens them, what they offer, and the confirmation
// with its name input.

#include <algorithm>

#include "domain/operations/ref_name_rules.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/operations/operation_menu.hpp"

namespace tesk::presentation::app {

using domain::OperationKind;

// Selects the commit first and goes on only if the selection took hold, so the menu and the
// selected commit agree. The commit must be on the loaded page, since its parents decide which
// kinds are offered. The full id becomes the target; the label shows its first 12 characters.
void Tesk::open_commit_menu(ui::Window& window, ui::App& app, const std::string& id, ui::Point position) {
    if (busy) return;
    select_commit(app, id);
    if (selected_commit != id || !history_page) return;
    const auto& commits = (*history_page)->commits;
    const auto found = std::ranges::find_if(commits, [&](const domain::Commit& commit) { return commit.id == id; });
    if (found == commits.end()) return;
    // The commit's place in the page needs a graph entry too: with 200 commits and 150 entries,
    // places 0 to 149 get a menu.
    if (static_cast<std::size_t>(found - commits.begin()) >= graph.size()) return;
    open_context_menu(window, id, id.substr(0, 12), operations::commit_menu_kinds(*found), position);
}

void Tesk::open_branch_menu(ui::Window& window, const std::string& name, ui::Point position) {
    if (!snapshot) return;
    open_context_menu(window, name, name, operations::branch_menu_kinds(*snapshot, name), position);
}

void Tesk::open_remote_menu(ui::Window& window, const std::string& name, ui::Point position) {
    if (!snapshot) return;
    auto menu = operations::remote_menu(*snapshot, name);
    open_context_menu(window, name, std::move(menu.label), std::move(menu.kinds), position);
}

// The last step shared by the commit, branch and remote menus. The snapshot is copied into the
// menu, so a later reload of the view doesn't change the state the menu was built from. Without a
// pending kind at the start, the panel shows the list of operations.
void Tesk::open_context_menu(ui::Window& window, std::string target, std::string label,
                             std::vector<OperationKind> kinds, ui::Point position) {
    if (busy || operation_running || update_state.kind == UpdateState::Kind::Installing || !snapshot) return;
    ContextMenu menu{*snapshot, std::move(target), std::move(label), std::move(kinds), {}, position, kNoPendingKind, std::nullopt};
    close_title_menu();
    window.focus(history_focus);
    context_menu = std::move(menu);
    notify();
}

// An immediate kind runs at once. Another kind is noted as pending, which turns the list into the
// confirmation; on_confirm_operation runs it later.
void Tesk::on_operation_button(ui::App& app, OperationKind kind) {
    if (operations::is_immediate(kind)) {
        run_operation(app, kind);
        return;
    }
    if (context_menu) context_menu->pending = static_cast<std::uint8_t>(kind);
    notify();
}

void Tesk::on_name_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app) {
    handle_name_key(event, window, app);
}

// While a menu is open no key goes further than this. Escape closes the menu in either state,
// editing needs a pending kind that takes a name, and other keys have no effect.
void Tesk::handle_name_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app) {
    if (!context_menu) return;
    const ui::Keystroke& key = event.keystroke;
    if (key.key == "escape") {
        context_menu.reset();
    } else if (const auto pending = context_menu->pending_kind(); pending && operations::is_name_kind(*pending)) {
        std::string& name = context_menu->name;
        const std::string before = name;
        const bool command = key.modifiers.control || key.modifiers.super;
        // Modified keys type only when the framework marks them as character input (AltGr).
        const bool modified = command || key.modifiers.alt;
        // Shift isn't part of `modified`, so Shift+Enter confirms as well. Returning right after
        // the confirm keeps `name`, a reference into context_menu, from being read once the menu
        // may have ended.
        if (key.key == "enter" && !modified) {
            window.stop_propagation();
            on_confirm_operation(app);
            return;
        }
        if (key.key == "backspace") {
            operations::pop_last_character(name);
        } else if (key.key == "v" && command && !event.is_character_input) {
            if (const auto text = app.clipboard().read_text()) name += operations::pasted_name_text(*text);
        } else if ((!modified || event.is_character_input) && key.key_char && !key.key_char->empty()) {
            name += *key.key_char;
        }
        // The refusal belongs to the name it was given for.
        if (name != before) context_menu->name_refusal.reset();
    }
    window.stop_propagation();
    notify();
}

// The pending kind, the typed name and its refusal live in the menu, so they go with it.
void Tesk::on_cancel_operation() {
    context_menu.reset();
    notify();
}

void Tesk::on_confirm_operation(ui::App& app) {
    if (const auto pending = context_menu ? context_menu->pending_kind() : std::nullopt) {
        // A name refused without asking git keeps the panel open with what was typed.
        if (operations::is_name_kind(*pending)) {
            // An empty result lets the operation go on. A refusal is stored in the menu and shown
            // under the name until the name changes.
            if (auto refused = domain::ref_name_refusal(*pending, context_menu->name)) {
                context_menu->name_refusal = std::move(refused);
                notify();
                return;
            }
        }
        run_operation(app, *pending);
        return;
    }
    // A confirm without a pending kind has nothing to run; the menu closes as any guard failure.
    context_menu.reset();
    notify();
}

void Tesk::on_context_menu_outside_click() {
    context_menu.reset();
    notify();
}

void Tesk::on_toggle_conflict_details() {
    conflict_details_expanded = !conflict_details_expanded;
    notify();
}

}  // namespace tesk::presentation::app
