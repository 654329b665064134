#pragma once
// The changed files of a commit as a small directory tree: one directory row for every directory
// the file before did not share, then the file row, indented by depth.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "domain/details/commit_details.hpp"

namespace tesk::presentation::changes {

struct FileTreeRow {
    enum class Kind : unsigned char { Directory, File };
    Kind kind = Kind::File;
    std::string text;        // "name/" for a directory; the file name or "name (from old)" for a file
    float indent = 0;        // left padding in px
    std::size_t file = 0;    // index into the files (file rows only)

    friend bool operator==(const FileTreeRow&, const FileTreeRow&) = default;
};

// One pass over the files in their stored order, comparing each file's directories with those of
// the file just before it only.
std::vector<FileTreeRow> file_tree_rows(std::span<const domain::ChangedFile> files);

// The same change of the same file: kind, path and old path all equal.
bool same_changed_file(const domain::ChangedFile& a, const domain::ChangedFile& b);

// The badge letter of a change kind ("AMDRCT?").
char change_badge(domain::ChangeKind kind);
// The accent index of a change kind's badge colour.
std::size_t change_badge_accent(domain::ChangeKind kind);

}  // namespace tesk::presentation::changes
