#include "infrastructure/git_cli/operations/git_operation.hpp"

namespace tesk::infrastructure::git_cli {

Result<std::string> run_git_operation(const domain::RepositorySnapshot&, domain::OperationKind, const std::string&,
                                      const std::string&) {
    return fail("Git operations are not available yet");
}

}  // namespace tesk::infrastructure::git_cli
