/*
 * Checks that version text is parsed strictly into its parts and that parsed versions are ordered
 * by precedence. The ordering test feeds its texts through the same parser, so it depends on the
 * accepted form. Neighbours in an ordered list are compared both ways round.
 */
#include "domain/update/semantic_version.hpp"

#include <gtest/gtest.h>

namespace tesk::domain {
namespace {

TEST(SemanticVersion, ParsesTheStrictForm) {
    auto v = parse_semantic_version("0.10.3-rc.1+build.7");
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->major, 0u);
    EXPECT_EQ(v->minor, 10u);
    EXPECT_EQ(v->patch, 3u);
    EXPECT_EQ(v->pre_release, "rc.1");
    EXPECT_EQ(v->build, "build.7");
    EXPECT_FALSE(v->is_stable());
    EXPECT_EQ(v->core_text(), "0.10.3");
    // The largest 64-bit value is accepted, and one more, in the list below, is an error instead
    // of wrapping round to 0.
    EXPECT_TRUE(parse_semantic_version("18446744073709551615.0.0"));
    // Covers missing and extra parts, leading zeros, empty identifiers, surrounding spaces and
    // characters outside the allowed set.
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+", "1.2.3-a..b",
                            "1.2.3-01", " 1.2.3", "1.2.3 ", "18446744073709551616.0.0", "-1.2.3", "1.2.3-a_b"}) {
        EXPECT_FALSE(parse_semantic_version(bad)) << bad;
    }
}

TEST(SemanticVersion, PrecedenceOrder) {
    // Each version is older than the next one.
    const char* ordered[] = {"0.2.9",       "0.2.12",      "0.2.13-alpha", "0.2.13-alpha.1", "0.2.13-alpha.beta",
                             "0.2.13-beta", "0.2.13-beta.2", "0.2.13-beta.11", "0.2.13-rc.1",  "0.2.13",
                             "0.2.14",      "0.10.0",      "1.0.0"};
    // Numeric identifiers compare as numbers, so beta.2 comes before beta.11 and 0.2.9 before
    // 0.2.12, where plain text order would say the opposite. A pre-release comes before its
    // release.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const auto a = *parse_semantic_version(ordered[i]);
        const auto b = *parse_semantic_version(ordered[i + 1]);
        EXPECT_TRUE(compare_precedence(a, b) < 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_TRUE(compare_precedence(b, a) > 0) << ordered[i + 1] << " > " << ordered[i];
    }
    // Build metadata takes no part in precedence, so the two are equal although their texts
    // differ.
    EXPECT_TRUE(compare_precedence(*parse_semantic_version("1.2.3+a"), *parse_semantic_version("1.2.3+b")) == 0);
}

}  // namespace
}  // namespace tesk::domain
