/*
 * Fixed texts for the panel's headings, field labels and notes, plus one element id.
 */
#pragma once
// The texts of the commit details panel.

#include <string_view>

namespace tesk::presentation::details {

inline constexpr std::string_view kCommitDetails = "Commit details";
inline constexpr std::string_view kChangedFiles = "Changed files";
// Shown only for a commit with more than one parent.
inline constexpr std::string_view kFirstParentNote = "Changes relative to first parent";
inline constexpr std::string_view kReferences = "References";
inline constexpr std::string_view kCommitLabel = "Commit";
inline constexpr std::string_view kAuthorLabel = "Author";
inline constexpr std::string_view kEmailLabel = "Email";
inline constexpr std::string_view kDateLabel = "Date";
inline constexpr std::string_view kParentsLabel = "Parents";
// Stands in the parents field when the commit has none.
inline constexpr std::string_view kRootCommit = "Root commit";
inline constexpr std::string_view kSelectCommit = "Select a commit to view its metadata.";

// Identifies the scrolling element and is not displayed, so rewording the texts above does not
// call for changing it.
inline constexpr std::string_view kDetailsScrollId = "commit-details-scroll";

}  // namespace tesk::presentation::details
