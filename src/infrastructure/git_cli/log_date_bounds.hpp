#pragma once
// The whole-day bounds of the history's date filter, in the one date form Git reads alike for every
// year: "@" with the seconds since 1970 and an explicit "+0000" zone. Git's own date parsing reads
// the calendar form wrongly outside about 1970 to 2099 (and a lone "@" with few digits as a time of
// day), so the days are turned into seconds here, in the user's local time zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesk::infrastructure::git_cli {

// The local time of 00:00:00 (`end_of_day` false) or 23:59:59 (true) of a valid YYYY-MM-DD date,
// in seconds since 1970-01-01T00:00:00Z; negative before that. No value when the date cannot be
// placed in local time.
std::optional<std::int64_t> local_day_bound(std::string_view date, bool end_of_day);

// "@{seconds} +0000"; `seconds` is not negative.
std::string git_timestamp(std::int64_t seconds);

}  // namespace tesk::infrastructure::git_cli
