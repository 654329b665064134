/*
 * Chooses a downloads folder by trying candidates in order: the configured folder, then
 * `Downloads` in the user's profile, then the temporary folder. The first two must exist as
 * directories to be chosen. The parser for the desktop's folder settings works on text alone and
 * does not check that its result exists.
 */
#include "platform/paths/downloads_folder.hpp"

#include <string>
#include <system_error>

#include "domain/text/path_text.hpp"

namespace tesk::platform {

namespace {

std::optional<std::filesystem::path> absolute_env(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    auto path = domain::path_from_utf8(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

bool folder_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

// Scans to the end, so the last usable entry wins. With home /home/me,
// `XDG_DOWNLOAD_DIR="$HOME/Files"` gives /home/me/Files.
std::optional<std::filesystem::path> xdg_download_dir(std::string_view user_dirs, const std::filesystem::path& home) {
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";
    std::optional<std::filesystem::path> found;
    while (!user_dirs.empty()) {
        const auto end = user_dirs.find('\n');
        std::string_view line = user_dirs.substr(0, end);
        // Moves on before the line is examined, so each `continue` below still makes progress and
        // the loop ends.
        user_dirs = end == std::string_view::npos ? std::string_view{} : user_dirs.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        // The size check comes first because a lone quote would pass as both the opening and the
        // closing one.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        line = line.substr(1, line.size() - 2);
        // "$HOME" alone names the home folder itself, which the desktop uses to turn the entry off.
        if (line == "$HOME" || line == "$HOME/") {
            // Also cancels a folder found on an earlier line.
            found.reset();
        } else if (line.starts_with("$HOME/")) {
            found = home / domain::path_from_utf8(line.substr(6));
        } else if (line.starts_with("/")) {
            // Other forms, such as a relative path, leave the earlier result unchanged.
            found = domain::path_from_utf8(line);
        }
    }
    return found;
}

std::filesystem::path downloads_folder(const EnvLookup& env) {
    auto profile = absolute_env(env, "USERPROFILE");
    if (!profile) profile = absolute_env(env, "HOME");
    // A configured folder that does not exist is passed over, not created.
    if (auto configured = configured_download_folder(env, profile); configured && folder_exists(*configured)) {
        return *configured;
    }
    if (profile && folder_exists(*profile / "Downloads")) return *profile / "Downloads";
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    // The fallback path is returned without a check, so the function always has an answer.
    return error ? std::filesystem::path("/tmp") : temp;
}

}  // namespace tesk::platform
