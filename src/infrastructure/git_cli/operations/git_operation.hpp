#pragma once

#include <string>

#include "domain/operations/operation_kind.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

Result<std::string> run_git_operation(const domain::RepositorySnapshot& snapshot, domain::OperationKind kind,
                                      const std::string& target, const std::string& name);

}  // namespace tesk::infrastructure::git_cli
