/*
 * Reads at most `limit` bytes of a disk file through Win32 calls. Folders are sorted out by their
 * attributes before the open, devices and pipes by the handle's type after it, and only then are
 * bytes read.
 */
#include "platform/files/bounded_read.hpp"

#include <windows.h>

#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"

namespace tesk::platform {

Result<BoundedRead> read_file_bounded(const std::filesystem::path& path, std::size_t limit) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return BoundedRead{};
        return fail(windows::error_text(error));
    }
    // CreateFileW without backup semantics fails on a folder, which would turn kNotRegular into an
    // error.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return BoundedRead{BoundedRead::Kind::kNotRegular, {}};
    // Full sharing lets other processes go on writing, renaming or deleting the file during the
    // read.
    windows::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        // The file can vanish between the attribute query and the open; that still counts as
        // missing.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return BoundedRead{};
        return fail(windows::error_text(error));
    }
    // A device or a pipe under that name is not a file to read.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return BoundedRead{BoundedRead::Kind::kNotRegular, {}};
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        DWORD got = 0;
        const std::size_t rest = limit - filled;
        // ReadFile takes a DWORD count, so one call asks for at most 1 GiB.
        const auto want = static_cast<DWORD>(rest > (1u << 30) ? (1u << 30) : rest);
        if (!::ReadFile(file.get(), bytes.data() + filled, want, &got, nullptr)) return fail(windows::last_error_text());
        if (got == 0) break;
        filled += got;
    }
    // Cuts off the zero filler beyond the bytes that were read.
    bytes.resize(filled);
    return BoundedRead{BoundedRead::Kind::kRead, std::move(bytes)};
}

std::FILE* open_for_reading(const std::filesystem::path& path) { return ::_wfopen(path.c_str(), L"rb"); }

}  // namespace tesk::platform
