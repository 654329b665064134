/*
 * Starts the installer as a separate process and polls until it sets a named event, exits or runs
 * out of time. The event name is built from the process id that also goes to the installer as a
 * switch, so both ends can form the same name. signal_first_frame serves the opposite direction,
 * from an updated copy towards the old process id.
 */
#include "infrastructure/win32_restart/installer_handover.hpp"

#include <fmt/format.h>

#include <chrono>
#include <optional>

#include "platform/events/named_event.hpp"
#include "platform/process/process.hpp"
#include "platform/process/spawn_descriptor.hpp"

namespace tesk::infrastructure::win32_restart {

std::string restart_event_name(std::uint32_t pid) { return fmt::format("Local\\TeskRestart-{}", pid); }
std::string first_frame_event_name(std::uint32_t pid) { return fmt::format("Local\\TeskFirstFrame-{}", pid); }

std::vector<std::string> installer_arguments(std::uint32_t pid, std::string_view from_version,
                                             std::string_view target_version) {
    return {"/VERYSILENT",
            "/SUPPRESSMSGBOXES",
            "/NORESTART",
            "/NOCLOSEAPPLICATIONS",
            fmt::format("/TESKPID={}", pid),
            fmt::format("/TESKFROM={}", from_version),
            fmt::format("/TESKTARGET={}", target_version)};
}

std::string installer_exit_text(std::uint32_t code) {
    // Large system codes read better in hexadecimal: 0xC0000005 gives "0xc0000005" and not
    // 3221225477, while 2 gives "exit code: 2".
    if ((code & 0x80000000u) != 0) return fmt::format("0x{:08x}", code);
    return fmt::format("exit code: {}", code);
}

Result<void> launch_installer_and_wait(int folder_fd, const std::string& name, std::string_view target_version,
                                       release_client::LockedInstaller locked, std::uint32_t pid,
                                       std::string_view running_version, ReadinessTiming timing) {
    // The event has to exist before the installer starts, or an early signal would find nothing to
    // set. It is held until this function returns.
    auto created = platform::NamedEvent::create(restart_event_name(pid));
    if (!created) return std::unexpected(created.error());
    if (!*created) return fail("An update is already pending");
    platform::NamedEvent& restart = **created;
    if (folder_fd < 0) return fail("Missing installer directory");

    std::vector<std::string> arguments{name};
    for (std::string& argument : installer_arguments(pid, running_version, target_version)) {
        arguments.push_back(std::move(argument));
    }
    auto started = platform::spawn_from_descriptor(folder_fd, locked.fd.get(), arguments);
    if (!started) return fail(fmt::format("Cannot start verified installer: {}", started.error()));

    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the limit independent of changes to the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing.timeout_ms);
    while (true) {
        // This wait also paces the loop. The event is asked before the exit state, so an installer
        // that has already signalled and ended counts as a success.
        auto signalled = restart.wait(timing.poll_ms);
        if (!signalled) return fail("Cannot wait for installer readiness");
        if (*signalled) return {};
        // A zero time-out only asks; an empty inner value means the installer is still running.
        auto exited = platform::wait_process(*started, 0);
        if (!exited) return std::unexpected(exited.error());
        if (*exited) {
            // Ending without the signal is a rejection whatever the code, even 0.
            return fail(fmt::format("Installer rejected the update ({}). Tesk is still running.",
                                    installer_exit_text(**exited)));
        }
        // Tested last, so at least one poll happens even with a zero time-out. With the defaults
        // the limit can be overrun by about one poll of 100 ms.
        if (Clock::now() >= deadline) return fail("Installer readiness timed out. Tesk is still running.");
    }
}

bool signal_first_frame(std::uint32_t n) { return platform::set_named_event(first_frame_event_name(n)).has_value(); }

std::uint32_t current_process_id() { return platform::current_process_id(); }

}  // namespace tesk::infrastructure::win32_restart
