/*
 * Constant wording and element ids for the two prompt renderers, which hold no text literals of
 * their own.
 */
#pragma once
// The texts of the usage prompt and the error banner.

#include <string_view>

namespace tesk::presentation::prompts {

inline constexpr std::string_view kAskHeading = "Share usage statistics with Tesk?";
inline constexpr std::string_view kOnHeading = "Usage statistics are on";
inline constexpr std::string_view kSaveFailedHeading = "Could not save your choice. Please retry.";
inline constexpr std::string_view kExplanation =
    "Random ID, version, daily activity and confirmed updates. No repository data. Change anytime in View → Usage "
    "statistics.";
inline constexpr std::string_view kNoThanks = "No thanks";
inline constexpr std::string_view kAllow = "Allow";
inline constexpr std::string_view kTurnOff = "Turn off";
inline constexpr std::string_view kDone = "Done";
// A pattern parsed by fmt at run time, with one placeholder for the error message; a literal brace
// added here must be doubled.
inline constexpr std::string_view kRepositoryError = "Repository error: {}";

// The ids stay the same while the button labels change with the consent.
inline constexpr std::string_view kUsageOffId = "usage-off";
inline constexpr std::string_view kUsageOnId = "usage-on";

}  // namespace tesk::presentation::prompts
