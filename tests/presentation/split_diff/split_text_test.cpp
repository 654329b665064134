/*
 * Checks how a diff line becomes the text of a split cell. One function strips the diff column and
 * expands tabs; the other cuts off the columns scrolled away and finds the byte range that differs
 * from the cell on the other side. Offsets count characters and ranges count bytes, so the cases
 * mix one-byte and two-byte characters.
 */
#include "presentation/split_diff/split_text.hpp"

#include <gtest/gtest.h>

namespace tesk::presentation::split_diff {
namespace {

using domain::DiffLine;
using domain::DiffLineKind;

TEST(SplitLineText, DropsTheDiffColumnAndExpandsTabsToFourBlanks) {
    const std::vector<DiffLine> lines{
        {" context", DiffLineKind::Context}, {"+added", DiffLineKind::Added},   {"-removed", DiffLineKind::Removed},
        {"\\ marker", DiffLineKind::Context}, {"", DiffLineKind::Context},        {"+\tx\t\ty", DiffLineKind::Added},
        {"-ab\tc", DiffLineKind::Removed},   {"++double", DiffLineKind::Added},
    };
    const char* expected[] = {"context", "added", "removed", "\\ marker", "", "    x        y", "ab    c", "+double"};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(split_line_text(lines, i), expected[i]) << i;
    // An index just past the end gives empty text instead of reading outside the list.
    EXPECT_EQ(split_line_text(lines, lines.size()), "");
}

// The highlight is what remains after the common start and end are taken away. For "abcXdef"
// against "abcYYdef", "abc" and "def" drop out, leaving bytes 3 to 4 on one side and 3 to 5 on the
// other; the end is exclusive.
TEST(ShownCellText, HighlightsWhatDiffersAndHidesWholeCharacters) {
    struct Case {
        const char* name;
        std::string display;
        std::optional<std::string> other;
        std::uint64_t offset;
        std::string shown;
        std::optional<ByteRange> highlight;
    };
    const Case cases[] = {
        {"old side", "abcXdef", "abcYYdef", 0, "abcXdef", ByteRange{3, 4}},
        {"new side", "abcYYdef", "abcXdef", 0, "abcYYdef", ByteRange{3, 5}},
        {"old side scrolled past it", "abcXdef", "abcYYdef", 4, "def", std::nullopt},
        {"new side scrolled into it", "abcYYdef", "abcXdef", 4, "Ydef", ByteRange{0, 1}},
        {"no partner", "abc", std::nullopt, 0, "abc", std::nullopt},
        {"equal texts", "same", "same", 0, "same", std::nullopt},
        {"offset beyond the text", "abc", "abd", 10, "", std::nullopt},
        // "é" and "ß" are two bytes each: offsets count characters, ranges count bytes.
        {"multi-byte prefix", "éßX1", "éßY1", 0, "éßX1", ByteRange{4, 5}},
        {"multi-byte hidden", "éßX1", "éßY1", 2, "X1", ByteRange{0, 1}},
        {"multi-byte differing", "aé", "aß", 0, "aé", ByteRange{1, 3}},
        {"multi-byte differing scrolled", "aéb", "aßb", 1, "éb", ByteRange{0, 2}},
    };
    for (const Case& c : cases) {
        // Scrolling shifts and clips the range: with 4 characters hidden, {3, 5} becomes {0, 1}.
        // In UTF-8 "é" and "ß" share their first byte, yet the range must start at the character,
        // giving {1, 3} and not {2, 3}.
        const ShownCellText shown = shown_cell_text(c.display, c.other, c.offset);
        EXPECT_EQ(shown.text, c.shown) << c.name;
        EXPECT_EQ(shown.highlight, c.highlight) << c.name;
    }
}

}  // namespace
}  // namespace tesk::presentation::split_diff
