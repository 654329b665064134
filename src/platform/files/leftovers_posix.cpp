#include "platform/files/leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/files/unique_fd.hpp"

namespace tesk::platform {

std::size_t remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                                        std::chrono::seconds min_age) {
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return 0;
    const UniqueFd folder_owner(folder_fd);
    // The listing owns a descriptor of its own, closed with it.
    const int listing_fd = ::dup(folder_fd);
    if (listing_fd < 0) return 0;
    DIR* listing = ::fdopendir(listing_fd);
    if (listing == nullptr) {
        ::close(listing_fd);
        return 0;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(listing)) {
        if (is_temporary_name(entry->d_name, prefix)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(listing);

    const std::time_t now = std::time(nullptr);
    std::size_t removed = 0;
    for (const auto& name : candidates) {
        // Never follows a link and never waits (a FIFO under such a name is refused below).
        const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        const UniqueFd file(fd);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (now - info.st_mtime < static_cast<std::time_t>(min_age.count())) continue;
        // Held open by a running copy (which keeps it locked): in use.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
        // Still the very file that was checked (in a sticky folder only its owner can replace it).
        struct stat now_named {};
        if (::fstatat(folder_fd, name.c_str(), &now_named, AT_SYMLINK_NOFOLLOW) != 0 ||
            now_named.st_dev != info.st_dev || now_named.st_ino != info.st_ino) {
            continue;
        }
        if (::unlinkat(folder_fd, name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace tesk::platform
