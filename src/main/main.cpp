// The entry of `tesk`: the command line, the start-up check's watchdog, the event loop with the
// start routine, and the exit code.

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "main/character_locale.hpp"
#include "main/launch_options.hpp"
#include "main/start.hpp"
#include "main/wind_down.hpp"
#include "ui/app.hpp"

#include "platform/process/own_program.hpp"
#ifdef _WIN32
#include "platform/windows_ui/win32_platform.hpp"
#else
#include "platform/sdl/sdl_platform.hpp"
#endif

namespace {

constexpr auto kStartupCheckLimit = std::chrono::seconds(15);

// Ends the whole process with exit code 1 once the start-up check has run too long, whatever the
// event loop is doing. Nothing joins it; it dies with the process.
void startup_watchdog() {
    std::this_thread::sleep_for(kStartupCheckLimit);
    std::_Exit(1);
}

#ifdef _WIN32
using BackendPlatform = tesk::platform::windows_ui::Win32Platform;
#else
using BackendPlatform = tesk::platform::sdl::SdlPlatform;
#endif

}  // namespace

int main(int argc, char** argv) {
    // The window system gets titles in the user's character set (the title holds an em dash).
    tesk::main::adopt_character_locale();

    const std::vector<std::string> arguments = tesk::platform::program_arguments(argc, argv);
    tesk::main::LaunchOptions options =
        tesk::main::parse_launch_options(arguments, std::getenv("TESK_DISABLE_SESSION") != nullptr);
    const auto started = options.started;
    const bool startup_check = options.startup_check;

    if (startup_check) {
        try {
            std::thread(startup_watchdog).detach();
        } catch (const std::system_error& error) {
            std::cerr << fmt::format("Could not start the start-up check watchdog: {}\n", error.what());
            return 1;
        }
    }

    // The session and the first repository read need no window: they start before the window
    // system, GL and the fonts are set up, and run beside them.
    tesk::main::StartContext context;
    context.prepared = std::make_shared<tesk::main::PreparedStart>(
        tesk::main::prepare_start(options, context.env, std::cerr));

    auto platform = BackendPlatform::create();
    if (!platform) {
        // Without a window system there is no main window, and that is a failed start.
        std::cerr << fmt::format("Failed to open Tesk window: {}\n", platform.error());
        return 1;
    }

    const auto outcome = context.outcome;
    int exit_code = 0;
    {
        tesk::ui::App app(std::shared_ptr<tesk::ui::Platform>(std::move(*platform)));
        app.set_quit_when_last_window_closes(true);
        app.run([&](tesk::ui::App& a) { tesk::main::run_app(std::move(options), a, std::move(context)); });
        if ((startup_check && !*started) || outcome->window_failed) exit_code = 1;
        tesk::main::wind_down(exit_code);
    }
    return exit_code;
}
