#pragma once
// The checks a Git operation passes before it runs: the target is a real commit or local branch,
// and a writing operation finds the repository clean with nothing in progress.

#include <filesystem>
#include <string>
#include <string_view>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// A full 40 or 64 digit id of an existing commit; the value is the id as git prints it.
Result<std::string> resolve_full_commit_id(const std::filesystem::path& root, const std::string& id);

// The rev-parse answer for `id`: its failure is "Commit is unavailable. Refresh history. {}", an
// answer that is not `id` (ASCII case aside) "Target is not a full commit ID.".
Result<std::string> resolved_commit_id(Result<std::string> resolved, std::string_view id);

// The full reference name "refs/heads/{short}" of an existing, non-symbolic local branch of the
// snapshot.
Result<std::string> resolve_local_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name);

// No operation in progress (including bisect and a held index.lock) and nothing to commit, not
// even an untracked file.
Result<void> ensure_clean_repository(const std::filesystem::path& root);

// The `status --porcelain` text as run_git gives it: anything in it is a change.
Result<void> clean_status(const Result<std::string>& status);

}  // namespace tesk::infrastructure::git_cli
