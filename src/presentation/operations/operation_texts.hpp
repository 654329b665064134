#pragma once
// Every text the Git operation views show: the operation labels, the confirmation descriptions,
// the status messages of running operations and auto-fetch, and the panels' own words.

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/operations/operation_kind.hpp"

namespace tesk::presentation::operations {

// One label per operation kind, indexed by its value: the menu buttons, the progress status
// "{}…" and the done status "{} · {} · Done".
inline constexpr std::array<std::string_view, domain::kOperationKindCount> kOperationLabels = {
    "Copy commit hash",
    "Copy commit message",
    "Compare with working tree",
    "Detach HEAD here",
    "Create and switch to branch",
    "Create tag",
    "Cherry-pick",
    "Revert commit",
    "Reset to commit (soft)",
    "Reset to commit (mixed)",
    "Switch to branch",
    "Rename branch",
    "Delete branch",
    "Compare branch with HEAD",
    "Merge into current branch",
    "Rebase current onto this branch",
    "Fetch",
    "Pull (fast-forward only)",
    "Push current branch",
};

constexpr std::string_view operation_label(domain::OperationKind kind) {
    return kOperationLabels[static_cast<std::size_t>(kind)];
}

// What the confirmation says a pending kind will do.
constexpr std::string_view operation_description(domain::OperationKind kind) {
    using K = domain::OperationKind;
    switch (kind) {
        case K::DetachHead: return "Switch to a detached HEAD without creating a branch.";
        case K::CherryPick: return "Apply this change as a new commit on HEAD.";
        case K::Revert: return "Create a new commit reversing this change.";
        case K::ResetSoft: return "Move HEAD. Keep changes staged.";
        case K::ResetMixed: return "Move HEAD and reset the index. Keep working files.";
        case K::SwitchBranch: return "Switch the working tree to this local branch.";
        case K::RenameBranch: return "Enter a new name for this local branch.";
        case K::DeleteBranch: return "Delete this local branch only if already merged into HEAD.";
        case K::Merge: return "Merge this branch into the current branch.";
        case K::Rebase: return "Replay the current branch on top of this branch. This rewrites commit IDs.";
        case K::Fetch: return "Fetch remote branches without changing working files.";
        case K::Pull: return "Fetch the upstream and fast-forward your current branch only.";
        case K::Push: return "Publish commits from the current branch to this upstream. No force push.";
        default: return "Check the target before continuing.";
    }
}

// Status line texts.
inline constexpr std::string_view kProgressStatus = "{}…";               // the operation's label
inline constexpr std::string_view kDoneStatus = "{} · {} · Done";        // label, target label
inline constexpr std::string_view kCopiedStatus = "Copied to clipboard";
inline constexpr std::string_view kAutoFetchStatus = "Auto-fetch for this session: {}";
inline constexpr std::string_view kAutoFetchOnChoice = "{} · {}m";      // remote, minutes
inline constexpr std::string_view kAutoFetchOffChoice = "Auto-fetch off";
inline constexpr std::string_view kAutoFetchingStatus = "Fetching {}…";  // remote
inline constexpr std::string_view kRemoteChangedStatus = "Remote changed. Auto-fetch disabled.";
inline constexpr std::string_view kAutoFetchStoppedStatus = "Auto-fetch stopped: {}";

// Titles of a comparison in the diff pane: "{} → {}" with the target label and the other side.
inline constexpr std::string_view kCompareTitle = "{} → {}";
inline constexpr std::string_view kWorkingTreeSide = "Working tree";
inline constexpr std::string_view kHeadSide = "HEAD";

// Remote menu label when the remote is the upstream's: remote and upstream branch.
inline constexpr std::string_view kUpstreamLabel = "{}/{}";

// Auto-fetch choices, in order: label and minutes (0 = off).
struct AutoFetchChoice {
    std::string_view label;
    std::uint64_t minutes;
};
inline constexpr std::array<AutoFetchChoice, 4> kAutoFetchChoices = {{{"Off", 0}, {"5m", 5}, {"15m", 15}, {"30m", 30}}};
inline constexpr std::string_view kAutoFetchTitle = "Auto-fetch · this session";

// The panels' own texts and element ids.
inline constexpr std::string_view kOperationsPanelId = "operations";
inline constexpr std::string_view kConfirmedSuffix = "…";
inline constexpr std::string_view kRepositoryBranchLine = "{} · {}";  // repository name, branch label
inline constexpr std::string_view kNameBox = "Name: {}│";
inline constexpr std::string_view kCancelId = "cancel-git";
inline constexpr std::string_view kCancelLabel = "Cancel";
inline constexpr std::string_view kConfirmId = "confirm-git";
inline constexpr std::string_view kConfirmLabel = "Confirm";
inline constexpr std::string_view kGitOutputId = "git-output";
inline constexpr std::string_view kDismissId = "close-operation";
inline constexpr std::string_view kDismissLabel = "Dismiss";

// Conflict summary and details.
inline constexpr std::string_view kConflictNone = "{} in progress · Review staged changes";
inline constexpr std::string_view kConflictOne = "{} · 1 conflicting file";
inline constexpr std::string_view kConflictMany = "{} · {} conflicting files";
inline constexpr std::string_view kConflictDetailsId = "conflict-details";
inline constexpr std::string_view kConflictExpanded = "▼";
inline constexpr std::string_view kConflictCollapsed = "▲";
inline constexpr std::string_view kConflictPathsId = "conflict-paths";
inline constexpr std::string_view kIndexOperation = "index";
inline constexpr std::string_view kIndexHint = "Inspect the index with git status.";
inline constexpr std::string_view kContinueAbortHint = "git {} --continue  ·  git {} --abort";

}  // namespace tesk::presentation::operations
