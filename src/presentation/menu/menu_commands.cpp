/*
 * Carries out the commands of the title menus and connects the view's direct actions to the same
 * methods. A MenuCommand arrives with a tag and a parameter; run_menu_command closes the title
 * menu first, then lets the tag pick a branch that calls another method of the view or changes its
 * state in place. The on_* handlers at the end reach those methods without passing through the
 * switch, so they don't close the menu themselves.
 */
#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

using menu::MenuCommand;
using menu::MenuCommandTag;

void Tesk::run_menu_command(ui::Window& window, ui::App& app, MenuCommand command) {
    close_title_menu();
    switch (command.tag) {
        case MenuCommandTag::OpenRepository:
            prompt_open_repository(app);
            break;
        case MenuCommandTag::OpenRecent:
            if (!can_leave_repository()) break;
            // The parameter indexes the recent list as it is now, so its range is checked before
            // use: with three projects, 0 to 2 load and 3 does nothing.
            if (busy || command.parameter >= recent_projects.size()) break;
            // Starts from a default filter, so the filter of the repository being left isn't
            // carried over.
            load_repository(app, recent_projects[command.parameter], kHistoryPageLimit, domain::HistoryFilter{});
            break;
        case MenuCommandTag::Refresh:
            refresh_repository(app);
            break;
        case MenuCommandTag::CheckForUpdates:
            check_for_updates(app, true);
            break;
        case MenuCommandTag::WhatsNew:
            open_whats_new(app, theme::theme_colors(theme));
            break;
        case MenuCommandTag::Quit:
            on_quit(app);
            break;
        case MenuCommandTag::ToggleSplitDiff:
            toggle_split_diff(window, app);
            break;
        case MenuCommandTag::ToggleSidebar:
            sidebar_visible = !sidebar_visible;
            sync_session();
            notify();
            break;
        case MenuCommandTag::UsageStatistics:
            usage.prompt_visible = true;
            usage.enabled = read_usage_enabled();
            notify();
            break;
        case MenuCommandTag::Themes:
            open_theme_search(window, app);
            break;
        case MenuCommandTag::SearchEverywhere:
            open_search_everywhere(window, app);
            break;
        case MenuCommandTag::ToggleFilters:
            toggle_filters(window);
            break;
    }
}

void Tesk::on_toggle_split_diff(ui::Window& window, ui::App& app) { toggle_split_diff(window, app); }
void Tesk::on_open_repository(ui::App& app) { prompt_open_repository(app); }
void Tesk::on_refresh_repository(ui::App& app) { refresh_repository(app); }
void Tesk::on_toggle_filters(ui::Window& window) { toggle_filters(window); }
void Tesk::on_search(ui::Window& window, ui::App& app) { open_search_everywhere(window, app); }
void Tesk::on_themes(ui::Window& window, ui::App& app) { open_theme_search(window, app); }

}  // namespace tesk::presentation::app
