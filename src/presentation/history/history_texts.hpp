/*
 * Holds the wording of the history pane, its format patterns and its element ids as compile-time
 * string views; the patterns are filled in by the row and date code, so their placeholders must
 * match the arguments passed there.
 */
#pragma once
// The history pane's own texts.

#include <string_view>

namespace tesk::presentation::history::texts {

// Relative dates
inline constexpr std::string_view kJustNow = "только что";
// Takes the number and then its noun form, so 5 gives "5 минут назад".
inline constexpr std::string_view kMinutesAgo = "{} {} назад";
// Russian picks the noun by number: this form for 1 and 21, the next for 2 to 4, the last for 5 to
// 20.
inline constexpr std::string_view kMinuteOne = "минуту";
inline constexpr std::string_view kMinuteFew = "минуты";
inline constexpr std::string_view kMinuteMany = "минут";
// Hour and minute are padded to two digits, as in "сегодня в 09:05".
inline constexpr std::string_view kDayAt = "{} в {:02}:{:02}";
inline constexpr std::string_view kToday = "сегодня";
inline constexpr std::string_view kYesterday = "вчера";

// Header
inline constexpr std::string_view kGraphHeader = "Graph";
inline constexpr std::string_view kSubjectHeader = "Subject";
inline constexpr std::string_view kAuthorHeader = "Author";
inline constexpr std::string_view kDateHeader = "Date";
inline constexpr std::string_view kHashHeader = "Hash";

// Empty state
inline constexpr std::string_view kLoadingHistory = "Loading history…";
inline constexpr std::string_view kNoRepository = "No repository open";
inline constexpr std::string_view kNoCommits = "No commits";
inline constexpr std::string_view kOpenHint = "Open a local Git repository to get started.";
inline constexpr std::string_view kNoReachable = "No reachable commits to display.";

// Rows
inline constexpr std::string_view kNoSubject = "(no subject)";
inline constexpr std::string_view kMoreChips = "+{}";

// Ids
inline constexpr std::string_view kHistoryListId = "commit-history";
inline constexpr std::string_view kHistoryThumbId = "history-thumb-grab";

}  // namespace tesk::presentation::history::texts
