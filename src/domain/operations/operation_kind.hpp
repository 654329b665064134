#pragma once

#include <cstdint>

namespace tesk::domain {

// The Git operations the user can run; one byte each, numbered as tables index them.
enum class OperationKind : std::uint8_t {
    CopyHash = 0,
    CopyMessage = 1,
    CompareWorkingTree = 2,
    DetachHead = 3,
    CreateBranch = 4,
    CreateTag = 5,
    CherryPick = 6,
    Revert = 7,
    ResetSoft = 8,
    ResetMixed = 9,
    SwitchBranch = 10,
    RenameBranch = 11,
    DeleteBranch = 12,
    CompareWithHead = 13,
    Merge = 14,
    Rebase = 15,
    Fetch = 16,
    Pull = 17,
    Push = 18,
};

inline constexpr int kOperationKindCount = 19;

// Kinds 0, 1, 2 and 13 only read the repository (bit mask 8199).
constexpr bool is_read_only(OperationKind kind) {
    const auto value = static_cast<unsigned>(kind);
    return value < 32 && ((1u << value) & 8199u) != 0;
}

// Kinds 4, 5 and 11 take a name (bit mask 2096).
constexpr bool takes_name(OperationKind kind) {
    const auto value = static_cast<unsigned>(kind);
    return value < 32 && ((1u << value) & 2096u) != 0;
}

}  // namespace tesk::domain
