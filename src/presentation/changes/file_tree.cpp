/*
 * Flattens a commit's changed files into the rows of an indented tree and supplies the letter and
 * accent index for each file's badge. One pass over the files is enough: each path is split into
 * components and compared with the directories of the file before it, and only the directories
 * that differ get rows. The input order is kept, so files of one directory must be adjacent for it
 * to appear once.
 */
#include "presentation/changes/file_tree.hpp"

#include <fmt/format.h>

#include <string_view>

#include "presentation/changes/changes_texts.hpp"

namespace tesk::presentation::changes {

namespace {

constexpr float kIndentStep = 12;

// The "/"-separated components of a path; an empty path is one empty file name.
std::vector<std::string_view> components(std::string_view path) {
    // There is at least one part in the result, so the caller may take back() unchecked. The parts
    // are views into the path, and empty ones are kept: "a//b" gives "a", "" and "b".
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

}  // namespace

std::vector<FileTreeRow> file_tree_rows(std::span<const domain::ChangedFile> files) {
    std::vector<FileTreeRow> rows;
    rows.reserve(files.size());
    // Holds views into the paths in files, so it stays valid from one file to the next.
    std::vector<std::string_view> previous;  // directories of the file before
    for (std::size_t i = 0; i < files.size(); ++i) {
        const domain::ChangedFile& file = files[i];
        std::vector<std::string_view> parts = components(file.path);
        const std::string_view name = parts.back();
        parts.pop_back();
        const std::size_t depth = parts.size();
        std::size_t shared = 0;
        while (shared < depth && shared < previous.size() && parts[shared] == previous[shared]) ++shared;
        // For "src/a.cpp" followed by "src/ui/b.cpp" the rows are "src/" at 12, "a.cpp" at 24,
        // "ui/" at 24 and "b.cpp" at 36; the second file shares one directory, so "src/" is not
        // repeated.
        for (std::size_t k = shared; k < depth; ++k) {
            rows.push_back({FileTreeRow::Kind::Directory, fmt::format("{}/", parts[k]),
                            kIndentStep * static_cast<float>(k) + kIndentStep, 0});
        }
        // A file with an old path shows that path in full, as in "b.cpp (from src/a.cpp)", because
        // the tree only places the new one.
        std::string text = file.old_path ? fmt::format(fmt::runtime(kRenamedFrom), name, *file.old_path)
                                         : std::string(name);
        rows.push_back({FileTreeRow::Kind::File, std::move(text), kIndentStep * static_cast<float>(depth) + kIndentStep,
                        i});
        previous = std::move(parts);
    }
    return rows;
}

bool same_changed_file(const domain::ChangedFile& a, const domain::ChangedFile& b) {
    return a.kind == b.kind && a.path == b.path && a.old_path == b.old_path;
}

char change_badge(domain::ChangeKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // The enum value is the index into the badge letters; a value beyond them falls back to the
    // last, "?".
    return index < kChangeBadges.size() ? kChangeBadges[index] : kChangeBadges.back();
}

// The result is an index into the theme's accents, so that array must reach at least index 6.
std::size_t change_badge_accent(domain::ChangeKind kind) {
    switch (kind) {
        case domain::ChangeKind::Added:
            return 3;
        case domain::ChangeKind::Deleted:
            return 1;
        case domain::ChangeKind::Renamed:
        case domain::ChangeKind::Copied:
            return 4;
        case domain::ChangeKind::Modified:
        case domain::ChangeKind::TypeChanged:
        case domain::ChangeKind::Other:
            break;
    }
    return 6;
}

}  // namespace tesk::presentation::changes
