/*
 * Plain strings and fmt patterns; each `{}` is filled in order by the formatting call, so a
 * pattern's places must match the arguments passed to it.
 */
#pragma once
// The texts of the status bar.

#include <string_view>

namespace tesk::presentation::content {

inline constexpr std::string_view kLoading = "Loading…";
inline constexpr std::string_view kRepositoryAndBranch = "{}  ·  {}";
inline constexpr std::string_view kNoRepository = "No repository";
inline constexpr std::string_view kFiltered = "Filtered";
inline constexpr std::string_view kLoadingOlder = "Loading older commits…";
// Used when more history can be loaded, so the number is a lower bound.
inline constexpr std::string_view kMoreCommits = "{}+ commits";
inline constexpr std::string_view kOneCommit = "1 commit";
inline constexpr std::string_view kCommits = "{} commits";
inline constexpr std::string_view kProductVersion = "Tesk {}";

}  // namespace tesk::presentation::content
