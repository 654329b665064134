#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk::domain {

// Numbered as fixed: the changed-files list indexes its badge text "AMDRCT?" with it.
enum class ChangeKind : std::uint8_t {
    Added = 0,
    Modified = 1,
    Deleted = 2,
    Renamed = 3,
    Copied = 4,
    TypeChanged = 5,
    Other = 6,
};

struct ChangedFile {
    std::string path;                     // destination path of a rename or copy
    std::optional<std::string> old_path;  // source path of a rename or copy only
    ChangeKind kind = ChangeKind::Other;
    // Git's own bytes of `path` and `old_path`, kept only where they are not valid UTF-8 (the texts
    // above then hold U+FFFD in their place). Git is always given the bytes: the decoded text
    // names no file.
    std::optional<std::string> path_bytes{};
    std::optional<std::string> old_path_bytes{};

    // The path as Git wrote it.
    [[nodiscard]] const std::string& git_path() const { return path_bytes ? *path_bytes : path; }
    [[nodiscard]] std::optional<std::string> git_old_path() const {
        if (old_path_bytes) return old_path_bytes;
        return old_path;
    }

    friend bool operator==(const ChangedFile&, const ChangedFile&) = default;
};

struct CommitDetails {
    std::string message;             // %B with trailing CR and LF removed
    std::vector<ChangedFile> files;  // ascending byte order of path

    friend bool operator==(const CommitDetails&, const CommitDetails&) = default;
};

}  // namespace tesk::domain
