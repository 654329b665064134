/*
 * Decides from git's answers and the caller's snapshot whether an operation may start. Resolving a
 * commit and checking for a clean tree each run git first and hand the result to a separate
 * function that judges it without running git. A local branch is looked up in the snapshot alone.
 * Each check stops at its first failure and returns that as the error.
 */
#include "infrastructure/git_cli/operations/preconditions.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <system_error>

#include "domain/history/commit_hash.hpp"
#include "domain/text/path_text.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

constexpr std::string_view kLocalBranchPrefix = "refs/heads/";

// Folds only A to Z, whatever the locale, so "ABC1" equals "abc1".
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string in_progress(std::string_view what) {
    return fmt::format("Git operation in progress ({}). Finish or abort it first.", what);
}

// Whether anything (a file, a directory, even a dangling link) is at the path.
Result<bool> entry_exists(const std::filesystem::path& path) {
    // symlink_status looks at the link itself; status would follow it and report a dangling one as
    // not found.
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (!error) return status.type() != std::filesystem::file_type::not_found;
    // A missing path can also arrive as an error code. Other errors, such as denied permission,
    // must fail the check, not pass as absence.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return false;
    return fail(fmt::format("Cannot check Git state: {}", error.message()));
}

}  // namespace

Result<std::string> resolve_full_commit_id(const std::filesystem::path& root, const std::string& id) {
    if (!domain::is_full_commit_hash(id)) return fail("Expected a full commit hash.");
    return resolved_commit_id(run_git(root, {"rev-parse", "--verify", "--end-of-options", id + "^{commit}"}), id);
}

Result<std::string> resolved_commit_id(Result<std::string> resolved, std::string_view id) {
    if (!resolved) return fail(fmt::format("Commit is unavailable. Refresh history. {}", resolved.error()));
    // The id of an annotated tag object passes the hash check, but "^{commit}" peels it to the
    // commit's different id, so it is refused here.
    if (!equal_ignoring_ascii_case(*resolved, id)) return fail("Target is not a full commit ID.");
    return std::move(*resolved);
}

Result<std::string> resolve_local_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name) {
    std::string full_ref = std::string(kLocalBranchPrefix) + short_name;
    const bool usable_name = !short_name.empty() && !short_name.starts_with('-') && short_name != "HEAD";
    if (usable_name) {
        for (const auto& reference : snapshot.references) {
            // The whole name is compared: "main" matches "refs/heads/main", not a tag or remote
            // branch called main.
            if (reference.name == full_ref && reference.symref.empty() && reference.commit) return full_ref;
        }
    }
    return fail("Select an existing local branch by its short name.");
}

Result<void> ensure_clean_repository(const std::filesystem::path& root) {
    // 1. An operation that Git records with its marker files.
    auto state = read_operation_state(root);
    if (!state) return fail(state.error());
    // The outer result says whether the state could be read, the inner optional names the
    // operation under way.
    if (*state) return fail(in_progress(**state));

    // 2.-3. Bisect and a held index lock leave only a file behind.
    auto git_dir = run_git_path_text(root, {"rev-parse", "--absolute-git-dir"});
    // Git is asked because in a linked worktree ".git" is a file, so the markers are not under
    // root/.git.
    if (!git_dir) return fail(git_dir.error());
    for (const char* marker : {"BISECT_START", "index.lock"}) {
        auto exists = entry_exists(domain::path_from_utf8(*git_dir) / marker);
        if (!exists) return fail(exists.error());
        if (*exists) return fail(in_progress(marker));
    }

    // 4. Nothing staged, modified or untracked.
    return clean_status(run_git(root, {"status", "--porcelain=v1", "--untracked-files=normal", "--ignore-submodules=none"}));
}

Result<void> clean_status(const Result<std::string>& status) {
    if (!status) return fail(status.error());
    if (!status->empty()) {
        return fail("Working tree or index is not clean. Commit or stash changes, including untracked files, first.");
    }
    return {};
}

}  // namespace tesk::infrastructure::git_cli
