/*
 * Keeps the state of the title menus, which is menu_phase, open_menu and highlighted, in step with
 * mouse and keyboard. Closed, Open and SwitchedByHover are the phases: a click opens, hovering
 * another button while a menu is open switches to it, and the next click on that button confirms
 * the switch. Whenever the menu changes, the highlight restarts at its first enabled row.
 */
#include "presentation/app/tesk.hpp"
#include "presentation/menu/menu_navigation.hpp"
#include "presentation/menu/title_menu.hpp"

namespace tesk::presentation::app {

void Tesk::toggle_menu(TitleMenuKind kind) {
    if (menu_phase == MenuPhase::Closed || open_menu != kind) {
        open_menu = kind;
        highlighted = menu::first_enabled_row(menu_items(kind));
        menu_phase = MenuPhase::Open;
        notify();
        return;
    }
    // A click right after a hover switch keeps the menu the hover opened.
    if (menu_phase == MenuPhase::SwitchedByHover) {
        // No redraw is needed, since both phases count as open in TitleMenuState::is_open and look
        // the same.
        menu_phase = MenuPhase::Open;
        return;
    }
    menu_phase = MenuPhase::Closed;
    notify();
}

void Tesk::on_menu_button_click(TitleMenuKind kind) { toggle_menu(kind); }

void Tesk::on_projects_click(ui::Window& window) {
    window.focus(history_focus);
    toggle_menu(TitleMenuKind::Projects);
}

void Tesk::on_menu_button_hover(TitleMenuKind kind, bool entered) {
    if (!entered || menu_phase == MenuPhase::Closed || open_menu == kind) return;
    open_menu = kind;
    highlighted = menu::first_enabled_row(menu_items(kind));
    menu_phase = MenuPhase::SwitchedByHover;
    notify();
}

void Tesk::on_menu_item_hover(std::uint64_t index, bool entered) {
    if (!entered || menu_phase == MenuPhase::Closed || index == highlighted) return;
    // The rows are rebuilt, so an index from an earlier drawing is checked against the current
    // ones.
    const auto rows = menu_items(open_menu);
    if (index >= rows.size() || !rows[index].enabled) return;
    highlighted = index;
    notify();
}

void Tesk::on_menu_item_click(ui::Window& window, ui::App& app, menu::MenuCommand command) {
    run_menu_command(window, app, command);
}

void Tesk::on_title_menu_outside_click(ui::Point position) {
    // The "File" and "View" buttons decide themselves what a press on them does.
    if (position.y < menu::kPopupTop && position.x >= menu::kFileX && position.x < menu::kProjectsX) return;
    close_title_menu();
}

void Tesk::on_open_file_menu() { toggle_menu(TitleMenuKind::File); }
void Tesk::on_open_view_menu() { toggle_menu(TitleMenuKind::View); }

void Tesk::on_menu_next() {
    if (menu_phase == MenuPhase::Closed) return;
    const auto next = menu::step_enabled_row(menu_items(open_menu), highlighted, true);
    if (!next || *next == highlighted) return;
    highlighted = *next;
    notify();
}

void Tesk::on_menu_previous() {
    if (menu_phase == MenuPhase::Closed) return;
    const auto previous = menu::step_enabled_row(menu_items(open_menu), highlighted, false);
    if (!previous || *previous == highlighted) return;
    highlighted = *previous;
    notify();
}

void Tesk::on_menu_accept(ui::Window& window, ui::App& app) {
    if (menu_phase == MenuPhase::Closed) return;
    const auto rows = menu_items(open_menu);
    // The highlight can rest on a disabled row, because first_enabled_row answers 0 when none is
    // enabled or the state changed since.
    if (highlighted >= rows.size() || !rows[highlighted].enabled) return;
    run_menu_command(window, app, rows[highlighted].command);
}

void Tesk::on_close_menu() { close_title_menu(); }

}  // namespace tesk::presentation::app
