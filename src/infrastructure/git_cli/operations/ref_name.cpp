/*
 * Validates a new name in two stages: cheap checks on the text itself, then git's own format rules
 * applied to the full reference name.
 */
#include "infrastructure/git_cli/operations/ref_name.hpp"

#include <fmt/format.h>

#include "infrastructure/git_cli/git_runner.hpp"

namespace tesk::infrastructure::git_cli {

Result<void> validate_ref_name(const std::filesystem::path& root, domain::OperationKind kind, const std::string& name) {
    const bool tag = kind == domain::OperationKind::CreateTag;
    const std::string_view word = tag ? "tag" : "branch";
    const std::string_view space = tag ? "tags" : "heads";
    const std::string invalid = fmt::format("Invalid {} name.", word);

    // Git's check would not catch a leading "-" or "HEAD", since it sees them behind "refs/heads/"
    // or "refs/tags/". A NUL would end the argument early, leaving only part of the name checked.
    if (name.empty() || name.starts_with('-') || name == "HEAD" || name.find('\0') != std::string::npos) {
        return fail(invalid);
    }
    // The full name starts with "refs/", so git never reads it as an option.
    auto checked = git_command(root, {"check-ref-format", fmt::format("refs/{}/{}", space, name)});
    if (!checked) return fail(checked.error());
    if (checked->status != 0) return fail(invalid);
    return {};
}

}  // namespace tesk::infrastructure::git_cli
