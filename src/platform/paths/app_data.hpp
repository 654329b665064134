#pragma once
// Where the program keeps its per-user files (session.json, usage.json, usage.lock).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tesk::platform {

// Reads one environment variable; nullopt when it is not defined.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> process_env(std::string_view name);

// The local application-data folder: LOCALAPPDATA when it holds an absolute path, else
// XDG_DATA_HOME, else HOME/.local/share. An empty or relative value counts as unset; nullopt when
// none of the three gives an absolute folder.
std::optional<std::filesystem::path> local_app_data_folder(const EnvLookup& env = process_env);

}  // namespace tesk::platform
