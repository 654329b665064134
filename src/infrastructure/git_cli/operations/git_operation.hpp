#pragma once
// The guarded run of one Git operation: the repository must still be the one the user saw, the
// target and name must check out, and a writing operation must find the repository clean, all
// while holding the process-wide Git writer lock.

#include <string>

#include "domain/operations/operation_kind.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/operations/git_writer_lock.hpp"

namespace tesk::infrastructure::git_cli {

// Uses the process-wide Git writer lock.
Result<std::string> run_git_operation(const domain::RepositorySnapshot& snapshot, domain::OperationKind kind,
                                      const std::string& target, const std::string& name);

// As above with a given lock, so that contention and poisoning can be shown in isolation.
Result<std::string> run_git_operation(GitWriterLock& lock, const domain::RepositorySnapshot& snapshot,
                                      domain::OperationKind kind, const std::string& target, const std::string& name);

}  // namespace tesk::infrastructure::git_cli
