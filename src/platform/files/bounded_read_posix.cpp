/*
 * Reads at most `limit` bytes of a regular file through a POSIX descriptor. The kind is checked
 * twice: by path before opening, and again on the open descriptor, which settles what is really
 * being read.
 */
#include "platform/files/bounded_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/atomic_write.hpp"

namespace tesk::platform {

Result<BoundedRead> read_file_bounded(const std::filesystem::path& path, std::size_t limit) {
    // Some kinds (a socket) cannot even be opened; they are told apart before trying.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return BoundedRead{BoundedRead::Kind::kNotRegular, {}};
    // The path may have changed since the stat: O_NONBLOCK keeps a FIFO from blocking the open,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return BoundedRead{};
        return fail(os_error_text(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(os_error_text(code));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return BoundedRead{BoundedRead::Kind::kNotRegular, {}};
    }
    // The whole limit is allocated up front, so it should stay small. A limit of 0 reads nothing
    // and still gives kRead.
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    // Reads may come back short, so the loop runs to the limit or the end: a 10-byte file with
    // limit 4 gives its first 4 bytes.
    while (filled < limit) {
        const ssize_t n = ::read(fd, bytes.data() + filled, limit - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail(os_error_text(code));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(filled);
    return BoundedRead{BoundedRead::Kind::kRead, std::move(bytes)};
}

std::FILE* open_for_reading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

}  // namespace tesk::platform
