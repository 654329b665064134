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

    friend bool operator==(const ChangedFile&, const ChangedFile&) = default;
};

struct CommitDetails {
    std::string message;             // %B with trailing CR and LF removed
    std::vector<ChangedFile> files;  // ascending byte order of path

    friend bool operator==(const CommitDetails&, const CommitDetails&) = default;
};

}  // namespace tesk::domain
