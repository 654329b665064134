#pragma once
// The record an installer leaves of the installation it made: where it installed the program and
// which version. On Windows it is the current user's uninstall key in the registry,
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesk.Win32_is1, with the
// string values `InstallLocation` and `DisplayVersion`; on Linux a per-user folder
// `Tesk/Tesk.Win32_is1` under XDG_CONFIG_HOME (else HOME/.config) holding one file per value, each
// exactly the value's bytes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/paths/app_data.hpp"

namespace tesk::platform {

struct InstallationRecord {
    std::optional<std::string> install_location;
    std::optional<std::string> display_version;
};

// The longest value read (bytes of a file, UTF-16 units of a registry string); a longer one, or one
// that is not a regular file, is absent. The longest path either system allows fits.
inline constexpr std::size_t kInstallationValueLimit = 32768;

#ifndef _WIN32
// The folder the record lives in; nullopt when no absolute configuration folder is known.
std::optional<std::filesystem::path> installation_record_folder(const EnvLookup& env = process_env);
#endif

// nullopt when there is no record at all (its folder or key is missing or unreadable); a value
// that is missing, too long or (in the registry) not a string, or (on Linux) not a regular file,
// is absent in the result. The environment is
// read on Linux only.
std::optional<InstallationRecord> read_installation_record(const EnvLookup& env = process_env);

// The running program's own file (/proc/self/exe; GetModuleFileNameW on Windows).
std::optional<std::filesystem::path> running_executable();

}  // namespace tesk::platform
