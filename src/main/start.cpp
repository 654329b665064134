#include "main/start.hpp"

#include <fmt/format.h>

#include <future>
#include <iostream>

#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/updater/windows_updater.hpp"
#include "infrastructure/win32_restart/installer_handover.hpp"
#include "main/start_session.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/window_placement/edge_snapping.hpp"

namespace tesk::main {

namespace {

using presentation::app::Tesk;
using presentation::window_placement::OpeningGeometry;

std::ostream& errors_of(const StartContext& context) { return context.errors ? *context.errors : std::cerr; }

ui::WindowOptions main_window_options(const OpeningGeometry& geometry, bool open_last) {
    ui::WindowOptions options;
    options.title = "Tesk";
    // The cast relies on both enumerations giving the same numbers to the same modes; change them
    // together.
    options.bounds.mode = static_cast<ui::WindowMode>(geometry.mode);
    options.bounds.restore = geometry.rectangle;
    options.display = geometry.display;
    options.min_size = ui::Size{presentation::window_placement::kMinimumWidth,
                                presentation::window_placement::kMinimumHeight};
    // A normal run draws its own title bar; the bare windows keep the system's.
    options.system_title_bar = !open_last;
    return options;
}

}  // namespace

PreparedStart prepare_start(const LaunchOptions& options, const platform::EnvLookup& env, std::ostream& errors) {
    PreparedStart prepared;
    prepared.git = std::make_shared<infrastructure::git_cli::GitCli>();
    if (!options.open_last) return prepared;
    prepared.session = start_session(options, env, errors);
    std::optional<std::filesystem::path> argument;
    if (options.repository_arg) argument = std::filesystem::path(*options.repository_arg);
    if (auto target = presentation::app::initial_load_target(argument, prepared.session)) {
        // The first load's job, begun now beside the window system, GL and the fonts; the view
        // takes it over when it starts the same load (busy, generation and apply step as ever).
        presentation::app::StartedLoad load;
        load.path = target->path;
        load.limit = presentation::app::kHistoryPageLimit;
        load.filter = target->filter;
        load.result = std::async(std::launch::async, [reader = prepared.git, path = target->path,
                                                      filter = target->filter]() {
            return infrastructure::history_service::open_history(*reader, path, presentation::app::kHistoryPageLimit,
                                                                 filter);
        });
        prepared.load = std::move(load);
    }
    return prepared;
}

// The displays are asked on each call, so a saved placement is judged against the screens present
// now.
OpeningGeometry restore_window_bounds(const std::optional<domain::WindowPlacement>& saved, const ui::App& app) {
    const std::vector<ui::Display> displays = app.displays();
    return presentation::window_placement::restore_window_bounds(saved, displays);
}

void run_app(LaunchOptions options, ui::App& app, StartContext context) {
    // 1. Key bindings, in their fixed order.
    presentation::app::register_actions(app.action_registry());
    app.bind_keys(presentation::app::key_bindings());

    // 2. Session, or the unguarded Quit of the bare runs. The entry may have loaded it already,
    // before the window system was up, and started the first load with it.
    PreparedStart prepared = context.prepared ? std::move(*context.prepared)
                                              : prepare_start(options, context.env, errors_of(context));
    context.prepared.reset();
    std::optional<presentation::app::SessionSlot> session = std::move(prepared.session);
    if (!options.open_last) quit_on_action(app);

    // 3. and 4. Placement and window options.
    std::optional<domain::WindowPlacement> saved;
    if (session) saved = session->state.window;
    const ui::WindowOptions window_options = main_window_options(restore_window_bounds(saved, app), options.open_last);

    // 5. Open the window on a later turn of the loop and report how that went.
    LaunchState state{std::move(options.repository_arg),
                      std::move(session),
                      std::move(prepared.git),
                      std::move(prepared.load),
                      options.after_update,
                      options.started,
                      options.startup_check,
                      options.open_last,
                      options.no_session};
    auto shared_state = std::make_shared<LaunchState>(std::move(state));
    app.post([window_options, shared_state, context](ui::App& a) {
        if (a.is_quitting()) {
            report_window_open(a, std::unexpected(ui::ErrorChain{"The application is quitting", {}}), context);
            return;
        }
        report_window_open(a, open_main_window(a, window_options, std::move(*shared_state)), context);
    });
}

std::expected<MainWindow, ui::ErrorChain> open_main_window(ui::App& app, const ui::WindowOptions& options,
                                                           LaunchState state) {
    std::optional<ui::WeakEntity<Tesk>> root;
    auto opened = app.open_window<Tesk>(options, [&](ui::Window& window, ui::App& a) {
        if (state.startup_check) {
            window.on_next_frame([started = state.started](ui::Window& w, ui::App& app2) {
                on_startup_check_frame(started, w, app2);
            });
        }
        auto git = state.git ? state.git : std::make_shared<infrastructure::git_cli::GitCli>();
        presentation::app::TeskArgs args;
        args.open_last = state.open_last;
        if (state.repository_arg) args.repository_arg = std::filesystem::path(*state.repository_arg);
        args.reader = git;
        args.runner = git;
        auto updater = std::make_shared<infrastructure::updater::WindowsUpdater>();
        args.updater = updater;
        args.session = std::move(state.session);
        args.started_load = std::move(state.load);
        args.usage = std::make_shared<infrastructure::usage_store::UsageService>(
            infrastructure::usage_store::UsageService{infrastructure::usage_store::default_usage_store(),
                                                      infrastructure::usage_store::default_usage_report_settings()});
        auto view = Tesk::create(std::move(args), window, a);
        if (state.open_last) {
            // Magnetic edges apply to the caption drags the backend runs itself.
            presentation::window_placement::enable_edge_snapping(window);
            window.on_next_frame([after_update = state.after_update, weak = view.downgrade(),
                                  no_session = state.no_session, updater](ui::Window& w, ui::App& app2) {
                on_first_frame(after_update, weak, no_session, updater->is_registered_installation(), w, app2);
            });
        }
        return view;
    });
    return opened;
}

void report_window_open(ui::App& app, const std::expected<MainWindow, ui::ErrorChain>& opened,
                        const StartContext& context) {
    if (opened) {
        app.activate(true);
        return;
    }
    errors_of(context) << fmt::format("Failed to open Tesk window: {}\n", opened.error().to_string()) << std::flush;
    // Set before the quit, because main turns this flag into exit code 1 once the loop has ended.
    context.outcome->window_failed = true;
    app.quit();
}

// The signal goes out first, so that the waiting side is not held up by the view's own work.
// started_after_update is true only when the event could be set: an after-update switch naming a
// process without such an event is treated as an ordinary start.
void on_first_frame(std::optional<std::uint32_t> after_update, const ui::WeakEntity<Tesk>& view, bool no_session,
                    bool registered_installation, ui::Window& /*window*/, ui::App& app) {
    // The installer that started this copy waits for its first frame through a named event.
    const bool started_after_update =
        after_update ? infrastructure::win32_restart::signal_first_frame(*after_update) : false;
    view.update([&](Tesk& v) { v.check_whats_new(app, started_after_update); });
    // Usage statistics are left alone in runs without a session and in copies that are not a
    // registered installation.
    if (!no_session && registered_installation) {
        view.update([&](Tesk& v) { v.load_usage_preference(app, started_after_update); });
    }
}

// Reaching this frame is what passes the start-up check. If the loop ends with the flag still
// false, main returns 1.
void on_startup_check_frame(const std::shared_ptr<bool>& started, ui::Window& /*window*/, ui::App& app) {
    *started = true;
    app.quit();
}

void quit_on_action(ui::App& app) {
    // Detached so that the handler is not tied to the scope of this function.
    app.on_action<presentation::app::Quit>([](const presentation::app::Quit&, ui::App& a) { a.quit(); }).detach();
}

}  // namespace tesk::main
