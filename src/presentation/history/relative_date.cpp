/*
 * Turns a commit's timestamp into the text of the date column. The timestamp is parsed to whole
 * UTC seconds, and its distance from the context's `now` picks between "just now", minutes and the
 * day rules. The day rules convert the instant to the system zone and compare its calendar date
 * with the context's `today`. The context must therefore be made first, which also loads the zone
 * rules that the conversions rely on. Text that does not parse yields nothing, leaving the
 * fallback to the caller.
 */
#include "presentation/history/relative_date.hpp"

#include <fmt/format.h>

#include <time.h>

#include "presentation/history/history_texts.hpp"

namespace tesk::presentation::history {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month formula regular.
    y -= m <= 2 ? 1 : 0;
    // Shifting negative years makes the division round down, so the year within the 400-year era
    // stays in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of a year that starts on 1 March: 1 April gives (153 + 2) / 5 + 0 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days. For 1970-01-01 the era is 4 and the day within it 135080, so 584388
    // + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it indexes the table.
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// A cursor over the timestamp text.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    // Exactly `count` decimal digits.
    std::optional<int> digits(std::size_t count) {
        // The subtraction cannot wrap as long as the cursor stays within the text. A failed read
        // leaves the cursor where it was.
        if (m_text.size() - m_at < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = m_text[m_at + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_at += count;
        return value;
    }
    bool take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    std::optional<char> peek() const {
        return m_at < m_text.size() ? std::optional<char>(m_text[m_at]) : std::nullopt;
    }
    // Has no bounds check of its own, so callers must first see a character through `peek`.
    void skip() { ++m_at; }
    bool at_end() const { return m_at == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

std::string_view minute_word(std::uint64_t minutes) {
    // The numbers 11 to 14 take the "many" form despite their last digit: 12 gives "минут", while
    // 22 gives "минуты".
    if (minutes % 100 >= 11 && minutes % 100 <= 14) return texts::kMinuteMany;
    switch (minutes % 10) {
        case 1:
            return texts::kMinuteOne;
        case 2:
        case 3:
        case 4:
            return texts::kMinuteFew;
        default:
            return texts::kMinuteMany;
    }
}

// `std::tm` counts years from 1900 and months from 0.
CalendarDate date_of(const std::tm& local) { return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}; }

}  // namespace

// The constructor is private, so a zone value starts here and `tzset` has run before `local` is
// used.
SystemTimeZone SystemTimeZone::current() {
    ::tzset();
    return SystemTimeZone();
}

std::tm SystemTimeZone::local(std::int64_t unix_seconds) const {
    std::tm out{};
    const auto t = static_cast<std::time_t>(unix_seconds);
    // localtime_r (localtime_s on Windows) uses the rules read by the last tzset, without looking
    // the zone up again.
#ifdef _WIN32
    if (::localtime_s(&out, &t) != 0) out = std::tm{};
#else
    // A failed conversion yields all-zero fields instead of partly written ones.
    if (::localtime_r(&t, &out) == nullptr) out = std::tm{};
#endif
    return out;
}

RelativeDateContext make_relative_date_context(std::chrono::system_clock::time_point now) {
    RelativeDateContext context{std::chrono::time_point_cast<std::chrono::nanoseconds>(now),
                                SystemTimeZone::current(), {}};
    // Rounds down rather than towards zero, which matters for instants before 1970.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(context.now).time_since_epoch().count();
    context.today = date_of(context.time_zone.local(seconds));
    return context;
}

// Syntax is read strictly from left to right, and the date and time ranges are checked once the
// whole text has matched.
std::optional<std::int64_t> parse_rfc3339_seconds(std::string_view text) {
    Scanner in(text);
    const auto year = in.digits(4);
    if (!year || !in.take('-')) return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take('-')) return std::nullopt;
    const auto day = in.digits(2);
    if (!day) return std::nullopt;
    if (!in.take('T') && !in.take('t') && !in.take(' ')) return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.take(':')) return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || !in.take(':')) return std::nullopt;
    const auto second = in.digits(2);
    if (!second) return std::nullopt;
    // A fraction needs at least one digit; its value is then dropped.
    if (in.take('.')) {
        std::size_t fraction = 0;
        while (in.peek() && *in.peek() >= '0' && *in.peek() <= '9') {
            in.skip();
            ++fraction;
        }
        if (fraction == 0) return std::nullopt;
    }
    std::int64_t offset = 0;
    if (!in.take('Z') && !in.take('z')) {
        int sign = 0;
        if (in.take('+')) {
            sign = 1;
        } else if (in.take('-')) {
            sign = -1;
        } else {
            return std::nullopt;
        }
        const auto offset_hours = in.digits(2);
        if (!offset_hours || !in.take(':')) return std::nullopt;
        const auto offset_minutes = in.digits(2);
        if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
        // The offset is subtracted at the end, so 12:00:00+02:00 loses 7200 seconds and becomes
        // 10:00:00 UTC.
        offset = sign * (*offset_hours * 3600 + *offset_minutes * 60);
    }
    // A time zone annotation such as "[Europe/Berlin]" may follow the offset.
    if (in.take('[')) {
        std::size_t length = 0;
        while (in.peek() && *in.peek() != ']') {
            in.skip();
            ++length;
        }
        if (length == 0 || !in.take(']')) return std::nullopt;
    }
    if (!in.at_end()) return std::nullopt;
    // The month test has to precede `days_in_month`, which would otherwise read outside its table.
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
    // A leap second (60) counts as the last second of its minute.
    if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    const int whole_second = *second == 60 ? 59 : *second;
    const std::int64_t days =
        days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    return days * 86400 + *hour * 3600 + *minute * 60 + whole_second - offset;
}

CalendarDate previous_day(CalendarDate date) {
    if (date.day > 1) return {date.year, date.month, date.day - 1};
    if (date.month > 1) return {date.year, date.month - 1, days_in_month(date.year, date.month - 1)};
    return {date.year - 1, 12, 31};
}

std::optional<std::string> format_relative_commit_date(std::string_view author_date, const RelativeDateContext& context) {
    const auto instant = parse_rfc3339_seconds(author_date);
    if (!instant) return std::nullopt;
    const auto now = std::chrono::floor<std::chrono::seconds>(context.now).time_since_epoch().count();
    // Unsigned: a date in the future gives a huge difference and takes the day rules.
    const std::uint64_t d = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(*instant);
    // 59 seconds is still "just now", 60 is one minute and 3599 is 59 minutes. These rules come
    // before the day rules, so a commit from 23:50 seen at 00:10 reads as 20 minutes ago, not as
    // yesterday.
    if (d <= 59) return std::string(texts::kJustNow);
    if (d <= 3599) {
        const std::uint64_t minutes = d / 60;
        return fmt::format(fmt::runtime(texts::kMinutesAgo), minutes, minute_word(minutes));
    }
    // The viewer's zone decides the day and the time shown, not the offset written in the commit.
    const std::tm local = context.time_zone.local(*instant);
    const CalendarDate date = date_of(local);
    if (date == context.today) {
        return fmt::format(fmt::runtime(texts::kDayAt), texts::kToday, local.tm_hour, local.tm_min);
    }
    if (date == previous_day(context.today)) {
        return fmt::format(fmt::runtime(texts::kDayAt), texts::kYesterday, local.tm_hour, local.tm_min);
    }
    // Reached by dates before yesterday and by future dates beyond today.
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

}  // namespace tesk::presentation::history
