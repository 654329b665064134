// `git diff --name-status -z` output: records of a status and one path (two for renames and copies),
// every field ended by NUL. The parse equals a plain walk over the pieces, and the sort puts the
// files in byte order of their paths, keeping Git's order among equal paths.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/git_cli/name_status_parser.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace git = tesk::infrastructure::git_cli;
using tesk::domain::ChangedFile;
using tesk::domain::ChangeKind;

struct Outcome {
    std::vector<ChangedFile> files;
    std::string error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

ChangeKind plain_kind(std::string_view status) {
    if (status.empty()) return ChangeKind::Other;
    switch (status[0]) {
        case 'A': return ChangeKind::Added;
        case 'M': return ChangeKind::Modified;
        case 'D': return ChangeKind::Deleted;
        case 'R': return ChangeKind::Renamed;
        case 'C': return ChangeKind::Copied;
        case 'T': return ChangeKind::TypeChanged;
        default: return ChangeKind::Other;
    }
}

Outcome plain_parse(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.back() != '\0') return {{}, "Incomplete file change record"};
    const auto pieces = tesk::fuzz::plain_split(bytes.substr(0, bytes.size() - 1), '\0');
    Outcome out;
    std::size_t i = 0;
    while (true) {
        // Nothing left to start a record: only one empty piece remains.
        if (i + 1 == pieces.size() && pieces[i].empty()) return {{}, "Missing changed path"};
        const ChangeKind kind = plain_kind(pieces[i]);
        if (i + 1 == pieces.size()) return {{}, "Missing changed path"};
        // Paths are decoded; Git's bytes are kept beside a path only when decoding replaced some.
        const auto set = [](std::string& text, std::optional<std::string>& raw, const std::string& piece) {
            text = tesk::fuzz::plain_lossy(piece);
            if (!tesk::fuzz::plain_valid(piece)) raw = piece;
        };
        ChangedFile file;
        file.kind = kind;
        set(file.path, file.path_bytes, pieces[i + 1]);
        i += 2;
        if (kind == ChangeKind::Renamed || kind == ChangeKind::Copied) {
            if (i == pieces.size()) return {{}, "Missing rename destination"};
            file.old_path = file.path;
            file.old_path_bytes = file.path_bytes;
            file.path_bytes.reset();
            set(file.path, file.path_bytes, pieces[i]);
            ++i;
        }
        out.files.push_back(std::move(file));
        if (i == pieces.size()) return out;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Outcome got;
    if (auto parsed = git::parse_name_status(bytes)) {
        got.files = std::move(*parsed);
    } else {
        got.error = parsed.error();
    }
    FUZZ_CHECK(got == plain_parse(bytes));
    for (const auto& file : got.files) {
        FUZZ_CHECK(file.old_path.has_value() ==
                   (file.kind == ChangeKind::Renamed || file.kind == ChangeKind::Copied));
    }

    // Byte order of paths; equal paths keep their order. Each file is tagged with its position so
    // that the check sees the order among equal paths.
    std::vector<ChangedFile> sorted = got.files;
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i].old_path = std::to_string(i);
    git::sort_changed_files(sorted);
    FUZZ_CHECK(sorted.size() == got.files.size());
    std::vector<bool> seen(sorted.size(), false);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::size_t from = std::stoul(*sorted[i].old_path);
        FUZZ_CHECK(from < got.files.size() && !seen[from]);
        seen[from] = true;
        FUZZ_CHECK(sorted[i].path == got.files[from].path);
        if (i == 0) continue;
        const auto& a = sorted[i - 1].path;
        const auto& b = sorted[i].path;
        // Unsigned byte order, written out rather than borrowed from std::string.
        const bool ordered = std::lexicographical_compare(
            b.begin(), b.end(), a.begin(), a.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
        FUZZ_CHECK(!ordered);
        if (a == b) FUZZ_CHECK(std::stoul(*sorted[i - 1].old_path) < from);
    }

    // The status letter on its own.
    FUZZ_CHECK(git::change_kind_from_status(bytes) == plain_kind(bytes));
    return 0;
}
