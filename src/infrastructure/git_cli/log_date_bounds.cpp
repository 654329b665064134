#include "infrastructure/git_cli/log_date_bounds.hpp"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace tesk::infrastructure::git_cli {
namespace {

std::optional<int> number(std::string_view digits) {
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int64_t> local_day_bound(std::string_view date, bool end_of_day) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    const auto year = number(date.substr(0, 4));
    const auto month = number(date.substr(5, 2));
    const auto day = number(date.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    std::tm local{};
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = end_of_day ? 23 : 0;
    local.tm_min = end_of_day ? 59 : 0;
    local.tm_sec = end_of_day ? 59 : 0;
    // Whether summer time applies is the zone's business; a midnight that a clock change skips
    // becomes the first second the day has.
    local.tm_isdst = -1;
    // -1 is also a valid result (one second before 1970), so success is told by the fields that
    // mktime fills in.
    local.tm_wday = -1;
    const std::time_t seconds = std::mktime(&local);
    if (local.tm_wday < 0) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

std::string git_timestamp(std::int64_t seconds) { return fmt::format("@{} +0000", seconds); }

}  // namespace tesk::infrastructure::git_cli
