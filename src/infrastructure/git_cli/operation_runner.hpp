#pragma once

#include <string>

#include "domain/operations/operation_kind.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

class OperationRunner {
public:
    virtual ~OperationRunner() = default;

    // Runs one guarded operation against the snapshot the user acted on; `name` is empty when the
    // kind takes none. The value is the kind's output text.
    virtual Result<std::string> run_git_operation(const domain::RepositorySnapshot& snapshot,
                                                  domain::OperationKind kind, const std::string& target,
                                                  const std::string& name) const = 0;
};

}  // namespace tesk::infrastructure::git_cli
