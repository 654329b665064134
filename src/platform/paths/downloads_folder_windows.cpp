/*
 * Asks the shell for the folder and copies its answer into a path; the environment and the profile
 * play no part.
 */
#include "platform/paths/downloads_folder.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace tesk::platform {

std::optional<std::filesystem::path> configured_download_folder(const EnvLookup& /*env*/,
                                                                const std::optional<std::filesystem::path>& /*profile*/) {
    // The user's Downloads known folder, wherever they moved it.
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::filesystem::path> folder;
    // The path takes its own copy of the text, so the shell's buffer can be freed right after;
    // CoTaskMemFree accepts null.
    if (SUCCEEDED(result) && path != nullptr) folder = std::filesystem::path(path);
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace tesk::platform
