#include "infrastructure/git_cli/operations/git_operation.hpp"

#include <fmt/format.h>

#include <exception>

#include "domain/repository/snapshot_compare.hpp"
#include "domain/text/utf8.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/operations/branch_delete.hpp"
#include "infrastructure/git_cli/operations/branch_merge.hpp"
#include "infrastructure/git_cli/operations/conflict.hpp"
#include "infrastructure/git_cli/operations/operation_command.hpp"
#include "infrastructure/git_cli/operations/preconditions.hpp"
#include "infrastructure/git_cli/operations/ref_name.hpp"
#include "infrastructure/git_cli/remotes/remote_operations.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "platform/process/process.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::OperationKind;

bool is_remote_kind(OperationKind kind) {
    return kind == OperationKind::Fetch || kind == OperationKind::Pull || kind == OperationKind::Push;
}

bool targets_local_branch(OperationKind kind) {
    const auto value = static_cast<unsigned>(kind);
    return value >= static_cast<unsigned>(OperationKind::SwitchBranch) &&
           value <= static_cast<unsigned>(OperationKind::Rebase);
}

Result<std::string> run_command(const std::filesystem::path& root, const OperationCommand& command) {
    switch (command.runner) {
        case CommandRunner::Plain: return run_git(root, command.args);
        case CommandRunner::ConflictAware: return run_conflict_aware(root, command.args);
        case CommandRunner::Patch: {
            auto output = git_command(root, command.args);
            if (!output) return fail(output.error());
            if (output->status != 0) return fail(git_error_text(*output));
            return domain::text::decode_utf8_lossy(output->stdout_bytes);
        }
    }
    return fail("Unknown Git operation.");
}

// Steps 2 to 9; the caller holds the writer lock for every kind that is not read-only.
Result<std::string> run_checked(const domain::RepositorySnapshot& snapshot, OperationKind kind,
                                const std::string& target, const std::string& name) {
    const auto& root = snapshot.root;

    // 2. Remote kinds have their own checks, run under the same lock.
    if (is_remote_kind(kind)) return run_remote_operation(snapshot, kind, target, name);

    // 3. The repository must be exactly the one the user acted on.
    auto fresh = read_repository(root);
    if (!fresh) return fail(fresh.error());
    if (!domain::snapshot_equals(*fresh, snapshot)) return fail("Repository changed. Refresh history and try again.");

    // 4. The target: a local branch of the snapshot, or a full id of an existing commit.
    std::string id;
    std::string full_ref;
    if (targets_local_branch(kind)) {
        auto resolved = resolve_local_branch(snapshot, target);
        if (!resolved) return fail(resolved.error());
        full_ref = std::move(*resolved);
    } else {
        auto resolved = resolve_full_commit_id(root, target);
        if (!resolved) return fail(resolved.error());
        id = std::move(*resolved);
    }

    // 5. Read-only kinds end here.
    if (kind == OperationKind::CopyHash) return id;
    if (domain::is_read_only(kind)) {
        const auto command = operation_command(kind, id, target, full_ref, name);
        if (!command) return fail("Unknown Git operation.");
        return run_command(root, *command);
    }

    // 6. A new branch or tag name.
    if (domain::takes_name(kind)) {
        auto valid = validate_ref_name(root, kind, name);
        if (!valid) return fail(valid.error());
    }

    // 7. Nothing in progress, nothing uncommitted.
    auto clean = ensure_clean_repository(root);
    if (!clean) return fail(clean.error());

    // 8. Merge and rebase need a current branch with a commit, and another branch.
    if (kind == OperationKind::Merge || kind == OperationKind::Rebase) {
        if (!snapshot.branch) return fail("Switch to a local branch first.");
        if (*snapshot.branch == target || !snapshot.head) {
            return fail("Select a different branch and ensure HEAD has a commit.");
        }
    }

    // 9. The kind's own command.
    if (kind == OperationKind::DeleteBranch) return delete_local_branch(snapshot, target, full_ref);
    if (kind == OperationKind::Merge) return merge_local_branch(snapshot, target, full_ref);
    const auto command = operation_command(kind, id, target, full_ref, name);
    if (!command) return fail("Unknown Git operation.");
    return run_command(root, *command);
}

std::string unexpected_failure(std::string_view what) {
    return fmt::format("Git operation failed unexpectedly: {}", what);
}

}  // namespace

Result<std::string> run_git_operation(const domain::RepositorySnapshot& snapshot, OperationKind kind,
                                      const std::string& target, const std::string& name) {
    return run_git_operation(git_writer_lock(), snapshot, kind, target, name);
}

Result<std::string> run_git_operation(GitWriterLock& lock, const domain::RepositorySnapshot& snapshot,
                                      OperationKind kind, const std::string& target, const std::string& name) {
    if (static_cast<unsigned>(kind) >= static_cast<unsigned>(domain::kOperationKindCount)) {
        return fail("Unknown Git operation.");
    }
    // Exceptions end here, outside the guard's scope, so that a writer that fails this way poisons
    // the lock while it unwinds.
    try {
        // 1. Every kind but the read-only ones holds the writer lock until its result is ready.
        if (domain::is_read_only(kind)) return run_checked(snapshot, kind, target, name);
        auto guard = lock.acquire();
        if (!guard) return fail(guard.error());
        // A write is never cut short when the program quits; quitting waits for it.
        const platform::ProcessesFinishAtQuit finish_at_quit;
        return run_checked(snapshot, kind, target, name);
    } catch (const std::exception& error) {
        return fail(unexpected_failure(error.what()));
    } catch (...) {
        return fail(unexpected_failure("unknown error"));
    }
}

}  // namespace tesk::infrastructure::git_cli
