/*
 * Checks parse_hunk_start, which reads the old and new start numbers from a diff hunk header, or
 * gives nothing.
 */
#include "domain/split_diff/hunk_header.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tesk::domain {
namespace {

// The largest number that fits; one more, ending in 616, must be refused instead of wrapping to 0.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct HunkCase {
    const char* line;
    std::optional<HunkStart> start;
};

TEST(ParseHunkStart, StartNumbersOrNothing) {
    // Only a plain space may follow the opening "@@", while other white space may separate the
    // numbers. Text after a comma is skipped up to the next white space, so "-1,2+3 +4" gives 1
    // and 4. A single extra plus before the digits is accepted.
    const HunkCase cases[] = {
        {"@@ -1,2 +3,4 @@", HunkStart{1, 3}},
        {"@@ -1 +3 @@ void f()", HunkStart{1, 3}},
        {"@@ -0,0 +1 @@", HunkStart{0, 1}},
        {"@@ -+5 ++6 @@", HunkStart{5, 6}},
        {"@@  -1\t\t+2", HunkStart{1, 2}},
        {"@@ -1\xE3\x80\x80+2 @@", HunkStart{1, 2}},
        {"@@ -1,x +2,y @@", HunkStart{1, 2}},
        {"@@ -1,2+3 +4 @@", HunkStart{1, 4}},
        {"@@ -1 +2,3,4", HunkStart{1, 2}},
        {"@@ -18446744073709551615 +0 @@", HunkStart{kMax, 0}},
        {"@@ -18446744073709551616 +0 @@", std::nullopt},
        {"@@", std::nullopt},
        {"@@ ", std::nullopt},
        {"@@\t-1 +2 @@", std::nullopt},
        {"@@\xE3\x80\x80-1 +2 @@", std::nullopt},
        {"@@@ -1 -1 +1 @@@", std::nullopt},
        {"@@ -1", std::nullopt},
        {"@@ +1 -2 @@", std::nullopt},
        {"@@ -a +1 @@", std::nullopt},
        {"@@ - +1 @@", std::nullopt},
        {"@@ -+ +1 @@", std::nullopt},
        {"@@ --1 +2 @@", std::nullopt},
        {"@@ -1, +2 @@", HunkStart{1, 2}},
        {"@@ -,1 +2 @@", std::nullopt},
        {"@@ -1 +2x @@", std::nullopt},
        {"@@ section text", std::nullopt},
        {"@@ -1 +\xFF", std::nullopt},
    };
    for (const HunkCase& c : cases) EXPECT_EQ(parse_hunk_start(c.line), c.start) << c.line;
}

}  // namespace
}  // namespace tesk::domain
