#pragma once
// The Date column's text: a commit's author date relative to now, in Russian ("только что",
// minutes ago, today or yesterday with the local time, else the local calendar date).

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tesk::presentation::history {

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The system time zone: its rules come from `TZ` (or the system default), read once when the
// value is made, so that the offset at every instant follows daylight saving time.
class SystemTimeZone {
public:
    // Reads the zone's rules (one lookup).
    static SystemTimeZone current();
    // The local broken-down time of the instant, with the offset in force at that instant.
    [[nodiscard]] std::tm local(std::int64_t unix_seconds) const;

private:
    SystemTimeZone() = default;
};

// Built once per layout pass of the visible history rows and shared by every row of the pass.
struct RelativeDateContext {
    std::chrono::sys_time<std::chrono::nanoseconds> now;  // only the seconds enter the differences
    SystemTimeZone time_zone;
    CalendarDate today;  // the local date of `now`
};

// One clock read and one time-zone lookup.
RelativeDateContext make_relative_date_context(std::chrono::system_clock::time_point now);

// The instant of an RFC 3339 timestamp in whole seconds since 1970, or nothing when the text is
// not one (the offset is required; a bracketed zone annotation may follow it, nothing else).
std::optional<std::int64_t> parse_rfc3339_seconds(std::string_view text);

// The relative text, or nothing when the date does not parse (the row then shows the raw text).
std::optional<std::string> format_relative_commit_date(std::string_view author_date, const RelativeDateContext& context);

// The day before `date`, across month and year ends.
CalendarDate previous_day(CalendarDate date);

}  // namespace tesk::presentation::history
