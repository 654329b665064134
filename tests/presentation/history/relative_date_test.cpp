/*
 * Checks the Russian text that stands for a commit's author date, and the calendar arithmetic
 * behind it. Each table case sets a time zone, turns a fixed now into a context that holds today's
 * local date, and formats a date against it. The zone lives in the process environment, so a guard
 * object sets it before the context is made and restores it after the comparison. No case reads
 * the real clock, so the results don't depend on when the tests run.
 */
#include "presentation/history/relative_date.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <time.h>

namespace tesk::presentation::history {
namespace {

// Sets TZ for one test and puts the old value back afterwards.
class ScopedTimeZone {
public:
    // Copies the old value, because the pointer from getenv may not survive the setenv that
    // follows. tzset makes the C library take up the new zone.
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was not set before is removed again, not given some value, so that later
    // tests in this process see the zone they would have seen without the guard.
    ~ScopedTimeZone() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // A copy would restore the old value a second time, possibly while another guard is in force.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

// A text that does not parse fails the test but still returns the epoch, since the fatal ASSERT
// macros can't be used in a function that returns a value.
std::chrono::system_clock::time_point instant(const char* text) {
    const auto seconds = parse_rfc3339_seconds(text);
    EXPECT_TRUE(seconds.has_value()) << text;
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds.value_or(0)));
}

struct DateCase {
    const char* name;
    const char* zone;
    const char* now;
    const char* date;
    // Empty when the date is not accepted as a timestamp.
    std::optional<std::string> expected;
    friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
};

class RelativeDateTest : public ::testing::TestWithParam<DateCase> {};

// The guard comes first because both calls below depend on the zone, and locals are destroyed in
// reverse order, so it outlives the context.
TEST_P(RelativeDateTest, FormatsTheAuthorDateRelativeToNowInTheSystemZone) {
    const DateCase& c = GetParam();
    ScopedTimeZone zone(c.zone);
    const RelativeDateContext context = make_relative_date_context(instant(c.now));
    EXPECT_EQ(format_relative_commit_date(c.date, context), c.expected);
}

// A date ahead of now gets no minute count: 12:10 against this noon reads as today at 12:10, not
// as a distance of 10 minutes.
constexpr const char* kNoon = "2024-05-04T12:00:00Z";

// Under a minute reads as just now, and under an hour counts whole minutes rounded down: 119 s
// gives 1, 3599 s gives 59. The word for minute follows the Russian plural: 1 and 21 share a form,
// 3 and 22 another, while 5, 25 and the teens 11, 12 and 14 take the third. From an hour on, the
// local calendar day decides. The offset used is the one in force at the commit: 2024-03-30T22:30Z
// is 23:30 winter time in Berlin, hence yesterday, though now's +02:00 would make it 00:30 today.
INSTANTIATE_TEST_SUITE_P(
    Table, RelativeDateTest,
    ::testing::Values(
        // Seconds and minutes: the same in every zone.
        DateCase{"thirty_seconds", "UTC", kNoon, "2024-05-04T11:59:30Z", "только что"},
        DateCase{"fifty_nine_seconds", "UTC", kNoon, "2024-05-04T11:59:01Z", "только что"},
        DateCase{"now_with_fraction", "UTC", "2024-05-04T12:00:00.900Z", "2024-05-04T12:00:00.100Z", "только что"},
        DateCase{"sixty_seconds", "UTC", kNoon, "2024-05-04T11:59:00Z", "1 минуту назад"},
        DateCase{"one_nineteen_seconds", "UTC", kNoon, "2024-05-04T11:58:01Z", "1 минуту назад"},
        DateCase{"three_minutes", "UTC", kNoon, "2024-05-04T11:57:00Z", "3 минуты назад"},
        DateCase{"five_minutes", "UTC", kNoon, "2024-05-04T11:55:00Z", "5 минут назад"},
        DateCase{"eleven_minutes", "UTC", kNoon, "2024-05-04T11:49:00Z", "11 минут назад"},
        DateCase{"twelve_minutes", "UTC", kNoon, "2024-05-04T11:48:00Z", "12 минут назад"},
        DateCase{"fourteen_minutes", "UTC", kNoon, "2024-05-04T11:46:00Z", "14 минут назад"},
        DateCase{"twenty_one_minutes", "UTC", kNoon, "2024-05-04T11:39:00Z", "21 минуту назад"},
        DateCase{"twenty_two_minutes", "UTC", kNoon, "2024-05-04T11:38:00Z", "22 минуты назад"},
        DateCase{"twenty_five_minutes", "UTC", kNoon, "2024-05-04T11:35:00Z", "25 минут назад"},
        DateCase{"last_second_of_the_hour", "UTC", kNoon, "2024-05-04T11:00:01Z", "59 минут назад"},
        DateCase{"other_offset_same_instant", "Asia/Kolkata", kNoon, "2024-05-04T08:30:00-03:00", "30 минут назад"},
        // Days in UTC.
        DateCase{"one_hour_leading_zero", "UTC", "2024-05-04T10:05:00Z", "2024-05-04T09:05:00Z", "сегодня в 09:05"},
        DateCase{"yesterday_late", "UTC", kNoon, "2024-05-03T23:30:00Z", "вчера в 23:30"},
        DateCase{"yesterday_across_leap_february", "UTC", "2024-03-01T12:00:00Z", "2024-02-29T20:00:00Z",
                 "вчера в 20:00"},
        DateCase{"yesterday_across_short_february", "UTC", "2023-03-01T12:00:00Z", "2023-02-28T07:40:00Z",
                 "вчера в 07:40"},
        DateCase{"yesterday_across_year_end", "UTC", "2025-01-01T08:00:00Z", "2024-12-31T22:15:00Z",
                 "вчера в 22:15"},
        DateCase{"three_days_ago", "UTC", kNoon, "2024-05-01T10:00:00Z", "2024-05-01"},
        DateCase{"ten_minutes_ahead", "UTC", kNoon, "2024-05-04T12:10:00Z", "сегодня в 12:10"},
        DateCase{"next_day_ahead", "UTC", kNoon, "2024-05-05T12:10:00Z", "2024-05-05"},
        DateCase{"commit_offset_does_not_decide_the_day", "UTC", kNoon, "2024-05-04T01:30:00+05:00",
                 "вчера в 20:30"},
        // Daylight saving: Berlin switches to summer time at 02:00 on 2024-03-31.
        DateCase{"before_spring_switch", "Europe/Berlin", "2024-03-31T12:00:00+02:00", "2024-03-31T01:30:00+01:00",
                 "сегодня в 01:30"},
        DateCase{"after_spring_switch", "Europe/Berlin", "2024-03-31T12:00:00+02:00", "2024-03-31T01:30:00Z",
                 "сегодня в 03:30"},
        DateCase{"midnight_is_today_in_winter_time", "Europe/Berlin", "2024-03-31T12:00:00+02:00",
                 "2024-03-30T23:30:00Z", "сегодня в 00:30"},
        DateCase{"evening_before_switch", "Europe/Berlin", "2024-03-31T12:00:00+02:00", "2024-03-30T22:30:00Z",
                 "вчера в 23:30"},
        DateCase{"autumn_switch_back", "Europe/Berlin", "2024-10-27T12:00:00+01:00", "2024-10-27T00:30:00Z",
                 "сегодня в 02:30"},
        DateCase{"summer_instant_seen_in_winter", "Europe/Berlin", "2024-11-02T12:00:00+01:00",
                 "2024-07-01T22:30:00Z", "2024-07-02"},
        // East of UTC: the local day starts before UTC's.
        DateCase{"east_yesterday", "Asia/Kolkata", "2024-05-04T20:00:00Z", "2024-05-04T18:00:00Z", "вчера в 23:30"},
        DateCase{"east_today_after_local_midnight", "Asia/Kolkata", "2024-05-04T20:00:00Z", "2024-05-04T19:00:00Z",
                 "сегодня в 00:30"},
        DateCase{"east_two_days", "Asia/Kolkata", "2024-05-04T20:00:00Z", "2024-05-03T18:29:00Z", "2024-05-03"},
        // Accepted spellings.
        DateCase{"space_and_lower_z", "UTC", kNoon, "2024-05-04 11:59:30.123z", "только что"},
        DateCase{"lower_t", "UTC", kNoon, "2024-05-04t11:30:00+00:00", "30 минут назад"},
        DateCase{"zone_annotation", "UTC", kNoon, "2024-05-04T11:30:00+00:00[Europe/London]", "30 минут назад"},
        // Not timestamps: the row falls back to the raw text.
        DateCase{"bare_date", "UTC", kNoon, "2024-05-04", std::nullopt},
        DateCase{"no_offset", "UTC", kNoon, "2024-05-04T11:30:00", std::nullopt},
        DateCase{"text_after_offset", "UTC", kNoon, "2024-05-04T11:30:00Z junk", std::nullopt},
        DateCase{"offset_without_colon", "UTC", kNoon, "2024-05-04T11:30:00+0100", std::nullopt},
        DateCase{"empty_fraction", "UTC", kNoon, "2024-05-04T11:30:00.Z", std::nullopt},
        DateCase{"month_thirteen", "UTC", kNoon, "2024-13-01T00:00:00Z", std::nullopt},
        DateCase{"february_thirtieth", "UTC", kNoon, "2024-02-30T00:00:00Z", std::nullopt},
        DateCase{"hour_twenty_four", "UTC", kNoon, "2024-05-04T24:00:00Z", std::nullopt},
        DateCase{"empty_annotation", "UTC", kNoon, "2024-05-04T11:30:00Z[]", std::nullopt},
        DateCase{"empty", "UTC", kNoon, "", std::nullopt}),
    [](const ::testing::TestParamInfo<DateCase>& param_info) { return std::string(param_info.param.name); });

// 19:00 UTC plus 5:30 is 00:30 on the next day, which here is also the next month and year.
TEST(RelativeDateContextTest, TodayIsTheLocalDateOfNow) {
    ScopedTimeZone zone("Asia/Kolkata");
    const RelativeDateContext context = make_relative_date_context(instant("2024-12-31T19:00:00Z"));
    EXPECT_EQ(context.today, (CalendarDate{2025, 1, 1}));
}

// 2100 is divisible by 100 but not by 400, so it has no 29 February, while 2024 has one.
TEST(RelativeDateContextTest, PreviousDayCrossesMonthAndYearEnds) {
    EXPECT_EQ(previous_day({2024, 3, 1}), (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(previous_day({2100, 3, 1}), (CalendarDate{2100, 2, 28}));
    EXPECT_EQ(previous_day({2024, 5, 1}), (CalendarDate{2024, 4, 30}));
    EXPECT_EQ(previous_day({2025, 1, 1}), (CalendarDate{2024, 12, 31}));
    EXPECT_EQ(previous_day({2024, 5, 17}), (CalendarDate{2024, 5, 16}));
}

}  // namespace
}  // namespace tesk::presentation::history
