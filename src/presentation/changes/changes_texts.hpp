#pragma once
// The texts of the changed-files list and the unified diff pane.

#include <string_view>

namespace tesk::presentation::changes {

inline constexpr std::string_view kSelectCommitToLoadFiles = "Select a commit to load changed files.";
inline constexpr std::string_view kNoFileChanges = "No file changes";
inline constexpr std::string_view kLoadingDiff = "Loading diff…";
inline constexpr std::string_view kNoTextualDifferences = "No textual differences";
inline constexpr std::string_view kDiffTitle = "Diff · {}";
inline constexpr std::string_view kRenamedFrom = "{} (from {})";
inline constexpr std::string_view kOpenSplit = "Side by side   Ctrl+D";
inline constexpr std::string_view kCloseDiff = "Close";
// Indexed by the change kind's value.
inline constexpr std::string_view kChangeBadges = "AMDRCT?";

// Element ids.
inline constexpr std::string_view kChangedFilesId = "changed-files";
inline constexpr std::string_view kDiffLinesId = "diff-lines";
inline constexpr std::string_view kOpenSplitId = "open-split";
inline constexpr std::string_view kCloseDiffId = "close-diff";

}  // namespace tesk::presentation::changes
