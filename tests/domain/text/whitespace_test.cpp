/*
 * Checks trimming and splitting of text by Unicode white space, by ASCII white space and by line
 * ends. The three notions differ on purpose in what they remove, and the cases sit on the
 * characters where they part. The last two tests cover cutting text into lines and into
 * NUL-separated records.
 */
#include "domain/text/whitespace.hpp"

#include <gtest/gtest.h>

#include "domain/text/lines.hpp"

namespace tesk::domain::text {
namespace {

TEST(Whitespace, TrimUnicodeRemovesEveryWhiteSpaceCharacterAtBothEnds) {
    EXPECT_EQ(trim_unicode("\n  message  \n"), "message");
    // Both ends hold white space outside ASCII, of two and three bytes a character, while the
    // plain space between x and y stays.
    EXPECT_EQ(trim_unicode("\u3000\u00A0x y\u2003\u0085"), "x y");
    EXPECT_EQ(trim_unicode(" \t\r\n"), "");
    EXPECT_EQ(trim_unicode(""), "");
    // U+200B (zero width space) is not white space.
    EXPECT_EQ(trim_unicode("\u200Bx"), "\u200Bx");
}

TEST(Whitespace, SplitUnicodeWhitespaceSkipsEmptyPieces) {
    // Runs of mixed separators, here a tab and the line separator U+2028 among them, give no empty
    // words.
    const auto words = split_unicode_whitespace("  3\t0\u2028 7 ");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], "3");
    EXPECT_EQ(words[1], "0");
    EXPECT_EQ(words[2], "7");
    EXPECT_TRUE(split_unicode_whitespace(" \n ").empty());
    EXPECT_EQ(first_word("\u00A0pick abc"), "pick");
    // Text of white space alone has no first word, and the result is empty.
    EXPECT_EQ(first_word("   "), "");
}

TEST(Whitespace, TruncatedSequenceIsNeitherWhiteSpaceNorReadPastTheEnd) {
    // "\xE2" alone would decode to U+2000 (a space) if the missing bytes were taken as zero.
    EXPECT_EQ(trim_unicode("x \xE2"), "x \xE2");
    // With a zero third byte this too would read as U+2000 and be trimmed away.
    EXPECT_EQ(trim_unicode("\xE2\x80"), "\xE2\x80");
    // The broken byte counts as a word of its own instead of being dropped.
    EXPECT_EQ(split_unicode_whitespace("a \xF0").size(), 2u);
}

TEST(Whitespace, TrimAsciiKeepsNonAsciiSpaces) {
    EXPECT_EQ(trim_ascii("\t\f x \r\n"), "x");
    EXPECT_EQ(trim_ascii("\u00A0x"), "\u00A0x");
    EXPECT_EQ(trim_ascii("\v"), "\v");  // vertical tab is not ASCII white space here
}

TEST(Whitespace, TrailingLineEndsOnly) {
    EXPECT_EQ(trim_trailing_line_ends("word\r\n\r\n"), "word");
    // Only the line end goes; the space in front of it stops the trimming.
    EXPECT_EQ(trim_trailing_line_ends("  word \n"), "  word ");
    // Carriage returns and line feeds are removed in any mix, not just as matched pairs.
    EXPECT_EQ(trim_trailing_line_ends("a\n\r\n\r"), "a");
    EXPECT_EQ(trim_trailing_line_ends("\r\n"), "");
}

TEST(Lines, SplitLinesDropsCrBeforeLfAndEmptyTail) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines("a\r\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(split_lines("a\nb"), (V{"a", "b"}));
    // A line feed closes a line, so two of them make two empty lines and no third one after the
    // last.
    EXPECT_EQ(split_lines("\n\n"), (V{"", ""}));
    EXPECT_EQ(split_lines(""), V{});
    // A carriage return that is not followed by a line feed is ordinary content.
    EXPECT_EQ(split_lines("a\rb\n"), (V{"a\rb"}));
}

TEST(Lines, SplitNulRecordsSkipsEmptyRecords) {
    using V = std::vector<std::string_view>;
    // The length 5 is given because the text contains NUL bytes; without it the view would end
    // after "a".
    EXPECT_EQ(split_nul_records(std::string_view("a\0\0b\0", 5)), (V{"a", "b"}));
    EXPECT_EQ(split_nul_records(""), V{});
}

}  // namespace
}  // namespace tesk::domain::text
