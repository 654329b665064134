#include "platform/files/atomic_write.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>


namespace tesk::platform {

std::string os_error_text(int code) {
    char buffer[256];
    // GNU strerror_r returns the message pointer, which may or may not be `buffer`.
    return std::string(strerror_r(code, buffer, sizeof buffer));
}

Result<void> FileSteps::create_directories(const std::filesystem::path& folder) const {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(os_error_text(error.value()));
    return {};
}

std::optional<std::filesystem::perms> FileSteps::file_mode(const std::filesystem::path& file) const {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::filesystem::perms>(info.st_mode & 07777);
}

Result<bool> FileSteps::write_new_file(const std::filesystem::path& file, std::string_view bytes,
                                       std::optional<std::filesystem::perms> mode) const {
    // With a mode to keep, the file starts readable by its owner alone and gets that mode before
    // a byte is written, so it is never more open than the file it replaces.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        return fail(os_error_text(errno));
    }
    // Locked while it is written, so that a start cleaning up after a killed run never takes it
    // for a leftover (platform/files/leftovers.hpp); nobody else has the new file yet.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    auto failed = [&](int code) -> Result<bool> {
        ::close(fd);
        ::unlink(file.c_str());
        return fail(os_error_text(code));
    };
    if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) return failed(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return failed(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(file.c_str());
        return fail(os_error_text(code));
    }
    return true;
}

Result<void> FileSteps::rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) const {
    if (std::rename(from.c_str(), to.c_str()) != 0) return fail(os_error_text(errno));
    return {};
}

void FileSteps::remove_file(const std::filesystem::path& file) const { ::unlink(file.c_str()); }

}  // namespace tesk::platform
