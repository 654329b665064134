/*
 * Writes files on Windows in separate steps, so that finished content can take the place of an old
 * file by rename. write_new_file puts the bytes under a name that must be free and flushes them to
 * disk; rename_replacing can then move that file over the target. No state is kept between the
 * calls.
 */
#include "platform/files/atomic_write.hpp"

#include <windows.h>

#include <cstring>
#include <system_error>

#include "platform/windows/system_error.hpp"

namespace tesk::platform {

std::string os_error_text(int code) {
    char buffer[256];
    if (::strerror_s(buffer, sizeof buffer, code) != 0) return std::generic_category().message(code);
    return std::string(buffer);
}

Result<void> FileSteps::create_directories(const std::filesystem::path& folder) const {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(windows::error_text(static_cast<std::uint32_t>(error.value())));
    return {};
}

std::optional<std::filesystem::perms> FileSteps::file_mode(const std::filesystem::path& file) const {
    std::error_code error;
    // The link itself is looked at, so a symbolic link, a folder or a missing file gives nullopt.
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    return status.permissions();
}

Result<bool> FileSteps::write_new_file(const std::filesystem::path& file, std::string_view bytes,
                                       std::optional<std::filesystem::perms> /*mode*/) const {
    // Access on Windows follows the folder's inherited access list, which the replaced file had
    // too; there are no permission bits to carry over.
    HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A taken name is an answer, not a failure: the caller gets false and can try another
        // name.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
        return fail(windows::error_text(error));
    }
    // The handle shares nothing, so it must be closed before the delete can succeed. The code
    // comes in as an argument because both calls may overwrite the last error.
    auto failed = [&](DWORD error) -> Result<bool> {
        ::CloseHandle(handle);
        ::DeleteFileW(file.c_str());
        return fail(windows::error_text(error));
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        DWORD n = 0;
        const std::size_t rest = bytes.size() - written;
        // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const auto piece = static_cast<DWORD>(rest > (1u << 30) ? (1u << 30) : rest);
        if (!::WriteFile(handle, bytes.data() + written, piece, &n, nullptr)) return failed(::GetLastError());
        written += n;
    }
    if (!::FlushFileBuffers(handle)) return failed(::GetLastError());
    if (!::CloseHandle(handle)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(file.c_str());
        return fail(windows::error_text(error));
    }
    return true;
}

Result<void> FileSteps::rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) const {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail(windows::last_error_text());
    }
    return {};
}

void FileSteps::remove_file(const std::filesystem::path& file) const { (void)::DeleteFileW(file.c_str()); }

}  // namespace tesk::platform
