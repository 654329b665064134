#pragma once
// The git command line of each operation kind that runs a single command.

#include <optional>
#include <string>
#include <vector>

#include "domain/operations/operation_kind.hpp"

namespace tesk::infrastructure::git_cli {

enum class CommandRunner : std::uint8_t {
    Plain,          // run_git: git's output, or its error text
    ConflictAware,  // run_conflict_aware: may stop on a conflict
    Patch,          // git_command: standard output decoded, not trimmed
};

struct OperationCommand {
    std::vector<std::string> args;
    CommandRunner runner = CommandRunner::Plain;
};

// A verified full id as a revision that names the commit object only: "{id}^{commit}". Git reads a
// bare id as a reference first in some places (a branch or tag named exactly like the id), and a
// name with "^{" in it can be no reference.
std::string commit_object(const std::string& id);

// `id` is the verified commit id for the commit kinds; `short_name` and `full_ref` are the local
// branch for the branch kinds; `name` is the new branch, tag or branch name. No value for the kinds
// that run no single command (CopyHash, DeleteBranch, Merge and the remote kinds).
std::optional<OperationCommand> operation_command(domain::OperationKind kind, const std::string& id,
                                                  const std::string& short_name, const std::string& full_ref,
                                                  const std::string& name);

}  // namespace tesk::infrastructure::git_cli
