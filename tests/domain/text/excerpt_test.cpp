/*
 * Checks that untrusted_excerpt turns text into one line of at most 80 code points by default,
 * with control and direction characters blanked or dropped and invalid bytes replaced.
 */
#include "domain/text/excerpt.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tesk::domain::text {
namespace {

TEST(UntrustedExcerpt, OneShortLineWithoutControlOrDirectionCharacters) {
    struct Case {
        std::string text;
        std::string excerpt;
    };
    // Eighty is the longest text kept whole here. With one character more the cut leaves 79, since
    // the ellipsis takes the eightieth place.
    const std::string eighty(80, 'x');
    for (const Case& c : {
             Case{"plain", "plain"},
             Case{"two\nlines\r\nand\ttab", "two lines  and tab"},
             Case{"bell\x07 and escape\x1b[31m", "bell and escape[31m"},
             Case{"left \u202Eright\u202C \u2066isolate\u2069 \u200Fmark", "left right isolate mark"},
             Case{"para\u2028graph\u2029end", "para graph end"},
             Case{"bad \xff byte", "bad \uFFFD byte"},
             Case{eighty, eighty},
             Case{eighty + "y", std::string(79, 'x') + "…"},
             Case{std::string(100, '\n'), std::string(79, ' ') + "…"},
             Case{std::string(40, '\x01') + "ok", "ok"},
             Case{std::string(90, 'e') + "\u00e9", std::string(79, 'e') + "…"},
         }) {
        EXPECT_EQ(untrusted_excerpt(c.text), c.excerpt) << c.text;
    }
    // Cut by code points, never inside one.
    std::string accents;
    // Each é is two bytes, so a limit counted in bytes would stop after about 40 of them instead
    // of 79.
    for (int i = 0; i < 100; ++i) accents += "\u00e9";
    std::string expected;
    for (int i = 0; i < 79; ++i) expected += "\u00e9";
    EXPECT_EQ(untrusted_excerpt(accents), expected + "…");
    EXPECT_EQ(untrusted_excerpt("abcdef", 4), "abc…");
}

}  // namespace
}  // namespace tesk::domain::text
