/*
 * Prepares process exit in a fixed order: default signal handling comes back first, so Ctrl+C
 * works while child processes are being ended.
 */
#include "main/wind_down.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/process/process.hpp"

namespace tesk::main {

void wind_down(int exit_code) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    platform::end_running_processes(kReadGraceMs);
    try {
        std::thread([exit_code] {
            std::this_thread::sleep_for(kTeardownLimit);
            // _Exit runs no destructors or atexit handlers and may drop buffered output.
            std::fflush(nullptr);
            std::_Exit(exit_code);
        }).detach();
    } catch (const std::system_error&) {
        // Without the guard the teardown simply runs unguarded.
    }
}

}  // namespace tesk::main
