/*
 * Picks the first of three environment variables that holds an absolute path, without looking at
 * the disk, so the returned folder may not exist.
 */
#include "platform/paths/app_data.hpp"

#include "domain/text/path_text.hpp"

namespace tesk::platform {

namespace {

std::optional<std::filesystem::path> absolute_value(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    auto path = domain::path_from_utf8(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::filesystem::path> local_app_data_folder(const EnvLookup& env) {
    if (auto path = absolute_value(env, "LOCALAPPDATA")) return path;
    if (auto path = absolute_value(env, "XDG_DATA_HOME")) return path;
    // With the first two unset and HOME=/home/me, this gives /home/me/.local/share.
    if (auto home = absolute_value(env, "HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

}  // namespace tesk::platform
