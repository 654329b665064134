#pragma once
// An exclusive lock on a whole file, taken without waiting and held until the object goes. The
// lock belongs to the open file (flock), so two handles in one process exclude each other too.

#include <filesystem>

#include "domain/result.hpp"

namespace tesk::platform {

class FileLock {
public:
    FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

    // Opens (creating, never truncating) the file for writing and locks it exclusively. Another
    // holder makes it fail at once with "Resource temporarily unavailable" (would block).
    static Result<FileLock> try_lock(const std::filesystem::path& file);

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

}  // namespace tesk::platform
