#pragma once
// The folder a save prompt for a downloaded file starts in.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/paths/app_data.hpp"

namespace tesk::platform {

// The download folder that a `user-dirs.dirs` text names (XDG_DOWNLOAD_DIR, "$HOME/..." or an
// absolute path); nullopt when the text names none.
std::optional<std::filesystem::path> xdg_download_dir(std::string_view user_dirs, const std::filesystem::path& home);

// The folder the desktop is configured to download into: the XDG user-dirs entry on Linux, the
// Downloads known folder on Windows; nullopt when none is configured.
std::optional<std::filesystem::path> configured_download_folder(const EnvLookup& env,
                                                                const std::optional<std::filesystem::path>& profile);

// The user's download folder when it exists: the desktop's configured download folder, else
// "Downloads" in the profile folder (USERPROFILE, else HOME); otherwise the temporary folder.
std::filesystem::path downloads_folder(const EnvLookup& env = process_env);

}  // namespace tesk::platform
