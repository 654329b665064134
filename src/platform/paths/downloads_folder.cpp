#include "platform/paths/downloads_folder.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace tesk::platform {

namespace {

std::optional<std::filesystem::path> absolute_env(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

bool folder_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::string read_small_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<std::filesystem::path> xdg_download_dir(std::string_view user_dirs, const std::filesystem::path& home) {
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";
    std::optional<std::filesystem::path> found;
    while (!user_dirs.empty()) {
        const auto end = user_dirs.find('\n');
        std::string_view line = user_dirs.substr(0, end);
        user_dirs = end == std::string_view::npos ? std::string_view{} : user_dirs.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        line = line.substr(1, line.size() - 2);
        // "$HOME" alone names the home folder itself, which the desktop uses to turn the entry off.
        if (line == "$HOME" || line == "$HOME/") {
            found.reset();
        } else if (line.starts_with("$HOME/")) {
            found = home / std::string(line.substr(6));
        } else if (line.starts_with("/")) {
            found = std::filesystem::path(std::string(line));
        }
    }
    return found;
}

std::filesystem::path downloads_folder(const EnvLookup& env) {
    auto profile = absolute_env(env, "USERPROFILE");
    if (!profile) profile = absolute_env(env, "HOME");
#ifndef _WIN32
    if (profile) {
        auto config = absolute_env(env, "XDG_CONFIG_HOME");
        const std::filesystem::path dirs = (config ? *config : *profile / ".config") / "user-dirs.dirs";
        if (auto configured = xdg_download_dir(read_small_file(dirs), *profile); configured && folder_exists(*configured))
            return *configured;
    }
#endif
    if (profile && folder_exists(*profile / "Downloads")) return *profile / "Downloads";
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temp;
}

}  // namespace tesk::platform
