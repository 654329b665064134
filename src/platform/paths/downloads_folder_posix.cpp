/*
 * Locates user-dirs.dirs under the XDG configuration folder, reads it whole and leaves the parsing
 * to xdg_download_dir.
 */
#include "platform/paths/downloads_folder.hpp"

#include <fstream>
#include <sstream>

#include "domain/text/path_text.hpp"

namespace tesk::platform {
namespace {

std::string read_small_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty text, so the caller needs no separate error
    // path.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<std::filesystem::path> configured_download_folder(const EnvLookup& env,
                                                                const std::optional<std::filesystem::path>& profile) {
    if (!profile) return std::nullopt;
    auto config = env("XDG_CONFIG_HOME");
    std::optional<std::filesystem::path> config_folder;
    if (config && !config->empty()) config_folder = domain::path_from_utf8(*config);
    // A relative XDG_CONFIG_HOME counts as unset, as the XDG specification asks; the lookup then
    // falls back to .config in the profile folder.
    if (config_folder && !config_folder->is_absolute()) config_folder.reset();
    const std::filesystem::path dirs = (config_folder ? *config_folder : *profile / ".config") / "user-dirs.dirs";
    return xdg_download_dir(read_small_file(dirs), *profile);
}

}  // namespace tesk::platform
