/*
 * Each constant is a view of a string literal fixed at compile time, and inline gives all sources
 * that include it one shared definition.
 */
#pragma once
// The texts and element ids of the search palette.

#include <string_view>

namespace tesk::presentation::search {

inline constexpr std::string_view kSearchEverywhereTitle = "Search Everywhere";
inline constexpr std::string_view kThemesTitle = "Themes";
inline constexpr std::string_view kKeyHelp = "↑ ↓   Select     Enter   Apply     Esc   Cancel";
// A format pattern rather than finished text: the placeholder takes the text and the bar stays
// behind it, so "dark" becomes "dark│".
inline constexpr std::string_view kQueryWithCaret = "{}│";
inline constexpr std::string_view kFilterThemes = "Filter themes…";
inline constexpr std::string_view kSearchActions = "Search actions and themes…";
inline constexpr std::string_view kNoMatches = "No matches";
inline constexpr std::string_view kCurrent = "Current";
inline constexpr std::string_view kLight = "Light";
inline constexpr std::string_view kDark = "Dark";

inline constexpr std::string_view kPanelId = "search-panel";
inline constexpr std::string_view kResultId = "search-result";

}  // namespace tesk::presentation::search
