#include "platform/paths/app_data.hpp"

#include <cstdlib>

namespace tesk::platform {

std::optional<std::string> process_env(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

namespace {

std::optional<std::filesystem::path> absolute_value(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::filesystem::path> local_app_data_folder(const EnvLookup& env) {
    if (auto path = absolute_value(env, "LOCALAPPDATA")) return path;
    if (auto path = absolute_value(env, "XDG_DATA_HOME")) return path;
    if (auto home = absolute_value(env, "HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

}  // namespace tesk::platform
