#include "platform/files/leftovers.hpp"

#include <windows.h>

#include <string>
#include <system_error>

namespace tesk::platform {

std::size_t remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                                        std::chrono::seconds min_age) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return 0;
    const auto now = fs::file_time_type::clock::now();
    std::size_t removed = 0;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!is_temporary_name(name, prefix)) continue;
        std::error_code ignored;
        if (!fs::is_regular_file(entry.symlink_status(ignored))) continue;
        const auto changed = fs::last_write_time(entry.path(), ignored);
        if (ignored || now - changed < min_age) continue;
        // No sharing at all: a copy that still holds the file open makes this fail, so only a file
        // nobody uses is opened, and it goes when this handle closes. The temporary folder belongs
        // to the user alone on Windows.
        HANDLE handle = ::CreateFileW(entry.path().c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) continue;
        ::CloseHandle(handle);
        ++removed;
    }
    return removed;
}

}  // namespace tesk::platform
