/*
 * Fixed strings for the view, kept as compile-time constants that drawing code such as split_cell
 * copies into its elements.
 */
#pragma once
// The texts and element ids of the side-by-side diff view.

#include <string_view>

namespace tesk::presentation::split_diff {

inline constexpr std::string_view kBefore = "Before";
inline constexpr std::string_view kAfter = "After";
inline constexpr std::string_view kEmptyTree = "Empty tree";
inline constexpr std::string_view kDiff = "Diff";
// The braces are format placeholders filled in by the user of the text; the file position with 2
// and 5 reads "File 2 / 5".
inline constexpr std::string_view kAddedCount = "+{}";
inline constexpr std::string_view kRemovedCount = "\u2212{}";
inline constexpr std::string_view kFilePosition = "File {} / {}";
inline constexpr std::string_view kChangePosition = "Change {} / {}";
inline constexpr std::string_view kPreviousFile = "‹";
inline constexpr std::string_view kNextFile = "›";
inline constexpr std::string_view kPreviousChange = "↑";
inline constexpr std::string_view kNextChange = "↓";
inline constexpr std::string_view kCloseSplit = "Close   Esc";
inline constexpr std::string_view kNoNewline = "No newline at end of file";
inline constexpr std::string_view kAddedMarker = "+";
// This is the minus sign U+2212, not the ASCII "-" that starts a removed diff line, so the two
// never compare equal.
inline constexpr std::string_view kRemovedMarker = "\u2212";
// The F7 and arrow entries describe choices made in split_key_action and have to change together
// with it.
inline constexpr std::string_view kKeyHelp =
    "F7 / Shift+F7   Changes        Alt+← / →   Files        ← / →   Columns        Ctrl+D   Unified diff";
// Separates the two sides of a comparison title.
inline constexpr std::string_view kCompareArrow = " → ";

inline constexpr std::string_view kSplitListId = "side-by-side";
inline constexpr std::string_view kPreviousFileId = "prev-file";
inline constexpr std::string_view kNextFileId = "next-file";
inline constexpr std::string_view kPreviousChangeId = "prev-change";
inline constexpr std::string_view kNextChangeId = "next-change";
inline constexpr std::string_view kExitSplitId = "exit-split";

}  // namespace tesk::presentation::split_diff
