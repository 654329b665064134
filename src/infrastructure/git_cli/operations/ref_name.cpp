#include "infrastructure/git_cli/operations/ref_name.hpp"

#include <fmt/format.h>

#include "domain/operations/ref_name_rules.hpp"
#include "infrastructure/git_cli/git_runner.hpp"

namespace tesk::infrastructure::git_cli {

Result<void> validate_ref_name(const std::filesystem::path& root, domain::OperationKind kind, const std::string& name) {
    if (auto refused = domain::ref_name_refusal(kind, name)) return fail(std::move(*refused));
    const std::string_view space = kind == domain::OperationKind::CreateTag ? "tags" : "heads";
    // The full name starts with "refs/", so git never reads it as an option.
    auto checked = git_command(root, {"check-ref-format", fmt::format("refs/{}/{}", space, name)});
    if (!checked) return fail(checked.error());
    if (checked->status != 0) return fail(domain::invalid_ref_name_text(kind));
    return {};
}

}  // namespace tesk::infrastructure::git_cli
