/*
 * Works on files by name relative to an open folder descriptor, so renaming the folder between two
 * calls does not redirect them. open_directory supplies that descriptor, the creating calls return
 * a UniqueFd that owns the new file, and the read, write, flush and rewind calls borrow its number
 * without closing it. Error text is built from errno before another system call can change it.
 */
#include "platform/files/exclusive_create.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files/atomic_write.hpp"
#include "platform/files/unique_fd.hpp"
#include "platform/random/random.hpp"

namespace tesk::platform {

void UniqueFd::reset(int fd) {
    // A negative number means nothing is held, so resetting an empty object closes nothing.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

Result<UniqueFd> open_directory(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    return UniqueFd(fd);
}

Result<UniqueFd> create_exclusive(int folder_fd, const std::string& name) {
    const int fd = ::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(os_error_text(errno));
    // The mode given to openat is narrowed by the umask only, never widened; make it exact.
    if (::fchmod(fd, 0600) != 0) {
        // Saved first, because close and unlinkat may overwrite errno while they undo the
        // creation.
        const int code = errno;
        ::close(fd);
        ::unlinkat(folder_fd, name.c_str(), 0);
        return fail(os_error_text(code));
    }
    return UniqueFd(fd);
}

Result<TemporaryFile> create_temporary_file(int folder_fd, TemporaryUse /*use*/, std::string_view prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(prefix) + random_alphanumerics(6);
        const int fd = ::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Nobody else has the new file yet, so the lock is never contended.
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return TemporaryFile{UniqueFd(fd), std::move(name)};
        }
        // Only a name collision is worth another draw; a full disk or a denied folder would fail
        // the same way for the next name.
        if (errno != EEXIST) return fail(os_error_text(errno));
    }
    return fail(os_error_text(EEXIST));
}

Result<UniqueFd> open_read_only(int folder_fd, const std::string& name) {
    const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    return UniqueFd(fd);
}

Result<void> flush_file(int fd) {
    if (::fsync(fd) != 0) return fail(os_error_text(errno));
    return {};
}

Result<void> rewind_file(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return fail(os_error_text(errno));
    return {};
}

void remove_quietly(int folder_fd, const std::string& name) { (void)::unlinkat(folder_fd, name.c_str(), 0); }

Result<void> rename_no_replace(int from_folder, const std::string& from, int to_folder, const std::string& to) {
    if (::renameat2(from_folder, from.c_str(), to_folder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int code = errno;
    // These codes mean that the flag or the call is not supported, so the fallback is tried.
    // Others, such as EEXIST for a taken name, are final. The fallback links before it unlinks, so
    // the file has a name at every moment.
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) return fail(os_error_text(code));
    // The file system has no atomic no-replace rename: a hard link refuses an existing name too.
    if (::linkat(from_folder, from.c_str(), to_folder, to.c_str(), 0) != 0) return fail(os_error_text(errno));
    (void)::unlinkat(from_folder, from.c_str(), 0);
    return {};
}

Result<std::size_t> read_some(int fd, std::span<char> buffer) {
    while (true) {
        // A short read is returned as it is, so callers loop until 0. An empty buffer also gives
        // 0, which looks like the end of the file.
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return fail(os_error_text(errno));
    }
}

Result<void> write_all(int fd, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        // write may take less than it was given: if 4 of 10 bytes go out, the next round sends the
        // remaining 6.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::optional<std::filesystem::path> path_of(int fd) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    if (error) return std::nullopt;
    return path;
}

Result<void> make_owner_executable(int fd) {
    struct stat info {};
    // The mask drops the file type bits and keeps the permissions: 0600 becomes 0700. The second
    // call is skipped when the first fails, so errno belongs to the one that failed.
    if (::fstat(fd, &info) != 0 || ::fchmod(fd, (info.st_mode & 07777) | S_IXUSR) != 0) {
        return fail(os_error_text(errno));
    }
    return {};
}

Result<bool> exists_in(int folder_fd, const std::string& name) {
    if (::faccessat(folder_fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) return true;
    // Only ENOENT proves absence; a denied folder, for example, is reported as an error rather
    // than as "no".
    if (errno == ENOENT) return false;
    return fail(os_error_text(errno));
}

Result<void> remove_in(int folder_fd, const std::string& name) {
    if (::unlinkat(folder_fd, name.c_str(), 0) != 0) return fail(os_error_text(errno));
    return {};
}

}  // namespace tesk::platform
