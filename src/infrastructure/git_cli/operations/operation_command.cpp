#include "infrastructure/git_cli/operations/operation_command.hpp"

namespace tesk::infrastructure::git_cli {

std::string commit_object(const std::string& id) { return id + "^{commit}"; }

std::optional<OperationCommand> operation_command(domain::OperationKind kind, const std::string& id,
                                                  const std::string& short_name, const std::string& full_ref,
                                                  const std::string& name) {
    using domain::OperationKind;
    using enum CommandRunner;
    // Ids are verified full hashes and full refs start with "refs/heads/", so neither can be read
    // as an option; short and new names were checked not to start with "-" and follow a "--" where
    // the subcommand takes one. `switch` looks a bare id up as a branch name first, so it is given
    // the commit object, which no branch can be named like; the other commands read a full id as
    // the object itself.
    switch (kind) {
        case OperationKind::CopyMessage:
            return OperationCommand{{"show", "--no-patch", "--no-notes", "--no-show-signature", "--format=%B", id, "--"},
                                    Plain};
        case OperationKind::CompareWorkingTree:
            return OperationCommand{{"diff", "--patch", "--no-color", "--no-ext-diff", "--no-textconv", id, "--"}, Patch};
        case OperationKind::DetachHead: return OperationCommand{{"switch", "--detach", commit_object(id)}, Plain};
        case OperationKind::CreateBranch: return OperationCommand{{"switch", "-c", name, commit_object(id)}, Plain};
        case OperationKind::CreateTag: return OperationCommand{{"tag", "--no-sign", "--", name, id}, Plain};
        case OperationKind::CherryPick: return OperationCommand{{"cherry-pick", "--no-edit", id}, ConflictAware};
        case OperationKind::Revert: return OperationCommand{{"revert", "--no-edit", id}, ConflictAware};
        case OperationKind::ResetSoft: return OperationCommand{{"reset", "--soft", id, "--"}, Plain};
        case OperationKind::ResetMixed: return OperationCommand{{"reset", "--mixed", id, "--"}, Plain};
        case OperationKind::SwitchBranch: return OperationCommand{{"switch", "--no-guess", "--", short_name}, Plain};
        case OperationKind::RenameBranch: return OperationCommand{{"branch", "-m", "--", short_name, name}, Plain};
        case OperationKind::CompareWithHead:
            return OperationCommand{{"diff", "--patch", "--no-color", "--no-ext-diff", "--no-textconv", full_ref, "HEAD",
                                     "--"},
                                    Patch};
        case OperationKind::Rebase:
            return OperationCommand{{"rebase", "--no-autostash", "--no-update-refs", full_ref}, ConflictAware};
        case OperationKind::CopyHash:
        case OperationKind::DeleteBranch:
        case OperationKind::Merge:
        case OperationKind::Fetch:
        case OperationKind::Pull:
        case OperationKind::Push: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tesk::infrastructure::git_cli
