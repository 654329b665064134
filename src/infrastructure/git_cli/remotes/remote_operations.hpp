#pragma once
// Fetch, Pull and Push of one configured remote, run under the Git writer lock. Each re-checks that
// the repository and the remote's destinations are still the ones the user saw.

#include <string>

#include "domain/operations/operation_kind.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// `target` is a remote name and `name` must be empty. Fetch mirrors every branch of the remote;
// Pull fetches the upstream branch and fast-forwards to the commit it fetched; Push sends HEAD to
// the upstream branch without force, to exactly one unchanged destination. The value is empty.
Result<std::string> run_remote_operation(const domain::RepositorySnapshot& snapshot, domain::OperationKind kind,
                                         const std::string& target, const std::string& name);

}  // namespace tesk::infrastructure::git_cli
