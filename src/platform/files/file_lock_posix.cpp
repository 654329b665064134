/*
 * Opens the file and locks it in one call, then keeps the descriptor as the lock until the
 * destructor closes it.
 */
#include "platform/files/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/atomic_write.hpp"

namespace tesk::platform {

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
}

Result<FileLock> FileLock::try_lock(const std::filesystem::path& file) {
    // O_CLOEXEC keeps an executed program from inheriting the descriptor and with it the lock;
    // O_NOFOLLOW refuses a symbolic link as the last path component.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return std::unexpected(os_error_text(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may overwrite errno.
        const int code = errno;
        ::close(fd);
        return std::unexpected(os_error_text(code));
    }
    return FileLock(fd);
}

}  // namespace tesk::platform
