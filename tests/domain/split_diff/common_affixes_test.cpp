/*
 * Checks common_affixes, which strips the shared beginning and end of two texts and gives the byte
 * range of the first text that differs.
 */
#include "domain/split_diff/common_affixes.hpp"

#include <gtest/gtest.h>

namespace tesk::domain {
namespace {

struct AffixCase {
    const char* a;
    const char* b;
    CommonAffixes expected;
};

TEST(CommonAffixes, DifferingRangeOfTheFirstText) {
    // The prefix is taken first and the suffix may not overlap it in either text. "aXa" against
    // "aa" shares one character at each end, leaving {1, 2}; swapped, nothing is left and the
    // range is the empty {1, 1}. For "aaa" against "aa" the prefix uses up the second text, so the
    // range is {2, 3}.
    const AffixCase cases[] = {
        {"abcXdef", "abcYYdef", {3, 4}},
        {"abcYYdef", "abcXdef", {3, 5}},
        {"", "abc", {0, 0}},
        {"abc", "", {0, 3}},
        {"abc", "abc", {3, 3}},
        {"abc", "abcdef", {3, 3}},
        {"abcdef", "abc", {3, 6}},
        {"aXa", "aa", {1, 2}},
        {"aa", "aXa", {1, 1}},
        {"aaa", "aa", {2, 3}},
        // Characters are compared whole, so the offsets never split one.
        {"h\xC3\xA9llo", "h\xC3\xA8llo", {1, 3}},
        {"\xC3\xA9", "\xC3\xAA", {0, 2}},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE4\xBA\xBA", {6, 9}},
        {"x\xE2\x82\xACy", "x\xC2\xA3y", {1, 4}},
        {"X\xC3\xA9", "Y\xC5\xA9", {0, 3}},
        {"a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x83" "b", {1, 5}},
        {"\xC3\xA9\xC3\xA9", "\xC3\xA9", {2, 4}},
    };
    for (const AffixCase& c : cases) {
        EXPECT_EQ(common_affixes(c.a, c.b), c.expected) << '"' << c.a << "\" against \"" << c.b << '"';
    }
}

// Malformed UTF-8 has no fixed expected range here, only ordered offsets within the first text.
TEST(CommonAffixes, StrayBytesStayInRange) {
    const char* texts[] = {"\x80", "\xC3", "\x80\x80", "a\xA9", "\xE6\x97", "\xFF" "a"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            const CommonAffixes r = common_affixes(a, b);
            const std::size_t size = std::string_view(a).size();
            EXPECT_LE(r.start, r.end);
            EXPECT_LE(r.end, size);
        }
    }
}

}  // namespace
}  // namespace tesk::domain
