#pragma once
// Replacing a file so that readers see either the old content or the new, never a mix: the bytes
// go to a temporary ".tmp" + 6 random letters and digits in the target's folder, are flushed to the
// disk, and the temporary file is then renamed over the target.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "domain/result.hpp"

namespace tesk::platform {

// The file-system steps an atomic write is made of. The default is the real file system; tests
// derive from it to make one step fail on demand.
class FileSteps {
public:
    virtual ~FileSteps() = default;

    // Creates `folder` and every missing folder above it; an existing folder is fine.
    virtual Result<void> create_directories(const std::filesystem::path& folder) const;
    // The permission bits of `file`; none when there is no such file or it is not a regular file
    // (a link is not followed: its target's mode says nothing about the file that replaces it).
    virtual std::optional<std::filesystem::perms> file_mode(const std::filesystem::path& file) const;
    // Creates `file`, which must not exist yet, with the permission bits `mode` (exactly, whatever
    // the umask says) or else the usual 0644 less the umask, writes `bytes` into it and flushes it
    // to the disk. The value is false (and nothing is created) when the name is taken.
    virtual Result<bool> write_new_file(const std::filesystem::path& file, std::string_view bytes,
                                        std::optional<std::filesystem::perms> mode) const;
    // Renames `from` to `to`, replacing an existing `to`.
    virtual Result<void> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // Removes a file; a missing file is no error and failures are ignored (clean-up only).
    virtual void remove_file(const std::filesystem::path& file) const;
};

// The real file system.
const FileSteps& system_file_steps();

// Writes `bytes` to `target` atomically. The target's folder must exist. The new file gets `mode`
// when one is given; otherwise a regular file it replaces keeps its permission bits (a file only its
// owner may read stays so). Whatever was at the path (a link too) is replaced by a regular file. On
// failure the target is unchanged and no temporary file is left; the error is the operating
// system's text.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                   const FileSteps& steps = system_file_steps(),
                                   std::optional<std::filesystem::perms> mode = std::nullopt);

// The operating system's text for an errno value.
std::string os_error_text(int code);

}  // namespace tesk::platform
