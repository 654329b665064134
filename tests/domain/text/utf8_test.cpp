/*
 * Checks lossy UTF-8 decoding, validation and the code point helpers. The table ties the first two
 * together: text is valid exactly when decoding leaves it unchanged. The round trip then writes
 * code points of every encoded length and reads them back through a shared position.
 */
#include "domain/text/utf8.hpp"

#include <gtest/gtest.h>

namespace tesk::domain::text {
namespace {

// The input holds raw bytes, and expected is the text after replacement. Both are std::string so
// that a NUL byte can be part of them.
struct DecodeCase {
    const char* name;
    std::string input;
    std::string expected;
};

// U+FFFD, the replacement character, in its UTF-8 bytes.
const std::string R = "\xEF\xBF\xBD";

class DecodeUtf8 : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8, ReplacesEachMaximalSubpart) {
    const auto& c = GetParam();
    EXPECT_EQ(decode_utf8_lossy(c.input), c.expected);
    // Holds for the damaged inputs too, since a replacement makes the output differ from the
    // input.
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
}

// A sequence that starts well and then breaks off gives one replacement: E2 82 before "a" becomes
// a single one. Bytes that cannot continue a valid sequence are replaced one by one, so the
// surrogate ED A0 80 gives three.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8,
    ::testing::Values(
        DecodeCase{"empty", "", ""},
        DecodeCase{"ascii", "abc", "abc"},
        DecodeCase{"valid_multibyte", "\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80", "\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80"},
        DecodeCase{"lone_continuation", "a\x80" "b", "a" + R + "b"},
        DecodeCase{"truncated_three_byte", "\xE2\x82" "a", R + "a"},
        DecodeCase{"truncated_at_end", "a\xF0\x9F\x98", "a" + R},
        DecodeCase{"overlong_two_byte", "\xC0\xAF", R + R},
        DecodeCase{"surrogate", "\xED\xA0\x80", R + R + R},
        DecodeCase{"above_max", "\xF4\x90\x80\x80", R + R + R + R},
        DecodeCase{"invalid_lead", "\xFF" "x", R + "x"},
        DecodeCase{"two_errors_in_a_row", "\xE2\x82\xE2\x82\xAC", R + "\xE2\x82\xAC"},
        DecodeCase{"nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Utf8, CodePointsRoundTrip) {
    std::string out;
    // These take 1, 2, 3 and 4 bytes, so out has 10 bytes but 4 code points.
    for (char32_t cp : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) append_utf8(out, cp);
    EXPECT_EQ(count_code_points(out), 4u);
    // Each read moves pos past the character it returned, so the calls must stay in the order of
    // writing.
    std::size_t pos = 0;
    EXPECT_EQ(next_code_point(out, pos), U'a');
    EXPECT_EQ(next_code_point(out, pos), U'\u00E9');
    EXPECT_EQ(next_code_point(out, pos), U'\u20AC');
    EXPECT_EQ(next_code_point(out, pos), U'\U0001F600');
    EXPECT_EQ(pos, out.size());
}

}  // namespace
}  // namespace tesk::domain::text
