#pragma once
// The check of a branch or tag name the user typed, before it reaches a git command line.

#include <filesystem>
#include <string>

#include "domain/operations/operation_kind.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// CreateBranch and RenameBranch check a branch name, CreateTag a tag name: non-empty, not an
// option, not "HEAD", no NUL, and accepted by `git check-ref-format`.
Result<void> validate_ref_name(const std::filesystem::path& root, domain::OperationKind kind, const std::string& name);

}  // namespace tesk::infrastructure::git_cli
