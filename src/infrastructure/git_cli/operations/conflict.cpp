/*
 * Runs a git command and, when it exits non-zero, reads the conflicted paths to choose between
 * advice on continuing or aborting and a plain failure text.
 */
#include "infrastructure/git_cli/operations/conflict.hpp"

#include <fmt/format.h>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"

namespace tesk::infrastructure::git_cli {

Result<std::string> run_conflict_aware(const std::filesystem::path& root, const std::vector<std::string>& args) {
    auto output = git_command(root, args);
    if (!output) return fail(output.error());
    if (output->status == 0) return git_stdout_text(*output);

    // Calling front() on an empty vector is undefined, so empty args give an empty name.
    const std::string subcommand = args.empty() ? std::string() : args.front();
    // A non-zero status alone does not mean a conflict, so the paths are read once the command has
    // ended.
    return fail(conflict_failure(subcommand, git_error_text(*output), read_conflicted_paths(root)));
}

std::string conflict_failure(std::string_view subcommand, std::string_view details,
                             const Result<std::vector<std::string>>& conflicted) {
    if (conflicted && !conflicted->empty()) {
        return fmt::format(
            "Conflict during git {0}. Resolve and stage the files, then run git {0} --continue, or run git {0} "
            "--abort.\n{1}",
            subcommand, details);
    }
    return fmt::format("git {} failed: {}", subcommand, details);
}

}  // namespace tesk::infrastructure::git_cli
