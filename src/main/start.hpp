#pragma once
// The start routine: key bindings, the session, the main window's placement, the main window with
// its root view, and the work of the first frame.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "infrastructure/git_cli/git_cli.hpp"
#include "main/launch_options.hpp"
#include "platform/paths/app_data.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/window_placement/window_placement.hpp"
#include "ui/app.hpp"

namespace tesk::main {

// What the entry learns from the start routine once the loop has ended.
struct StartOutcome {
    bool window_failed = false;  // the main window could not be opened
};

// What the start can do before the window system is up: the session, the Git back-end, and the
// read of the repository that the command line or the session opens, already running.
struct PreparedStart {
    std::optional<presentation::app::SessionSlot> session;
    std::shared_ptr<infrastructure::git_cli::GitCli> git;
    std::optional<presentation::app::StartedLoad> load;
};

// Where the start routine reads its environment and reports its problems; tests substitute both.
struct StartContext {
    platform::EnvLookup env = platform::process_env;
    std::ostream* errors = nullptr;  // standard error when null
    std::shared_ptr<StartOutcome> outcome = std::make_shared<StartOutcome>();
    // Set by the entry when it prepared the start itself; run_app prepares it otherwise.
    std::shared_ptr<PreparedStart> prepared;
};

// Loads the session (when the run has one) and starts reading the repository that opens.
PreparedStart prepare_start(const LaunchOptions& options, const platform::EnvLookup& env, std::ostream& errors);

// The launch callback of the application.
void run_app(LaunchOptions options, ui::App& app, StartContext context = {});

// The opening geometry for the saved placement (none when the run has no session or no placement).
presentation::window_placement::OpeningGeometry restore_window_bounds(
    const std::optional<domain::WindowPlacement>& saved, const ui::App& app);

// The launch state that travels from run_app into the window task.
struct LaunchState {
    std::optional<std::string> repository_arg;
    std::optional<presentation::app::SessionSlot> session;
    std::shared_ptr<infrastructure::git_cli::GitCli> git;
    std::optional<presentation::app::StartedLoad> load;
    std::optional<std::uint32_t> after_update;
    std::shared_ptr<bool> started;
    bool startup_check = false;
    bool open_last = true;
    bool no_session = false;
};

using MainWindow = ui::WindowHandle<presentation::app::Tesk>;

std::expected<MainWindow, ui::ErrorChain> open_main_window(ui::App& app, const ui::WindowOptions& options,
                                                           LaunchState state);
void report_window_open(ui::App& app, const std::expected<MainWindow, ui::ErrorChain>& opened,
                        const StartContext& context);

// The first-frame work of a normal run: the first-frame signal to a waiting installer, the
// release-notes check, and the usage statistics of a registered installation with a session.
void on_first_frame(std::optional<std::uint32_t> after_update, const ui::WeakEntity<presentation::app::Tesk>& view,
                    bool no_session, bool registered_installation, ui::Window& window, ui::App& app);

// A start-up check run has reached its first frame: record it and quit.
void on_startup_check_frame(const std::shared_ptr<bool>& started, ui::Window& window, ui::App& app);

// Runs without a repository view quit on tesk::Quit at once, with no guard.
void quit_on_action(ui::App& app);

}  // namespace tesk::main
