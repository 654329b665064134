#pragma once
// The relaunch of a packaged installation: a hidden PowerShell command waits (at most 30 s) for
// this process to end and starts the application again through the shell's applications folder,
// by its application user model id. The values reach the script through its environment; nothing
// is spliced into the script text.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "domain/result.hpp"
#include "platform/package/package_runtime.hpp"

namespace tesk::infrastructure::win32_restart {

inline constexpr std::uint32_t kCreateNoWindow = 0x08000000;

// The script the command runs.
std::string_view relaunch_script();

// True when every byte is A-Z, a-z, 0-9, "!", "-", "." or "_" (an empty text passes).
bool is_plain_aumid(std::string_view text);

// "{family}!Tesk"
std::string application_user_model_id(std::string_view family_name);

// The command, as data: PowerShell under the system folder, its switches and the script, no
// window, and the three variables added to the inherited environment.
platform::HiddenCommand relaunch_command(const std::filesystem::path& system_folder,
                                         const std::filesystem::path& windows_folder, std::uint32_t pid,
                                         std::string_view aumid);

// The whole relaunch path of the install: checks the feed, forms the id, finds the folders and
// starts the command without waiting for it.
Result<void> relaunch_packaged(platform::PackageRuntime& runtime, std::uint32_t pid);

}  // namespace tesk::infrastructure::win32_restart
