/*
 * Locks through a native handle, then wraps that handle in a C runtime descriptor, so the object
 * holds an int whose closing ends both.
 */
#include "platform/files/file_lock.hpp"

#include <windows.h>
#include <io.h>

#include "platform/files/windows/file_handles.hpp"
#include "platform/windows/system_error.hpp"

namespace tesk::platform {

FileLock::~FileLock() {
    // Closing the handle releases the lock.
    if (m_fd >= 0) ::_close(m_fd);
}

Result<FileLock> FileLock::try_lock(const std::filesystem::path& file) {
    // OPEN_ALWAYS creates a missing file and keeps the content of an existing one. All sharing is
    // allowed, so a second holder can get past this call and is refused by LockFileEx instead.
    HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::unexpected(windows::last_error_text());
    // The whole file, exclusively, and an immediate failure when another handle holds it.
    OVERLAPPED whole{};
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        // Read before CloseHandle, which may change the last error.
        const auto text = windows::last_error_text();
        ::CloseHandle(handle);
        return std::unexpected(text);
    }
    auto fd = windows::adopt_handle(handle, false);
    // adopt_handle has already closed the handle when it fails.
    if (!fd) return std::unexpected(fd.error());
    // Without release() the UniqueFd would close the descriptor on return and drop the lock.
    return FileLock(fd->release());
}

}  // namespace tesk::platform
