/*
 * Checks which history filters are accepted, which message a refused one gets, and how filter
 * texts are trimmed and recognised as hash queries. validate_history_filter is driven by a table
 * whose filters come from the builder through query and dates. The remaining tests call
 * filter_text_active, hash_query_prefix and trim_filter_text directly, since the same trimming and
 * prefix rules decide what the validator sees.
 */
#include "domain/history/history_filter_validation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "domain/history/hash_query.hpp"
#include "support/filter_builder.hpp"

namespace tesk::domain {
namespace {

using F = tesk::testing::FilterBuilder;

// The literal is split after the en dash bytes because a hex escape takes as many hex digits as
// follow, and would otherwise swallow the 64.
const std::string kBadHash = "Hash must contain 4\xE2\x80\x93" "64 hexadecimal characters";
const std::string kBadDate = "Use dates in YYYY-MM-DD format";
const std::string kReversed = "Start date must not be after end date";

struct ValidationCase {
    const char* name;
    HistoryFilter filter;
    std::optional<std::string> error;  // no value: the filter is valid
};

class ValidateHistoryFilter : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidateHistoryFilter, GivesTheFirstFailingCheck) {
    const auto& c = GetParam();
    const auto result = validate_history_filter(c.filter);
    if (c.error) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), *c.error);
    } else {
        // The message is evaluated only when the expectation fails, so error() is not read from a
        // valid result.
        EXPECT_TRUE(result) << result.error();
    }
}

// The builder converts to a HistoryFilter on return, so these helpers need no build call.
HistoryFilter query(std::string q) { return F().query(std::move(q)); }
HistoryFilter dates(std::string since, std::string until) {
    return F().since(std::move(since)).until(std::move(until));
}

// The hash length limits bind only behind the exact lower-case "hash:" prefix; "HASH:xyz" and 65
// bare hex digits are ordinary message searches and pass. 1900 is divisible by 100 but not by 400,
// so it has no 29 February, while 2000 has one. SpacedDatesAreTrimmed includes an em space, so
// trimming goes beyond ASCII. With a bad hash and bad dates together, the hash message wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateHistoryFilter,
    ::testing::Values(
        ValidationCase{"Empty", HistoryFilter{}, std::nullopt},
        ValidationCase{"OnlyReference", F().reference("refs/heads/none"), std::nullopt},
        ValidationCase{"HashFourDigits", query("hash:aB3f"), std::nullopt},
        ValidationCase{"HashSpacedDigits", query("  hash:  0123abcd  "), std::nullopt},
        ValidationCase{"HashSixtyFour", query("hash:" + std::string(64, 'f')), std::nullopt},
        ValidationCase{"HashThreeDigits", query("hash:abc"), kBadHash},
        ValidationCase{"HashNothing", query("hash:"), kBadHash},
        ValidationCase{"HashSixtyFive", query("hash:" + std::string(65, 'a')), kBadHash},
        ValidationCase{"HashNonHex", query("hash:abcdg"), kBadHash},
        ValidationCase{"HashUpperCasePrefixIsAMessage", query("HASH:xyz"), std::nullopt},
        ValidationCase{"SixHexDigitsIsAMessage", query("abcdef"), std::nullopt},
        ValidationCase{"SixtyFiveHexDigitsIsAMessage", query(std::string(65, 'a')), std::nullopt},
        ValidationCase{"LeapDay", dates("2024-02-29", ""), std::nullopt},
        ValidationCase{"LeapDay2000", dates("2000-02-29", ""), std::nullopt},
        ValidationCase{"NoLeapDay1900", dates("1900-02-29", ""), kBadDate},
        ValidationCase{"NoLeapDay2023", dates("2023-02-29", ""), kBadDate},
        ValidationCase{"ShortParts", dates("2024-2-9", ""), kBadDate},
        ValidationCase{"YearZero", dates("0000-01-01", ""), kBadDate},
        ValidationCase{"MonthThirteen", dates("2024-13-01", ""), kBadDate},
        ValidationCase{"DayZero", dates("2024-01-00", ""), kBadDate},
        ValidationCase{"AprilThirtyOne", dates("2024-04-31", ""), kBadDate},
        ValidationCase{"Slashes", dates("2024/01/01", ""), kBadDate},
        ValidationCase{"ExtraDash", dates("2024--1-01", ""), kBadDate},
        ValidationCase{"TrailingDash", dates("2024-01-01-", ""), kBadDate},
        ValidationCase{"SpacedDatesAreTrimmed", dates(" 2024-01-01\t", "\xE2\x80\x83" "2024-01-02 "), std::nullopt},
        ValidationCase{"BadUntil", dates("", "2024-01-32"), kBadDate},
        ValidationCase{"Reversed", dates("2024-03-01", "2024-02-01"), kReversed},
        ValidationCase{"EqualDates", dates("2024-03-01", "2024-03-01"), std::nullopt},
        ValidationCase{"HashCheckedBeforeDates",
                       F().query("hash:1").since("bad").until("bad"), kBadHash},
        ValidationCase{"SinceCheckedBeforeUntil", dates("2024-03-01", "nope"), kBadDate}),
    [](const ::testing::TestParamInfo<ValidationCase>& p) { return std::string(p.param.name); });

// A reference alone does not count as text. A field holding only white space counts as empty,
// including the no-break space given as two bytes for the path.
TEST(FilterTextActive, OnlyTrimmedTextsCount) {
    EXPECT_FALSE(filter_text_active(HistoryFilter{}));
    EXPECT_FALSE(filter_text_active(F().reference("HEAD")));
    EXPECT_FALSE(filter_text_active(F().query("   ").author("\t").path("\xC2\xA0")));
    EXPECT_TRUE(filter_text_active(F().query(" x ")));
    EXPECT_TRUE(filter_text_active(F().author("a")));
    EXPECT_TRUE(filter_text_active(F().since("2024-01-01")));
    EXPECT_TRUE(filter_text_active(F().until("2024-01-01")));
    EXPECT_TRUE(filter_text_active(F().path("src")));
}

struct PrefixCase {
    const char* query;
    std::optional<std::string> prefix;
};

// Behind "hash:" the trimmed rest is returned whatever its length, so "hash:" gives an empty
// prefix, which differs from no prefix at all. Without it the whole query must be 7 to 64 hex
// digits: "abcdef" has six and stays a message, "abcdef0" has seven and is an id.
TEST(HashQueryPrefix, WhichQueriesSearchById) {
    const PrefixCase cases[] = {
        {"hash:aBcD", "aBcD"},
        {"hash:  12ab ", "12ab"},
        {"hash:", ""},
        {"hash", std::nullopt},
        {"Hash:abcd", std::nullopt},
        {"abcd", std::nullopt},
        {"abcde", std::nullopt},
        {"abcdef", std::nullopt},
        {"abcdef0", "abcdef0"},
        {"ABCDEF01", "ABCDEF01"},
        {"abcdefg", std::nullopt},
        {"fix the bug", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto prefix = hash_query_prefix(c.query);
        EXPECT_EQ(prefix ? std::optional<std::string>(*prefix) : std::nullopt, c.prefix) << c.query;
    }
    EXPECT_EQ(hash_query_prefix(std::string(64, 'a')), std::string(64, 'a'));
    EXPECT_FALSE(hash_query_prefix(std::string(65, 'a')));
}

// The first text has an ideographic space in front and a line separator behind, and both go along
// with the ASCII spaces.
TEST(TrimFilterText, UnicodeSpacesAndBytesThatAreNotUtf8) {
    EXPECT_EQ(trim_filter_text("\xE3\x80\x80 src \xE2\x80\xA8"), "src");
    // Not decodable: only ASCII white space goes, the stray byte stays.
    EXPECT_EQ(trim_filter_text("  a\xFF "), "a\xFF");
}

}  // namespace
}  // namespace tesk::domain
