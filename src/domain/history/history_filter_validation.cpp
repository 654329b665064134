/*
 * Checks the filter texts in a fixed order and stops at the first failure, so a user sees one
 * message at a time. Each text is trimmed into a local view first; the filter itself is not
 * changed, so code that uses it later must trim again.
 */
#include "domain/history/history_filter_validation.hpp"

#include <algorithm>

#include "domain/history/commit_hash.hpp"
#include "domain/history/hash_query.hpp"

namespace tesk::domain {
namespace {

// The literal is split because a hexadecimal escape takes every hex digit that follows, so the 64
// would be read as part of it.
constexpr const char* kBadHash = "Hash must contain 4\xE2\x80\x93" "64 hexadecimal characters";
constexpr const char* kBadDate = "Use dates in YYYY-MM-DD format";
constexpr const char* kDatesReversed = "Start date must not be after end date";

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Expects digits only and has no overflow check; callers pass at most four.
int number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

int days_in_month(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool is_filter_date(std::string_view text) {
    if (!std::ranges::all_of(text, [](char c) { return is_digit(c) || c == '-'; })) return false;
    // Exactly three parts of 4, 2 and 2 characters between the dashes.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view year_text = text.substr(0, 4);
    const std::string_view month_text = text.substr(5, 2);
    const std::string_view day_text = text.substr(8, 2);
    for (const auto part : {year_text, month_text, day_text}) {
        // The first test lets a dash stand anywhere, so "2-24-01-01" gets this far and fails here
        // on its year part.
        if (!std::ranges::all_of(part, is_digit)) return false;
    }
    const int year = number(year_text);
    const int month = number(month_text);
    const int day = number(day_text);
    // The month range must be settled before days_in_month, which uses it as an array index.
    if (year == 0 || month < 1 || month > 12) return false;
    return day >= 1 && day <= days_in_month(year, month);
}

Result<void> validate_history_filter(const HistoryFilter& filter) {
    // 1. A query that asks for an id prefix must name one; 7 to 64 digits are always fine, so
    //    only the "hash:" form can fail.
    const std::string_view query = trim_filter_text(filter.query);
    if (query.starts_with("hash:")) {
        // Always has a value here, as the query begins with the prefix. "hash:abc" leaves 3 digits
        // and is refused; "hash: abcd" is trimmed to 4 and passes.
        if (const auto prefix = hash_query_prefix(query)) {
            if (prefix->size() < 4 || prefix->size() > 64 || !std::ranges::all_of(*prefix, is_ascii_hex_digit)) {
                return fail(kBadHash);
            }
        }
    }
    // 2. and 3. Both dates, when given.
    const std::string_view since = trim_filter_text(filter.since);
    const std::string_view until = trim_filter_text(filter.until);
    if (!since.empty() && !is_filter_date(since)) return fail(kBadDate);
    if (!until.empty() && !is_filter_date(until)) return fail(kBadDate);
    // 4. Text order equals date order for valid dates.
    if (!since.empty() && !until.empty() && since > until) return fail(kDatesReversed);
    return {};
}

bool filter_text_active(const HistoryFilter& filter) {
    for (const std::string* field : {&filter.query, &filter.author, &filter.since, &filter.until, &filter.path}) {
        if (!trim_filter_text(*field).empty()) return true;
    }
    return false;
}

}  // namespace tesk::domain
