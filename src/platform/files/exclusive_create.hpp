#pragma once
// Files created so that nobody else's file is ever opened in their place: relative to a folder
// descriptor the caller holds, exclusively (an existing name is an error), without following a
// symbolic link, readable and writable by the owner only, close-on-exec.

#include <filesystem>
#include <string>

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
    std::string name;  // ".tmp" and 6 random letters and digits
};

// A new file with a fresh temporary name in the folder, retried on a name collision.
Result<TemporaryFile> create_temporary_file(int folder_fd);

// Opens an existing file in the folder for reading only, without following a symbolic link.
Result<UniqueFd> open_read_only(int folder_fd, const std::string& name);

// Flushes the file's data to the disk.
Result<void> flush_file(int fd);

// Moves the file position to the start.
Result<void> rewind_file(int fd);

// Removes `name` from the folder; a missing name is no error and failures are ignored.
void remove_quietly(int folder_fd, const std::string& name);

// Renames `from` to `to` in the same or another folder, failing (with the system's text for an
// existing file) instead of replacing `to`. Where the file system refuses the atomic form, the
// file is linked under the new name (which also refuses an existing one) and the old name removed.
Result<void> rename_no_replace(int from_folder, const std::string& from, int to_folder, const std::string& to);

}  // namespace tesk::platform
