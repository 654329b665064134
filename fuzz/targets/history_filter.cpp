// A history filter: validation equals the plain rules (hash query, dates, date order, first failure
// wins), the text-active flag, and the `git log` arguments of a page equal a plain build from the
// filter, the snapshot, the skip and the limit.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/history/history_filter_validation.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace plain = tesk::fuzz;
using tesk::domain::HistoryFilter;

// Vertical tab is not in this set, though plain_space accepts it, so trim removes it only from
// valid UTF-8.
bool ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Texts that are not UTF-8 cannot be decoded and lose only their ASCII white space.
std::string trim(std::string_view s) {
    // One ill-formed byte anywhere decides for the whole text: a no-break space at an edge is then
    // kept, because only ASCII white space is removed.
    if (plain::plain_valid(s)) return plain::plain_trim(s);
    while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// True for empty text, so the callers check the length themselves.
bool all_hex(std::string_view s) {
    for (const char c : s) {
        if (!plain::plain_hex(c)) return false;
    }
    return true;
}

// Takes the text as it is, without trimming, so a date with a space around it fails. Callers that
// allow such spaces trim first.
bool plain_date(std::string_view s) {
    for (const char c : s) {
        if (c != '-' && (c < '0' || c > '9')) return false;
    }
    // The length is settled before s[4] and s[7] are read.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            // The first loop let only digits and dashes through, so a dash is the one character
            // left that could spoil a number; "20-4-01-01" fails here.
            if (s[i] == '-') return -1;
            value = value * 10 + (s[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 0 || month < 0 || day < 0) return false;
    if (year == 0 || month < 1 || month > 12) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when 400 divides them: 2000-02-29 is a date, 1900-02-29 is
    // not.
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    const int length = month == 2 && leap ? 29 : kDays[month - 1];
    return day >= 1 && day <= length;
}

// Decides whether a trimmed query looks for a hash or for message text. Without the "hash:" prefix
// it takes at least 7 hex digits, so "abcdef" is a text search and "abcdef1" a hash. After the
// prefix nothing is checked here; plain_query has already run plain_validate, which requires 4 to
// 64 hex digits.
std::optional<std::string> plain_hash_prefix(const std::string& q) {
    if (q.size() < 5) return std::nullopt;
    if (q.starts_with("hash:")) return trim(q.substr(5));
    if (q.size() >= 7 && q.size() <= 64 && all_hex(q)) return q;
    return std::nullopt;
}

// The order of the checks is part of the result, since the target compares the message too: a bad
// hash hides a bad date, and a bad start date hides a bad end date.
std::optional<std::string> plain_validate(const HistoryFilter& f) {
    const std::string q = trim(f.query);
    if (q.size() >= 5 && q.starts_with("hash:")) {
        const std::string rest = trim(q.substr(5));
        if (rest.size() < 4 || rest.size() > 64 || !all_hex(rest)) return "Hash must contain 4\u201364 hexadecimal characters";
    }
    const std::string since = trim(f.since);
    const std::string until = trim(f.until);
    if (!since.empty() && !plain_date(since)) return "Use dates in YYYY-MM-DD format";
    if (!until.empty() && !plain_date(until)) return "Use dates in YYYY-MM-DD format";
    // Both texts are ten characters with zero-padded fields by now, so comparing them as strings
    // orders them as dates. Equal days are accepted.
    if (!since.empty() && !until.empty() && since > until) return "Start date must not be after end date";
    return std::nullopt;
}

// Seconds from 1970-01-01 to the start of a valid YYYY-MM-DD day in UTC, counted day by day
// through the calendar's month lengths.
std::int64_t day_seconds(std::string_view date) {
    // The date must already have passed plain_date, because std::stoi throws on text that is not a
    // number.
    const int year = std::stoi(std::string(date.substr(0, 4)));
    const int month = std::stoi(std::string(date.substr(5, 2)));
    const int day = std::stoi(std::string(date.substr(8, 2)));
    const auto leap = [](int y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); };
    std::int64_t days = 0;
    // At most one of the two year loops runs. 1970-03-01 gives 31 + 28 = 59 days, or 5097600
    // seconds; 1969-12-31 gives -365 + 334 + 30 = -1 day, or -86400.
    for (int y = 1970; y < year; ++y) days += leap(y) ? 366 : 365;
    for (int y = year; y < 1970; ++y) days -= leap(y) ? 366 : 365;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m < month; ++m) days += m == 2 && leap(year) ? 29 : kDays[m - 1];
    days += day - 1;
    return days * 86400;
}

// Holds one of three outcomes: an error, an empty page, or arguments with an optional hash prefix.
// Arguments may be half built when empty_page is set, so they count only in the third case.
struct PlainQuery {
    std::optional<std::string> error;
    bool empty_page = false;
    std::vector<std::string> arguments;
    std::optional<std::string> hash_prefix;
};

PlainQuery plain_query(const tesk::domain::RepositorySnapshot& snapshot, std::uint64_t skip, std::uint64_t limit,
                       const HistoryFilter& f) {
    PlainQuery out;
    if (auto error = plain_validate(f)) {
        out.error = error;
        return out;
    }
    // limit + 1 below would wrap to 0 at the maximum. The check stands after validation, so a
    // filter error wins, and before the reference lookup, so it also applies to hash queries and
    // pages that would be empty.
    if (limit == std::numeric_limits<std::uint64_t>::max()) {
        out.error = "History limit overflow";
        return out;
    }
    auto& args = out.arguments;
    // The target compares the lists element by element, so order matters here and in every later
    // push. --literal-pathspecs is an option of git itself and has to come before "log".
    args = {"--literal-pathspecs", "log", "--topo-order", "--no-show-signature", "--no-notes", "--no-decorate",
            "--no-color", "--encoding=UTF-8", "-z", "--format=%H%x00%P%x00%an%x00%ae%x00%aI%x00%s",
            "--fixed-strings", "--regexp-ignore-case", "--no-use-mailmap"};
    if (!f.reference) {
        args.push_back("--all");
    } else if (*f.reference == "HEAD") {
        if (!snapshot.head) {
            out.empty_page = true;
            return out;
        }
        // The commit recorded in the snapshot is passed instead of the name, so the arguments do
        // not depend on where HEAD points later.
        args.push_back(*snapshot.head);
    } else {
        // The first reference with the name decides. If it has no commit the page is empty, even
        // when a later one with the same name has a commit.
        const tesk::domain::Reference* found = nullptr;
        for (const auto& reference : snapshot.references) {
            if (reference.name == *f.reference) {
                found = &reference;
                break;
            }
        }
        if (found == nullptr || !found->commit) {
            out.empty_page = true;
            return out;
        }
        args.push_back(*found->commit);
    }
    const std::string q = trim(f.query);
    // A hash query gets no --max-count, --skip or --grep, so skip and limit leave no trace in its
    // arguments. The prefix is handed back in lower case, the form in which git prints hashes.
    if (auto prefix = plain_hash_prefix(q)) {
        for (char& c : *prefix) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        out.hash_prefix = prefix;
    } else {
        // Asks for one entry more than the limit: a limit of 50 gives --max-count=51.
        args.push_back("--max-count=" + std::to_string(limit + 1));
        if (skip != 0) args.push_back("--skip=" + std::to_string(skip));
        if (!q.empty()) args.push_back("--grep=" + q);
    }
    if (const auto author = trim(f.author); !author.empty()) args.push_back("--author=" + author);
    // Whole days as seconds since 1970 (the target runs in UTC); no commit is older than 1970, so
    // a start before it narrows nothing and an end before it leaves nothing.
    if (const auto since = trim(f.since); !since.empty()) {
        const std::int64_t from = day_seconds(since);
        // A start on 1970-01-01 itself is 0 seconds and adds no argument either.
        if (from > 0) args.push_back("--since-as-filter=@" + std::to_string(from) + " +0000");
    }
    if (const auto until = trim(f.until); !until.empty()) {
        // Adding 86399 reaches the last second of the end day, so that day is included. 1970-01-01
        // gives 86399, while 1969-12-31 gives -86400 + 86399 = -1 and so an empty page.
        const std::int64_t to = day_seconds(until) + 86399;
        if (to < 0) {
            out.empty_page = true;
            return out;
        }
        args.push_back("--until=@" + std::to_string(to) + " +0000");
    }
    // Pushed even without a path, and before it, so a path that starts with a dash or matches a
    // revision name is still read as a path.
    args.push_back("--");
    if (const auto path = trim(f.path); !path.empty()) args.push_back(path);
    return out;
}

// A date of digits: a year near a leap-year rule or any four digits, a month and a day of two
// digits each, 00 to 99.
std::string date_of_digits(FuzzedDataProvider& in) {
    // The index range 0 to 15 below must match the 16 entries of this table.
    static const int kYears[] = {0, 1, 4, 100, 400, 1600, 1700, 1900, 1969, 1970, 2000, 2023, 2024, 2100, 2400, 9999};
    const int year = in.ConsumeBool() ? kYears[in.ConsumeIntegralInRange<std::size_t>(0, 15)]
                                      : in.ConsumeIntegralInRange(0, 9999);
    char text[16];
    // Often February and the last days of a month, where the calendar rules decide.
    const int month = in.ConsumeBool() ? 2 : in.ConsumeIntegralInRange(0, 13);
    // Values just outside the calendar, such as month 13 or day 0 and 32, are drawn on purpose
    // alongside real ones, so that rejection is exercised too.
    const int day = in.ConsumeBool() ? in.ConsumeIntegralInRange(28, 31) : in.ConsumeIntegralInRange(0, 32);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Texts shaped like what the fields usually hold, or anything at all.
std::string field(FuzzedDataProvider& in) {
    // Values 5 and 6 both reach the default, giving free text twice the range of any other shape.
    // The lengths step just past the limits: up to 70 characters after "hash:" where 64 are
    // allowed, and up to 11 in all for a date of 10.
    switch (in.ConsumeIntegralInRange(0, 6)) {
        case 0: return "";
        case 1: return " " + in.ConsumeRandomLengthString(16) + " ";
        case 2: return "hash:" + in.ConsumeRandomLengthString(70);
        case 3: return "2024-" + in.ConsumeRandomLengthString(6);
        case 4: return date_of_digits(in);
        default: return in.ConsumeRandomLengthString(80);
    }
}

}  // namespace

// libFuzzer calls this once before the first input, so the zone is set before any day bound is
// computed. day_seconds counts UTC days and would disagree with local ones under another zone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Day bounds are local time; UTC makes them one plain number.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

// Builds a snapshot, a filter and page bounds from the input, then checks validation, the active
// flag, the date test and the log query in turn. The order of the Consume calls fixes what each
// input byte means, so changing it makes saved inputs decode to other cases.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    tesk::domain::RepositorySnapshot snapshot;
    if (in.ConsumeBool()) snapshot.head = std::string(40, 'a');
    const std::size_t references = in.ConsumeIntegralInRange<std::size_t>(0, 3);
    for (std::size_t i = 0; i < references; ++i) {
        tesk::domain::Reference reference;
        // The fixed name lets the filter's third choice below find a match, and lets several
        // references share one name.
        reference.name = in.ConsumeBool() ? "refs/heads/main" : in.ConsumeRandomLengthString(20);
        // Each index gets its own commit, so picking the wrong one of two equal names shows up in
        // the arguments.
        if (in.ConsumeBool()) reference.commit = std::string(40, static_cast<char>('0' + i));
        snapshot.references.push_back(reference);
    }
    HistoryFilter filter;
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: break;
        case 1: filter.reference = "HEAD"; break;
        case 2: filter.reference = "refs/heads/main"; break;
        default: filter.reference = in.ConsumeRandomLengthString(20);
    }
    filter.query = field(in);
    filter.author = field(in);
    filter.since = field(in);
    filter.until = field(in);
    filter.path = field(in);
    const std::uint64_t skip = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint64_t>();
    // One branch lands on the maximum or one below it, the two sides of the overflow check; the
    // other stays under 100000.
    const std::uint64_t limit =
        in.ConsumeBool() ? std::numeric_limits<std::uint64_t>::max() - in.ConsumeIntegralInRange(0, 1)
                         : in.ConsumeIntegral<std::uint64_t>() % 100000;

    const auto valid = tesk::domain::validate_history_filter(filter);
    const auto expected_error = plain_validate(filter);
    FUZZ_CHECK(valid.has_value() == !expected_error.has_value());
    if (!valid) FUZZ_CHECK(valid.error() == *expected_error);

    // The chosen reference does not count as text, and a field of white space alone does not make
    // the filter active.
    const bool active = !trim(filter.query).empty() || !trim(filter.author).empty() || !trim(filter.since).empty() ||
                        !trim(filter.until).empty() || !trim(filter.path).empty();
    FUZZ_CHECK(tesk::domain::filter_text_active(filter) == active);
    // Both sides get the raw field, so surrounding spaces must make it fail in both.
    FUZZ_CHECK(tesk::domain::is_filter_date(filter.since) == plain_date(filter.since));

    const auto query = tesk::infrastructure::git_cli::build_log_query(snapshot, skip, limit, filter);
    const PlainQuery expected = plain_query(snapshot, skip, limit, filter);
    FUZZ_CHECK(query.has_value() == !expected.error.has_value());
    if (!query) {
        FUZZ_CHECK(query.error() == *expected.error);
        return 0;
    }
    // The result has two layers: the outer one holds an error or a success, the inner one is unset
    // for an empty page. Arguments and hash prefix are compared only when both are present.
    FUZZ_CHECK(query->has_value() == !expected.empty_page);
    if (*query) {
        FUZZ_CHECK((*query)->arguments == expected.arguments);
        FUZZ_CHECK((*query)->hash_prefix == expected.hash_prefix);
    }
    return 0;
}
