#include "infrastructure/git_cli/operations/branch_delete.hpp"

#include <fmt/format.h>

#include "infrastructure/git_cli/git_runner.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

constexpr std::string_view kRemotesPrefix = "refs/remotes/";
constexpr std::string_view kHeadSuffix = "/HEAD";

}  // namespace

bool is_default_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name,
                       const std::optional<std::string>& configured_default) {
    if (short_name == "main" || short_name == "master" || short_name == "trunk") return true;
    if (configured_default && *configured_default == short_name) return true;
    for (const auto& reference : snapshot.references) {
        const std::string_view name = reference.name;
        // The remote's name lies between the prefix and the suffix: refs/remotes/HEAD is no remote's HEAD.
        if (name.size() < kRemotesPrefix.size() + kHeadSuffix.size() || !name.starts_with(kRemotesPrefix) ||
            !name.ends_with(kHeadSuffix)) {
            continue;
        }
        // refs/remotes/origin/HEAD -> refs/remotes/origin/{short}
        const std::string_view remote_prefix = name.substr(0, name.size() - kHeadSuffix.size());
        if (reference.symref == fmt::format("{}/{}", remote_prefix, short_name)) return true;
    }
    return false;
}

Result<std::string> delete_local_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name,
                                        const std::string& full_ref) {
    // 1. The branch checked out.
    if (snapshot.branch == short_name) return fail("Cannot delete the current branch.");

    // 2.-3. Any default branch, local or of a remote.
    auto configured = run_git_optional(snapshot.root, {"config", "--get", "init.defaultBranch"});
    if (!configured) return fail(configured.error());
    if (is_default_branch(snapshot, short_name, *configured)) return fail("Cannot delete a default branch.");

    // 4. Only a branch whose commits HEAD already has.
    auto merged = git_command(snapshot.root, {"merge-base", "--is-ancestor", full_ref, "HEAD"});
    if (!merged) return fail(merged.error());
    if (merged->status == 1) return fail(fmt::format("Branch {} is not merged into HEAD.", short_name));
    if (merged->status != 0) return fail(git_error_text(*merged));

    // 5. `-d` rather than `-D`: git refuses again if the branch is not merged after all.
    return run_git(snapshot.root, {"branch", "-d", "--", short_name});
}

}  // namespace tesk::infrastructure::git_cli
