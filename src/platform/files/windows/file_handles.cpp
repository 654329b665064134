/*
 * Converts between descriptors and native handles and finds the path of a handle. handle_of only
 * borrows, whereas adopt_handle takes the handle over whether it succeeds or fails.
 */
#include "platform/files/windows/file_handles.hpp"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "platform/files/atomic_write.hpp"

namespace tesk::platform::windows {

void* handle_of(int fd) {
    const intptr_t handle = ::_get_osfhandle(fd);
    // The runtime reports a bad descriptor as -1; callers get null instead.
    if (handle == -1) return nullptr;
    return reinterpret_cast<void*>(handle);
}

Result<UniqueFd> adopt_handle(void* handle, bool read_only) {
    // _O_BINARY turns off the runtime's CR LF translation, so bytes pass unchanged.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (read_only ? _O_RDONLY : _O_RDWR));
    if (fd < 0) {
        const int code = errno;
        ::CloseHandle(handle);
        return fail(os_error_text(code));
    }
    return UniqueFd(fd);
}

std::optional<std::filesystem::path> handle_path(void* handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::nullopt;
        // On success the length leaves out the terminator; when the buffer is too small it is the
        // size needed, terminator included. A path of 300 characters returns 301 at first, the
        // buffer grows to 302, and the second call returns 300.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length + 1);
    }
    // "\\?\C:\..." for a drive path; a long path or a share keeps its prefix form.
    if (buffer.size() < MAX_PATH && buffer.starts_with(L"\\\\?\\") && buffer.size() > 6 && buffer[5] == L':') {
        // Drops the four prefix characters: "\\?\C:\a" becomes "C:\a".
        buffer.erase(0, 4);
    }
    return std::filesystem::path(buffer);
}

}  // namespace tesk::platform::windows
