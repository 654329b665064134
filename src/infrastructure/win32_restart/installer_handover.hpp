#pragma once
// Handing an update over to the installer, and the other end of an update: the installer is
// started silently from the verified descriptor with the switches that tell it which process to
// replace, and this copy waits until it sets the restart event. A copy that the installer started
// after updating sets the first-frame event of the old process id.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "domain/result.hpp"
#include "domain/version.hpp"
#include "infrastructure/release_client/staged_copy.hpp"

namespace tesk::infrastructure::win32_restart {

inline constexpr std::string_view kRunningVersion = domain::kProgramVersion;

// `Local\TeskRestart-{pid}` and `Local\TeskFirstFrame-{pid}`.
std::string restart_event_name(std::uint32_t pid);
std::string first_frame_event_name(std::uint32_t pid);

// The installer's switches, in order.
std::vector<std::string> installer_arguments(std::uint32_t pid, std::string_view from_version,
                                             std::string_view target_version);

// "exit code: N", or "0x" and 8 lower-case digits when the code's top bit is set.
std::string installer_exit_text(std::uint32_t code);

struct ReadinessTiming {
    int timeout_ms = 60000;
    int poll_ms = 100;
};

// Starts the locked installer `name` in the folder open at `folder_fd` (its working folder) and
// waits for the restart event of this process. Success means the installer has taken over. The
// installer is never stopped; the locked handle is closed in every case.
Result<void> launch_installer_and_wait(int folder_fd, const std::string& name, std::string_view target_version,
                                       release_client::LockedInstaller locked, std::uint32_t pid,
                                       std::string_view running_version = kRunningVersion,
                                       ReadinessTiming timing = {});

// Opens (never creates) the first-frame event of process `n` and sets it; true when that worked.
bool signal_first_frame(std::uint32_t n);

// This process's id.
std::uint32_t current_process_id();

}  // namespace tesk::infrastructure::win32_restart
