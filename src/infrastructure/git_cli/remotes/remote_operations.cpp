#include "infrastructure/git_cli/remotes/remote_operations.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "domain/history/commit_hash.hpp"
#include "domain/repository/snapshot_compare.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/operations/operation_command.hpp"
#include "infrastructure/git_cli/operations/preconditions.hpp"
#include "infrastructure/git_cli/remotes/remote_commands.hpp"
#include "infrastructure/git_cli/remotes/remote_silence.hpp"
#include "infrastructure/git_cli/remotes/remote_status.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::OperationKind;
using domain::RepositorySnapshot;

constexpr std::string_view kSelectRemote = "Select a configured Git remote.";
constexpr std::string_view kCannotReadConfig = "Cannot read Git remote configuration.";
constexpr std::string_view kChanged = "Repository or remote changed. Refresh and try again.";

Result<std::string> pull(const RepositorySnapshot& snapshot, const std::string& remote) {
    const auto& root = snapshot.root;
    const std::string& branch = snapshot.upstream->branch;

    // 1. Only the upstream branch.
    auto fetched = fetch_remote(root, remote, branch);
    if (!fetched) return fail(fetched.error());

    // 2.-3. Only the remote-tracking branch may have moved meanwhile.
    auto fresh = read_repository(root);
    if (!fresh) return fail(std::string(kCannotReadConfig));
    const bool same = fresh->branch == snapshot.branch && fresh->head && fresh->head == snapshot.head &&
                      fresh->remotes == snapshot.remotes && fresh->upstream && fresh->upstream->remote == remote &&
                      fresh->upstream->branch == branch;
    if (!same) return fail(std::string(kChanged));

    // 4. The commit just fetched, by id, so nothing can move it between here and the merge.
    const auto* tracking = domain::find_reference(fresh->references, fmt::format("refs/remotes/{}/{}", remote, branch));
    if (tracking == nullptr) return fail(std::string(kChanged));

    // 5. Still clean.
    if (!ensure_clean_repository(root)) return fail(std::string(kChanged));

    // 6. A fast-forward or nothing.
    auto merged = run_git_with_message(
        root, {"-c", "submodule.recurse=false", "merge", "--ff-only", "--no-edit", "--no-autostash", tracking->object},
        "Pull failed. Only a fast-forward is allowed; check for diverged history or local changes.");
    if (!merged) return fail(merged.error());
    return std::string();
}

Result<std::string> push(const RepositorySnapshot& snapshot, const std::string& remote) {
    const auto& root = snapshot.root;

    // 1. A mirror push would replace every reference of the remote.
    auto mirror = run_git_optional(root, {"config", "--bool", "--get", fmt::format("remote.{}.mirror", remote)});
    if (!mirror) return fail(std::string(kCannotReadConfig));
    if (*mirror && **mirror == "true") return fail("Push is disabled for mirror remotes.");

    // 2.-3. Exactly one destination, the one the snapshot fingerprinted.
    auto record = read_remote_record(root, remote);
    if (!record) return fail(record.error());
    if (record->push_url_count != 1 || !domain::has_remote(snapshot.remotes, remote, record->fingerprint)) {
        return fail("Push requires one unchanged destination. Refresh and check the remote.");
    }

    // 4. HEAD's commit by id to the upstream branch, never forced, no tags. Push takes the left side
    // of a refspec for a reference name before an object id, so it gets the commit object.
    auto pushed = run_remote_git(
        root,
        {"push", "--no-force", "--no-follow-tags", "--recurse-submodules=no", "--", remote,
         fmt::format("{}:refs/heads/{}", commit_object(*snapshot.head), snapshot.upstream->branch)},
        "Push failed or was rejected. Check access and fetch before retrying; force push is disabled.");
    if (!pushed) return fail(pushed.error());
    return std::string();
}

}  // namespace

Result<std::string> run_remote_operation(const RepositorySnapshot& snapshot, OperationKind kind,
                                         const std::string& target, const std::string& name) {
    if (kind != OperationKind::Fetch && kind != OperationKind::Pull && kind != OperationKind::Push) {
        return fail("Unknown Git operation.");
    }
    const auto& root = snapshot.root;

    // 1. A remote of the snapshot, never an option.
    const bool known = std::ranges::find(snapshot.remote_names, target) != snapshot.remote_names.end();
    if (target.empty() || !name.empty() || target.starts_with('-') || !known) return fail(std::string(kSelectRemote));

    // 2. A name that can stand in a reference name, so the refspecs built from it mean what they say.
    auto checked = git_command(root, {"check-ref-format", fmt::format("refs/remotes/{}/probe", target)});
    if (!checked) return fail(checked.error());
    if (checked->status != 0) return fail(std::string(kSelectRemote));

    // 3. The repository and every remote's destinations as the user saw them.
    auto fresh = read_repository(root);
    if (!fresh) return fail(std::string(kCannotReadConfig));
    if (!domain::snapshot_equals(*fresh, snapshot)) return fail(std::string(kChanged));

    // 4. Fetch mirrors every branch of the remote.
    if (kind == OperationKind::Fetch) {
        auto fetched = fetch_remote(root, target, "*");
        if (!fetched) return fail(fetched.error());
        return std::string();
    }

    // 5.-7. Pull and Push work on the current branch's upstream, from a clean repository.
    if (!snapshot.upstream || snapshot.upstream->remote != target) {
        return fail("Select the current branch's tracking remote. Fetch first if the upstream is missing.");
    }
    if (!snapshot.head || !domain::is_full_commit_hash(*snapshot.head)) return fail(std::string(kChanged));
    if (!ensure_clean_repository(root)) {
        return fail("A clean working tree and no Git operation in progress are required.");
    }

    return kind == OperationKind::Pull ? pull(snapshot, target) : push(snapshot, target);
}

}  // namespace tesk::infrastructure::git_cli
