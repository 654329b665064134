#pragma once
// Files created so that nobody else's file is ever opened in their place: relative to a folder
// descriptor the caller holds, exclusively (an existing name is an error), without following a
// symbolic link, readable and writable by the owner only, close-on-exec.
//
// On Windows a descriptor is the C runtime's, over a file handle. A folder is held open without
// delete sharing, so nobody can rename or remove it while it is the base of these calls; names are
// resolved against its path, and files are opened with the sharing each call names.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/result.hpp"
#include "platform/files/unique_fd.hpp"

namespace tesk::platform {

// Opens a folder for use as the base of the calls below. The error is the system's text.
Result<UniqueFd> open_directory(const std::filesystem::path& folder);

// Creates `name` in the folder with mode 0600, open for reading and writing. The error is the
// system's text (an existing name gives the text for EEXIST).
Result<UniqueFd> create_exclusive(int folder_fd, const std::string& name);

struct TemporaryFile {
    UniqueFd fd;
    std::string name;  // the prefix (".tmp" unless the caller names one) and 6 random letters and digits
};

// What a temporary file is for: a copy that takes a real name later, or scratch data that is
// deleted when done (on Windows created with the temporary attribute, so the system keeps it in
// memory where it can instead of writing it out).
enum class TemporaryUse { kCopy, kScratch };

// A new file with a fresh temporary name in the folder, retried on a name collision. On Linux it
// stays locked (flock) while it is open, which tells a running copy's file from a leftover
// (platform/files/leftovers.hpp).
Result<TemporaryFile> create_temporary_file(int folder_fd, TemporaryUse use = TemporaryUse::kCopy,
                                            std::string_view prefix = ".tmp");

// Opens an existing file in the folder for reading only, without following a symbolic link.
Result<UniqueFd> open_read_only(int folder_fd, const std::string& name);

// Flushes the file's data to the disk.
Result<void> flush_file(int fd);

// Moves the file position to the start.
Result<void> rewind_file(int fd);

// Removes `name` from the folder; a missing name is no error and failures are ignored.
void remove_quietly(int folder_fd, const std::string& name);

// Reads up to `buffer.size()` bytes from the file's position; 0 at its end. The error is the
// system's text.
Result<std::size_t> read_some(int fd, std::span<char> buffer);

// Writes all of `bytes` at the file's position. The error is the system's text.
Result<void> write_all(int fd, std::span<const char> bytes);

// Whether `name` exists in the folder (a link counts as itself and is never followed). The error
// is the system's text.
Result<bool> exists_in(int folder_fd, const std::string& name);

// Removes `name` from the folder. The error is the system's text.
Result<void> remove_in(int folder_fd, const std::string& name);

// The path of an open file or folder, as the system knows it now; nullopt when it cannot say.
std::optional<std::filesystem::path> path_of(int fd);

// Lets the file's owner run it (a program started from its descriptor needs the execute bit on
// Linux; Windows has no such bit, and there it does nothing).
Result<void> make_owner_executable(int fd);

// Renames `from` to `to` in the same or another folder, failing (with the system's text for an
// existing file) instead of replacing `to`. Where the file system refuses the atomic form, the
// file is linked under the new name (which also refuses an existing one) and the old name removed.
Result<void> rename_no_replace(int from_folder, const std::string& from, int to_folder, const std::string& to);

}  // namespace tesk::platform
