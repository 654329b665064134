#include "presentation/app/tesk.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "presentation/app/actions.hpp"
#include "presentation/app/display_name.hpp"
#include "presentation/app/prompt_messages.hpp"

namespace tesk::presentation::app {

namespace {

using infrastructure::history_service::LoadedHistory;

constexpr const char* kWaitForOperation = "Wait for the Git operation to finish before leaving this repository.";
constexpr const char* kOpenPrompt = "Open Git repository";

// The window's placement is worth recording only while the window is really on screen.
bool placement_recordable(const ui::Window& window) {
    return !window.is_hidden() && !window.is_minimized() && window.capabilities().report_placement;
}

// Takes the restore bounds, so a maximized window still records the size it returns to. The cast
// keeps the mode's number, so both mode enums must number their modes alike.
domain::WindowPlacement placement_of(const ui::Window& window) {
    const ui::WindowBounds bounds = window.window_bounds();
    return domain::WindowPlacement{bounds.restore.origin.x, bounds.restore.origin.y, bounds.restore.size.width,
                                   bounds.restore.size.height, static_cast<domain::WindowMode>(bounds.mode)};
}

// The components a path names: a trailing separator adds none, and neither does a "." after the
// first component, so "/a/b/", "/a//b" and "/a/./b" all name "/a/b".
std::vector<std::filesystem::path> components_of(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> parts;
    for (const auto& part : path) {
        if (part.empty() || (part == "." && !parts.empty())) continue;
        parts.push_back(part);
    }
    return parts;
}

// Compares names only and does not ask the file system: a symbolic link differs from its target,
// ".." is not resolved, and "./a" differs from "a" because a leading "." is kept.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return components_of(a) == components_of(b);
}

// Moves `path` to the front of the recent list, once, and keeps the list short.
void put_first(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path) {
    // `path` must not refer to an entry of `recent`, since erasing shifts the entries before the
    // insert reads it. With the limit of 8, a full list that lacks the path grows to 9 and loses
    // its last entry; one that holds it stays at 8.
    std::erase_if(recent, [&](const std::filesystem::path& entry) { return same_path(entry, path); });
    recent.insert(recent.begin(), path);
    if (recent.size() > kRecentProjectsLimit) recent.resize(kRecentProjectsLimit);
}

}  // namespace

Tesk::Tesk(ui::WeakEntity<Tesk> self, TeskArgs args)
    : session(std::move(args.session)),
      reader(std::move(args.reader)),
      runner(std::move(args.runner)),
      updater(std::move(args.updater)),
      usage_service(std::move(args.usage)),
      open_last(args.open_last),
      m_self(std::move(self)) {
    // 1. Session values.
    std::optional<std::filesystem::path> stored_repository;
    std::optional<std::string> theme_name;
    bool light = false;
    if (session) {
        const domain::SessionState& state = session->state;
        recent_projects = state.recent_projects;
        stored_repository = state.repository;
        theme_name = state.theme;
        light = state.light_theme;
        sidebar_visible = state.sidebar_visible;
        filters_visible = state.filters_visible;
    }

    // 2. What to load: the command line wins over the session.
    if (auto target = initial_load_target(args.repository_arg, session)) {
        m_initial_target = std::move(target->path);
        m_initial_filter = std::move(target->filter);
        pending_selection = std::move(target->selection);
    }
    m_started_load = std::move(args.started_load);

    // 3. Recent list.
    if (recent_projects.size() > kRecentProjectsLimit) recent_projects.resize(kRecentProjectsLimit);
    if (stored_repository) put_first(recent_projects, *stored_repository);

    // 4. Theme; the handles and list states are fresh members already.
    theme = theme::theme_by_name(theme_name, light ? theme::kLightFallback : theme::kDarkFallback);
}

ui::Entity<Tesk> Tesk::create(TeskArgs args, ui::Window& window, ui::App& app) {
    auto entity = app.new_entity<Tesk>([&](ui::WeakEntity<Tesk> self) { return Tesk(std::move(self), std::move(args)); });
    Tesk& view = entity.get();
    const ui::WeakEntity<Tesk> weak = entity.downgrade();
    window.focus(view.history_focus);
    // The main window ends the program: a What's New window left open does not keep it running.
    window.quit_app_when_closed();

    // 5. The session follows the window's placement and is saved once more at quit.
    if (view.session) {
        if (placement_recordable(window)) view.session->state.window = placement_of(window);
        window
            .observe_bounds([weak](ui::Window& w, ui::App&) {
                weak.update([&](Tesk& v) { v.on_window_bounds_changed(w); });
            })
            .detach();
        app.on_quit([weak](ui::App&) { weak.update([](Tesk& v) { v.on_app_quit(); }); }).detach();
    }

    // 6. A normal run guards its close, follows activation, keeps the repository current and
    // opens what step 2 chose.
    if (view.open_last) {
        window.on_should_close([weak](ui::Window& w, ui::App&) {
            bool allow = true;
            weak.update([&](Tesk& v) { allow = v.on_main_window_close(w); });
            return allow;
        });
        window
            .observe_activation([weak](ui::Window& w, ui::App& a) {
                weak.update([&](Tesk& v) { v.on_window_activation_changed(w, a); });
            })
            .detach();
        view.start_repository_poll(app);
        view.start_update_schedule(app);
        if (view.m_initial_target) {
            view.load_repository(app, *view.m_initial_target, kHistoryPageLimit, view.m_initial_filter,
                                 std::move(view.m_started_load));
        }
    }
    view.m_initial_target.reset();
    view.m_initial_filter = {};
    view.m_started_load.reset();
    return entity;
}

void Tesk::sync_session(SessionSave mode) {
    if (!session) return;
    domain::SessionState& state = session->state;
    if (snapshot) {
        state.repository = snapshot->root;
        state.recent_projects = recent_projects;
        state.filter = applied_filter;
        state.selected_commit = selected_commit;
    }
    state.light_theme = theme.is_light;
    state.theme = std::string(theme.name);
    state.sidebar_visible = sidebar_visible;
    state.filters_visible = filters_visible;
    if (!m_session_writer) m_session_writer = std::make_unique<SessionWriter>(*session->store);
    m_session_writer->save(state);
    if (mode == SessionSave::Wait) flush_session();
}

void Tesk::flush_session() {
    if (m_session_writer) m_session_writer->flush();
}

void Tesk::load_repository(ui::App& app, std::filesystem::path path, std::uint64_t limit,
                           domain::HistoryFilter filter, std::optional<StartedLoad> started) {
    context_menu.reset();
    busy = true;
    ++load_generation;
    error_banner.reset();
    poll_error.reset();
    notify();

    const std::uint64_t stamp = load_generation;
    auto apply = [stamp, filter, limit](Tesk& view, Result<LoadedHistory> result, ui::App& a) {
        view.apply_repository_load(a, stamp, filter, limit, std::move(result));
    };
    if (started && started->loads(path, limit, filter) && started->result.valid()) {
        // The start routine began this very load before the window existed: its job is taken over.
        auto result = std::make_shared<std::future<Result<LoadedHistory>>>(std::move(started->result));
        if (result->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            // It has ended already: applied on this turn of the loop, so the first frame shows it.
            app.post([weak = m_self, apply, result](ui::App& a) {
                weak.update([&](Tesk& view) { apply(view, result->get(), a); });
            });
        } else {
            app.spawn_for(m_self, [result]() { return result->get(); }, apply);
        }
        return;
    }
    app.spawn_for(
        m_self,
        [reader = reader, path = std::move(path), limit, filter]() {
            return infrastructure::history_service::open_history(*reader, path, limit, filter);
        },
        apply);
}

void Tesk::apply_repository_load(ui::App& app, std::uint64_t stamp, const domain::HistoryFilter& filter,
                                 std::uint64_t limit, Result<LoadedHistory> result) {
    // A load that a newer one replaced is dropped; the newer one owns `busy` now.
    if (stamp != load_generation) return;
    busy = false;
    if (!result) {
        // The selection was meant for the repository that failed to load; kept, it would be
        // applied to whichever one loads next.
        pending_selection.reset();
        error_banner = result.error();
        notify();
        return;
    }
    // Compares with the old filter and snapshot, so it must run before both are replaced below. A
    // refresh of the same repository with the same filter keeps the scroll position and any filter
    // text still being typed.
    if (filter != applied_filter || !snapshot || !same_path(result->snapshot.root, snapshot->root)) {
        history_list_state = ui::ScrollHandle();
        filter_input = filter;
        filter_cursor = 0;
        select_all = false;
    }
    applied_filter = filter;
    apply_repository_snapshot(std::move(*result), limit);
    if (pending_selection) {
        // Applied after the snapshot, because a change of repository clears the selection. The
        // pending id is emptied before the call, so it is used for one load only.
        const std::string id = std::move(*pending_selection);
        pending_selection.reset();
        select_commit(app, id);
    }
    sync_session();
    notify();
}

void Tesk::apply_repository_snapshot(LoadedHistory loaded, std::uint64_t limit) {
    if (!snapshot || !same_path(loaded.snapshot.root, snapshot->root)) {
        put_first(recent_projects, loaded.snapshot.root);
        auto_fetch.reset();
        context_menu.reset();
        compare_title.reset();
        status.text.reset();
        operation_running = false;
        sidebar_scroll = ui::ScrollHandle();
        expanded_sections = {false, false, false};
        clear_selection();
        history_list_state = ui::ScrollHandle();
    }
    if (selected_commit && std::ranges::none_of(loaded.page.commits, [&](const domain::Commit& commit) {
            return commit.id == *selected_commit;
        })) {
        clear_selection();
    }
    if (!loaded.snapshot.operation) conflict_details_expanded = false;
    snapshot = std::move(loaded.snapshot);
    history_page = std::make_shared<const domain::LoadedCommits>(
        domain::LoadedCommits{domain::CommitList(std::move(loaded.page.commits)), loaded.page.has_more});
    graph = std::move(loaded.graph);
    // The walk of the replaced list ends here (or when a page job still reading it is done).
    m_history_rest = std::move(loaded.rest);
    history_limit = limit;
}

void Tesk::prompt_open_repository(ui::App& app) {
    close_title_menu();
    // The guard comes first: a running Git operation keeps the view busy, and the user is told
    // why nothing opens.
    if (!can_leave_repository()) return;
    if (busy) return;
    busy = true;
    ++load_generation;
    notify();
    const ui::WeakEntity<Tesk> weak = m_self;
    app.prompt_for_folder(ui::FolderPromptOptions{kOpenPrompt, std::nullopt},
                          [weak](ui::PromptResult answer, ui::App& a) {
                              weak.update([&](Tesk& v) { v.apply_chosen_folder(a, answer); });
                          });
}

void Tesk::apply_chosen_folder(ui::App& app, const ui::PromptResult& answer) {
    // Must come before the switch: for a chosen folder, `load_repository` sets `busy` again, and
    // clearing it afterwards would hide the running load.
    busy = false;
    switch (answer.outcome) {
        case ui::PromptOutcome::Cancelled:
            break;
        case ui::PromptOutcome::Failed:
            error_banner = answer.error;
            break;
        case ui::PromptOutcome::Dropped:
            error_banner = std::string(kPromptDropped);
            break;
        case ui::PromptOutcome::Chosen:
            load_repository(app, answer.path, kHistoryPageLimit, domain::HistoryFilter{});
            break;
    }
    notify();
}

void Tesk::refresh_repository(ui::App& app) {
    close_title_menu();
    if (busy || !snapshot) return;
    // Passes the applied filter, not the one in the input field, so a refresh does not apply text
    // the user has not confirmed.
    load_repository(app, snapshot->root, history_limit, applied_filter);
}

void Tesk::clear_selection() {
    selected_commit.reset();
    // Moving the generation on means a stamp taken for the previous selection no longer equals it.
    ++details_generation;
    commit_details = DetailsNotLoaded{};
    clear_details();
}

// Guards both leaving a repository and quitting. A running Git operation is explained in the
// status line, while an update being installed refuses without a message.
bool Tesk::can_leave_repository() {
    if (operation_running) {
        set_status(kWaitForOperation, true);
        notify();
        return false;
    }
    return update_state.kind != UpdateState::Kind::Installing;
}

void Tesk::on_dismiss_output() {
    status.text.reset();
    notify();
}

void Tesk::set_status(std::optional<std::string> text, bool error) {
    status.text = std::move(text);
    status.error = error;
}

bool Tesk::on_main_window_close(ui::Window& window) {
    // The system's own quit request (a termination signal, the session ending) is not refused: the
    // running git is asked to stop at the end of the run and cleans up after itself.
    if (operation_running && !window.system_quit_requested()) {
        set_status(kWaitForOperation, true);
        notify();
        return false;
    }
    if (update_state.kind == UpdateState::Kind::Installing) return false;
    if (session && placement_recordable(window)) session->state.window = placement_of(window);
    sync_session(SessionSave::Wait);
    return true;
}

void Tesk::on_app_quit() {
    // The quit hook returns only once the last save is on disk.
    sync_session(SessionSave::Wait);
}

void Tesk::on_window_bounds_changed(ui::Window& window) {
    if (session && placement_recordable(window)) session->state.window = placement_of(window);
}

void Tesk::on_window_activation_changed(ui::Window& window, ui::App& app) {
    if (window.is_active()) {
        usage_report_tick(app);
        return;
    }
    // From here on the window has lost activation, and whatever floats above it is closed: title
    // menu, search palette and context menu.
    close_title_menu();
    if (search_palette) {
        search_palette.reset();
        notify();
    }
    if (context_menu) {
        context_menu.reset();
        notify();
    }
}

void Tesk::on_quit(ui::App& app) {
    if (can_leave_repository()) app.quit();
}

void Tesk::on_toggle_sidebar() {
    close_title_menu();
    sidebar_visible = !sidebar_visible;
    sync_session();
    notify();
}

void Tesk::toggle_filters(ui::Window& window) {
    close_title_menu();
    split_diff.reset();
    filters_visible = !filters_visible;
    sync_session();
    if (filters_visible) {
        focused_field = FilterField::Query;
        // Puts the cursor behind the existing text, so typing continues it: a query of size 3
        // gives position 3.
        filter_cursor = filter_input.query.size();
        select_all = false;
        window.focus(filter_focus);
    } else {
        // With the panel hidden, the keyboard goes back to the history list instead of staying in
        // a field nobody can see.
        window.focus(history_focus);
    }
    notify();
}

bool Tesk::is_open_repository(const std::filesystem::path& path) const {
    return snapshot && same_path(path, snapshot->root);
}

void Tesk::close_title_menu() {
    // Many commands call this first, so a menu that is already closed returns without asking for a
    // redraw.
    if (menu_phase == MenuPhase::Closed) return;
    menu_phase = MenuPhase::Closed;
    notify();
}

}  // namespace tesk::presentation::app
