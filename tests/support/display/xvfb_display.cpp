#include "support/display/xvfb_display.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include <fmt/format.h>

namespace tesk::testing {
namespace {

// The process id an X server writes into its lock file.
std::optional<int> lock_owner(const std::filesystem::path& lock) {
    std::ifstream in(lock);
    int pid = 0;
    if (in >> pid) return pid;
    return std::nullopt;
}

}  // namespace

Result<std::unique_ptr<XvfbDisplay>> XvfbDisplay::start() {
    auto environment = platform::Environment::inherit();
    const auto* path = environment.get("PATH");
    if (!platform::find_on_path("Xvfb", path ? *path : "/usr/bin:/bin")) return fail("Xvfb is not installed.");
    // Tests run in parallel processes: start at a number picked from the process id and move on
    // when another server holds it.
    int number = 100 + static_cast<int>(getpid() % 800);
    for (int attempt = 0; attempt < 40; ++attempt, number = 100 + (number - 99) % 900) {
        const auto socket = std::filesystem::path(fmt::format("/tmp/.X11-unix/X{}", number));
        const auto lock = std::filesystem::path(fmt::format("/tmp/.X{}-lock", number));
        std::error_code ignored;
        // A server that died without cleaning up (killed, or the machine stopped) leaves its lock
        // and socket behind; they would use up the display numbers run after run.
        if (const auto owner = lock_owner(lock); owner && ::kill(*owner, 0) != 0 && errno == ESRCH) {
            std::filesystem::remove(lock, ignored);
            std::filesystem::remove(socket, ignored);
        }
        if (std::filesystem::exists(socket, ignored) || std::filesystem::exists(lock, ignored)) continue;
        platform::ProcessRequest request{"Xvfb",
                                         {fmt::format(":{}", number), "-screen", "0", "1920x1080x24", "-nolisten",
                                          "tcp", "-noreset"},
                                         environment,
                                         std::nullopt};
        auto process = platform::spawn_process(request);
        if (!process) return fail(process.error());
        // Ready once its socket exists and the lock names our server: another test process may
        // have taken the number meanwhile, and its server would answer on the same socket.
        bool ready = false;
        bool taken = false;
        for (int wait = 0; wait < 200 && !ready && !taken; ++wait) {
            auto ended = platform::wait_process(*process, 0);
            if (ended && ended->has_value()) break;
            if (const auto owner = lock_owner(lock)) {
                taken = *owner != process->pid;
                ready = !taken && std::filesystem::exists(socket, ignored);
            }
            if (!ready && !taken) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (!ready) {
            platform::terminate_process(*process, 500);
            continue;
        }
        std::unique_ptr<XvfbDisplay> display(new XvfbDisplay());
        display->m_process = *process;
        display->m_name = fmt::format(":{}", number);
        if (const char* previous = std::getenv("DISPLAY")) {
            display->m_had_display = true;
            display->m_previous_display = previous;
        }
        setenv("DISPLAY", display->m_name.c_str(), 1);
        return display;
    }
    return fail("No free X display number was found for Xvfb.");
}

XvfbDisplay::~XvfbDisplay() {
    // A terminated server removes its lock file and socket itself.
    platform::terminate_process(m_process, 2000);
    if (m_had_display) {
        setenv("DISPLAY", m_previous_display.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace tesk::testing
