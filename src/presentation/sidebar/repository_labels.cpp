/*
 * Derives display text from the snapshot's root path and from which of its optional branch and
 * head are set, which gives four label cases.
 */
#include "presentation/sidebar/repository_labels.hpp"

#include <fmt/format.h>

#include "domain/text/utf8.hpp"
#include "presentation/sidebar/sidebar_texts.hpp"

namespace tesk::presentation::sidebar {

std::string repository_name(const domain::RepositorySnapshot& snapshot) {
    const std::filesystem::path& root = snapshot.root;
    // A root written with a trailing separator still names its folder.
    std::filesystem::path name = root.filename();
    if (name.empty()) name = root.parent_path().filename();
    // For "/" both attempts come out empty, so the whole root is shown.
    if (name.empty()) return domain::text::decode_utf8_lossy(root.string());
    return domain::text::decode_utf8_lossy(name.string());
}

std::string branch_label(const domain::RepositorySnapshot& snapshot) {
    if (!snapshot.branch) {
        if (!snapshot.head) return std::string(kNoHead);
        // A head shorter than 12 characters is shown whole, as substr stops at the end.
        return fmt::format(fmt::runtime(kDetachedHead), snapshot.head->substr(0, 12));
    }
    if (!snapshot.head) return fmt::format(fmt::runtime(kUnbornBranch), *snapshot.branch);
    return *snapshot.branch;
}

}  // namespace tesk::presentation::sidebar
