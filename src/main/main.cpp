// The entry of `tesk`: the command line, the start-up check's watchdog, the event loop with the
// start routine, and the exit code.

#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "main/character_locale.hpp"
#include "main/launch_options.hpp"
#include "main/start.hpp"
#include "platform/process/process.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "ui/app.hpp"

namespace {

constexpr auto kStartupCheckLimit = std::chrono::seconds(15);
// How long git reads still running at quit are given to end on SIGTERM before they are killed.
constexpr int kReadGraceMs = 500;
// How long the teardown after the event loop may take before the process ends without it.
constexpr auto kTeardownLimit = std::chrono::seconds(3);

// Ends the whole process with exit code 1 once the start-up check has run too long, whatever the
// event loop is doing. Nothing joins it; it dies with the process.
void startup_watchdog() {
    std::this_thread::sleep_for(kStartupCheckLimit);
    std::_Exit(1);
}

// Once the loop has ended the session is saved and the window is gone; nothing is left that a
// user could see. Interrupt and terminate end the process again at once, the reads still running
// are ended with their helpers, and a teardown that hangs anyway does not keep the process.
void wind_down(int exit_code) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    tesk::platform::end_running_processes(kReadGraceMs);
    try {
        std::thread([exit_code] {
            std::this_thread::sleep_for(kTeardownLimit);
            std::fflush(nullptr);
            std::_Exit(exit_code);
        }).detach();
    } catch (const std::system_error&) {
        // Without the guard the teardown simply runs unguarded.
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The window system gets titles in the user's character set (the title holds an em dash).
    tesk::main::adopt_character_locale();

    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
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

    auto platform = tesk::platform::sdl::SdlPlatform::create();
    if (!platform) {
        // Without a window system there is no main window, and that is a failed start.
        std::cerr << fmt::format("Failed to open Tesk window: {}\n", platform.error());
        return 1;
    }

    tesk::main::StartContext context;
    const auto outcome = context.outcome;
    int exit_code = 0;
    {
        tesk::ui::App app(std::shared_ptr<tesk::ui::Platform>(std::move(*platform)));
        app.set_quit_when_last_window_closes(true);
        app.run([&](tesk::ui::App& a) { tesk::main::run_app(std::move(options), a, std::move(context)); });
        if ((startup_check && !*started) || outcome->window_failed) exit_code = 1;
        wind_down(exit_code);
    }
    return exit_code;
}
