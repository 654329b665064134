/*
 * Offers the folder-relative file calls on Windows, where the Win32 functions used here take whole
 * paths. child_path asks the system for the held folder's path and appends a checked name, and the
 * calls that take a name go through it. Handles that are opened become C runtime descriptors
 * through adopt_handle, and handle_of leads back to the handle for reading, writing and flushing.
 * The folder descriptor must stay open between calls, since holding it is what keeps the path
 * valid.
 */
#include "platform/files/exclusive_create.hpp"

#include <windows.h>
#include <io.h>

#include <algorithm>

#include "platform/files/atomic_write.hpp"
#include "platform/files/windows/file_handles.hpp"
#include "platform/random/random.hpp"
#include "platform/windows/system_error.hpp"

namespace tesk::platform {

namespace {

// Fails when the folder's path cannot be found or the name is not a plain one, so callers return
// its error before they touch the disk.
Result<std::filesystem::path> child_path(int folder_fd, const std::string& name) {
    auto folder = windows::handle_path(windows::handle_of(folder_fd));
    if (!folder) return fail(windows::last_error_text());
    // A name is one component in the folder: no separators, no stream suffix, no "..".
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) {
        return fail(windows::error_text(ERROR_INVALID_NAME));
    }
    // The bytes go through u8string so that they are converted as UTF-8, not in the legacy code
    // page.
    return *folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Creates a new file (never opening an existing one, link or not), readable and writable. Other
// handles may read it, and the creator may delete it while it is open.
Result<UniqueFd> create_new(int folder_fd, const std::string& name, DWORD& error,
                            DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    auto path = child_path(folder_fd, name);
    if (!path) return std::unexpected(path.error());
    HANDLE handle = ::CreateFileW(path->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The number is handed out beside the text because create_temporary_file has to tell a
        // collision from other failures. It is left alone when child_path or adopt_handle fails.
        error = ::GetLastError();
        return fail(windows::error_text(error));
    }
    return windows::adopt_handle(handle, false);
}

}  // namespace

void UniqueFd::reset(int fd) {
    // _close also closes the Windows handle under the descriptor, so that handle must not be
    // closed separately.
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = fd;
}

Result<UniqueFd> open_directory(const std::filesystem::path& folder) {
    // Without FILE_SHARE_DELETE nobody can rename or remove the folder while it is held.
    HANDLE handle = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail(windows::last_error_text());
    BY_HANDLE_FILE_INFORMATION info{};
    // FILE_FLAG_BACKUP_SEMANTICS permits opening a folder but does not demand one: a plain file
    // opens too, and is turned away here.
    if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(handle);
        return fail(windows::error_text(ERROR_DIRECTORY));
    }
    return windows::adopt_handle(handle, true);
}

Result<UniqueFd> create_exclusive(int folder_fd, const std::string& name) {
    DWORD error = 0;
    // The number is not needed here; the text is already in the result.
    return create_new(folder_fd, name, error);
}

Result<TemporaryFile> create_temporary_file(int folder_fd, TemporaryUse use, std::string_view prefix) {
    const DWORD attributes = use == TemporaryUse::kScratch ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_NORMAL;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(prefix) + random_alphanumerics(6);
        DWORD error = 0;
        auto created = create_new(folder_fd, name, error, attributes);
        if (created) return TemporaryFile{std::move(*created), std::move(name)};
        // A collision draws a new name. Anything else ends the loop, including a refused prefix or
        // a failed adoption, where error is still 0.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return std::unexpected(created.error());
    }
    return fail(windows::error_text(ERROR_FILE_EXISTS));
}

Result<UniqueFd> open_read_only(int folder_fd, const std::string& name) {
    auto path = child_path(folder_fd, name);
    if (!path) return std::unexpected(path.error());
    // Sharing with readers only: while this handle is open nobody can write, rename or delete the
    // file. A link is opened as itself and refused, never followed.
    HANDLE handle = ::CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail(windows::last_error_text());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        // Taken before CloseHandle, which may overwrite the last error.
        const auto text = windows::last_error_text();
        ::CloseHandle(handle);
        return fail(text);
    }
    // FILE_FLAG_OPEN_REPARSE_POINT makes the attributes describe the link, not its target, so this
    // test can see it.
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        ::CloseHandle(handle);
        return fail(windows::error_text(ERROR_CANT_ACCESS_FILE));
    }
    return windows::adopt_handle(handle, true);
}

Result<void> flush_file(int fd) {
    // FlushFileBuffers needs a handle with write access, so a descriptor from open_read_only fails
    // here.
    if (!::FlushFileBuffers(windows::handle_of(fd))) return fail(windows::last_error_text());
    return {};
}

Result<void> rewind_file(int fd) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(windows::handle_of(fd), start, nullptr, FILE_BEGIN)) return fail(windows::last_error_text());
    return {};
}

void remove_quietly(int folder_fd, const std::string& name) {
    // A name that child_path refuses is ignored like any other failure.
    if (auto path = child_path(folder_fd, name)) (void)::DeleteFileW(path->c_str());
}

Result<std::size_t> read_some(int fd, std::span<char> buffer) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count. A larger buffer is filled only up to 1 GiB per call, and the
    // caller sees that in the returned size.
    const auto want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    if (!::ReadFile(windows::handle_of(fd), buffer.data(), want, &got, nullptr)) {
        const DWORD error = ::GetLastError();
        // On a pipe, a writer that has closed its end counts as the end of the data, not as an
        // error.
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return std::size_t{0};
        return fail(windows::error_text(error));
    }
    return static_cast<std::size_t>(got);
}

Result<void> write_all(int fd, std::span<const char> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(windows::handle_of(fd), bytes.data(), piece, &written, nullptr)) {
            return fail(windows::last_error_text());
        }
        // Moves on by what was really written: 3 GiB takes three rounds of at most 1 GiB, and
        // empty input never enters the loop.
        bytes = bytes.subspan(written);
    }
    return {};
}

std::optional<std::filesystem::path> path_of(int fd) { return windows::handle_path(windows::handle_of(fd)); }

Result<void> make_owner_executable(int /*fd*/) { return {}; }

Result<void> rename_no_replace(int from_folder, const std::string& from, int to_folder, const std::string& to) {
    // The move goes by path, yet works while the file is still open from create_new, which shares
    // delete access. Folders on different volumes make it fail, as copying is not allowed.
    auto source = child_path(from_folder, from);
    if (!source) return std::unexpected(source.error());
    auto target = child_path(to_folder, to);
    if (!target) return std::unexpected(target.error());
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    if (!::MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_WRITE_THROUGH)) {
        return fail(windows::last_error_text());
    }
    return {};
}

Result<bool> exists_in(int folder_fd, const std::string& name) {
    auto path = child_path(folder_fd, name);
    if (!path) return std::unexpected(path.error());
    // The attributes are those of the name itself, so a link whose target is gone still exists.
    if (::GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    // Only these two codes mean absence; others, such as access denied, leave the question open
    // and are returned as errors.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    return fail(windows::error_text(error));
}

Result<void> remove_in(int folder_fd, const std::string& name) {
    auto path = child_path(folder_fd, name);
    if (!path) return std::unexpected(path.error());
    // Unlike remove_quietly, a missing name is an error here.
    if (!::DeleteFileW(path->c_str())) return fail(windows::last_error_text());
    return {};
}

}  // namespace tesk::platform
