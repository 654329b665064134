/*
 * Runs patch text through parse_patch_lines and build_split_rows and compares the resulting
 * side-by-side model with a drawn picture. Rows refer to the parsed lines by index, so drawing
 * needs the same vector the model was built from. Two plain tests check row contents and change
 * starts directly, one of them on lines made by hand instead of parsed. The remaining tests
 * measure split_line_width alone, first on chosen texts and then on mixed lines of growing length.
 */
#include "domain/split_diff/split_diff.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "domain/diff/diff_line_classifier.hpp"
#include "domain/split_diff/split_diff_picture.hpp"

namespace tesk::domain {
namespace {

// One patch and the whole picture it must give. The name becomes part of the test name, so it has
// to be unique and hold only letters, digits and underscores.
struct PictureCase {
    const char* name;
    std::string patch;
    std::string picture;
};

// Numbers start from the hunk header and advance separately on the two sides. After "@@ -10,5
// +20,3 @@" the run -r1 -r2 +a1 -r3 has removals 10, 11, 12 and one addition 20, so r1 pairs with
// a1 and the other two face an absent cell; the context line after it is 13 on the left and 21 on
// the right. A context line or a new hunk header ends the run, and the next change gets its own
// ">". Full-width rows count neither in the totals nor in the widest width.
const PictureCase kPictureCases[] = {
    {"Empty", "", "removed 0, added 0, widest 0"},
    {"OneHunkDropsIndexAndFileNameLines",
     "diff --git a/f.txt b/f.txt\n"
     "index 1111111..2222222 100644\n"
     "--- a/f.txt\n"
     "+++ b/f.txt\n"
     "@@ -7,4 +9,4 @@ int main()\n"
     " one\n"
     "-two\n"
     "+TWO\n"
     " three\n",
     "  == diff --git a/f.txt b/f.txt\n"
     "  == @@ -7,4 +9,4 @@ int main()\n"
     "  7: one | 9: one\n"
     "> 8:-two | 10:+TWO\n"
     "  9: three | 11: three\n"
     "removed 1, added 1, widest 5"},
    {"PureAdditionsOfANewFile",
     "diff --git a/n.txt b/n.txt\n"
     "new file mode 100644\n"
     "index 0000000..3333333\n"
     "--- /dev/null\n"
     "+++ b/n.txt\n"
     "@@ -0,0 +1,2 @@\n"
     "+a\n"
     "+bb\n",
     "  == diff --git a/n.txt b/n.txt\n"
     "  == new file mode 100644\n"
     "  == @@ -0,0 +1,2 @@\n"
     "> . | 1:+a\n"
     "  . | 2:+bb\n"
     "removed 0, added 2, widest 2"},
    {"PureRemovalsOfADeletedFile",
     "diff --git a/d.txt b/d.txt\n"
     "deleted file mode 100644\n"
     "index 3333333..0000000\n"
     "--- a/d.txt\n"
     "+++ /dev/null\n"
     "@@ -1,2 +0,0 @@\n"
     "-a\n"
     "-b\n",
     "  == diff --git a/d.txt b/d.txt\n"
     "  == deleted file mode 100644\n"
     "  == @@ -1,2 +0,0 @@\n"
     "> 1:-a | .\n"
     "  2:-b | .\n"
     "removed 2, added 0, widest 1"},
    {"UnevenRunsPairByPositionWhateverTheOrder",
     "@@ -10,5 +20,3 @@\n"
     "-r1\n"
     "-r2\n"
     "+a1\n"
     "-r3\n"
     " c\n"
     "+a2\n"
     "-r4\n",
     "  == @@ -10,5 +20,3 @@\n"
     "> 10:-r1 | 20:+a1\n"
     "  11:-r2 | .\n"
     "  12:-r3 | .\n"
     "  13: c | 21: c\n"
     "> 14:-r4 | 22:+a2\n"
     "removed 4, added 2, widest 2"},
    {"AdjacentHunksAndASecondFile",
     "@@ -1,2 +1,2 @@\n"
     "-a\n"
     "+A\n"
     "@@ -10,2 +10,3 @@\n"
     "+new\n"
     " x\n"
     "diff --git a/g b/g\n"
     "old mode 100644\n"
     "new mode 100755\n"
     "--- a/g\n"
     "+++ b/g\n"
     "@@ -3 +3 @@\n"
     "-q\n"
     "+Q\n",
     "  == @@ -1,2 +1,2 @@\n"
     "> 1:-a | 1:+A\n"
     "  == @@ -10,2 +10,3 @@\n"
     "> . | 10:+new\n"
     "  10: x | 11: x\n"
     "  == diff --git a/g b/g\n"
     "  == old mode 100644\n"
     "  == new mode 100755\n"
     "  == @@ -3 +3 @@\n"
     "> 3:-q | 3:+Q\n"
     "removed 2, added 3, widest 3"},
    {"NoNewlineMarkersBecomeFlagsAndDoNotEndTheRun",
     "@@ -1,2 +1,2 @@\n"
     " a\n"
     "-b\n"
     "\\ No newline at end of file\n"
     "+b\n"
     "\\ No newline at end of file\n",
     "  == @@ -1,2 +1,2 @@\n"
     "  1: a | 1: a\n"
     "> 2:-b $ | 2:+b $\n"
     "removed 1, added 1, widest 1"},
    {"NoNewlineOnOneSideAndOnContext",
     "@@ -1,2 +1,3 @@\n"
     "-x\n"
     "\\ No newline at end of file\n"
     "+x\n"
     "+y\n"
     "@@ -9 +10 @@\n"
     " last\n"
     "\\ No newline at end of file\n",
     "  == @@ -1,2 +1,3 @@\n"
     "> 1:-x $ | 1:+x\n"
     "  . | 2:+y\n"
     "  == @@ -9 +10 @@\n"
     "  9: last $ | 10: last $\n"
     "removed 1, added 2, widest 4"},
    {"CrLfFileLosesItsLineEndsButALoneCarriageReturnStays",
     "diff --git a/w.txt b/w.txt\n"
     "--- a/w.txt\n"
     "+++ b/w.txt\n"
     "@@ -1,2 +1,2 @@\r\n"
     " keep\r\n"
     "-old\r\n"
     "+n\rw\r\n",
     "  == diff --git a/w.txt b/w.txt\n"
     "  == @@ -1,2 +1,2 @@\n"
     "  1: keep | 1: keep\n"
     "> 2:-old | 2:+n\rw\n"
     "removed 1, added 1, widest 4"},
    {"HunkWithoutNumbersLeavesItsLinesUnnumbered",
     "@@ section only\n"
     "-a\n"
     "+b\n"
     "\\ No newline at end of file\n"
     "@@ -5 +6 @@\n"
     "-c\n",
     "  == @@ section only\n"
     "  == -a\n"
     "  == +b\n"
     "  == \\ No newline at end of file\n"
     "  == @@ -5 +6 @@\n"
     "> 5:-c | .\n"
     "removed 1, added 0, widest 1"},
    {"BinaryNoticeAndShortHeaderLines",
     "diff --git a/b.bin b/b.bin\n"
     "index 1111111..2222222 100644\n"
     "Binary files a/b.bin and b/b.bin differ\n"
     "---\n"
     "--- \n"
     "index\n"
     "+++\n"
     "\\ marker outside a hunk\n",
     "  == diff --git a/b.bin b/b.bin\n"
     "  == Binary files a/b.bin and b/b.bin differ\n"
     "  == ---\n"
     "  == index\n"
     "  == +++\n"
     "  == \\ marker outside a hunk\n"
     "removed 0, added 0, widest 0"},
    {"WidthCountsCharactersAfterTheFirstWithTabsAsFour",
     "@@ -1,3 +1,2 @@\n"
     "-\tx\n"
     "-h\xC3\xA9llo\n"
     "+\n"
     " \xE6\x97\xA5\xE6\x9C\xAC\n",
     "  == @@ -1,3 +1,2 @@\n"
     "> 1:-\tx | 1:+\n"
     "  2:-h\xC3\xA9llo | .\n"
     "  3: \xE6\x97\xA5\xE6\x9C\xAC | 2: \xE6\x97\xA5\xE6\x9C\xAC\n"
     "removed 2, added 1, widest 5"},
    {"NumbersSaturateAtTheTop",
     "@@ -18446744073709551614 +18446744073709551615 @@\n"
     " a\n"
     " b\n"
     " c\n",
     "  == @@ -18446744073709551614 +18446744073709551615 @@\n"
     "  18446744073709551614: a | 18446744073709551615: a\n"
     "  18446744073709551615: b | 18446744073709551615: b\n"
     "  18446744073709551615: c | 18446744073709551615: c\n"
     "removed 0, added 0, widest 1"},
    {"ContentWithoutAnyHunk", "+stray\n-line\n", "  == +stray\n  == -line\nremoved 0, added 0, widest 0"},
};

// Carries no state of its own; it exists so that TEST_P can be run once for every entry of the
// table.
class SplitDiffPicture : public ::testing::TestWithParam<PictureCase> {};

// Comparing the whole picture also catches extra rows, wrong order and wrong totals, which checks
// on single cells would let through.
TEST_P(SplitDiffPicture, RowsAsDrawn) {
    const PictureCase& c = GetParam();
    const std::vector<DiffLine> lines = parse_patch_lines(c.patch);
    const SplitDiff diff = build_split_rows(lines);
    EXPECT_EQ(testing::draw_split_diff(diff, lines), c.picture);
}

// The generator names the tests after the case, so a failure shows which patch it was instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Cases, SplitDiffPicture, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.name); });

// Checks the raw indexes and numbers, which the picture shows only through the text they lead to.
TEST(SplitDiff, CellsPointAtTheirOwnLines) {
    const std::vector<DiffLine> lines = parse_patch_lines("@@ -1,2 +1,2 @@\n c\n-r\n+a\n");
    const SplitDiff diff = build_split_rows(lines);
    ASSERT_EQ(diff.rows.size(), 3u);
    EXPECT_EQ(diff.rows[0], SplitRow{SplitRow::FullWidth{0}});
    // A cell is the index of its line, its number in the file and the no-newline flag. The context
    // line is stored once, at index 1, so both cells point at it.
    EXPECT_EQ(diff.rows[1], (SplitRow{SplitRow::Pair{SplitCell{1, 1, false}, SplitCell{1, 1, false}}}));
    // The removed line has index 2 and the added line index 3, yet both are number 2 in their own
    // file, because the context line moved both sides from 1 to 2.
    EXPECT_EQ(diff.rows[2], (SplitRow{SplitRow::Pair{SplitCell{2, 2, false}, SplitCell{3, 2, false}}}));
    // Change starts are indexes of rows, not of patch lines. Here the change is the third row,
    // after the header and the context row.
    EXPECT_EQ(diff.change_starts, std::vector<std::uint64_t>{2});
}

TEST(SplitDiff, ClassificationStateDoesNotNumberLinesAfterAFailedHunkHeader) {
    // The lines stay content lines by kind, but a header without numbers gives them no place.
    const std::vector<DiffLine> lines{{"@@ -x +1 @@", DiffLineKind::Hunk}, {"-a", DiffLineKind::Removed}};
    const SplitDiff diff = build_split_rows(lines);
    // The removed line keeps its place as a full-width row pointing at index 1. It is not turned
    // into a pair, so it opens no change either.
    EXPECT_EQ(diff.rows, (std::vector<SplitRow>{SplitRow{SplitRow::FullWidth{0}}, SplitRow{SplitRow::FullWidth{1}}}));
    EXPECT_TRUE(diff.change_starts.empty());
}

// A raw diff line, with its leading marker, and the width expected for what follows the marker.
struct WidthCase {
    const char* text;
    std::uint64_t width;
};

TEST(SplitLineWidth, CharactersAfterTheFirst) {
    // The skipped first character is a whole character, not a byte: a two-byte letter followed by
    // "ab" gives 2. A tab in first place is skipped like any other marker, so two tabs give 4, not
    // 8. The literal before "ab" is split because a hex escape would otherwise take in the letters
    // a and b as further digits.
    const WidthCase cases[] = {
        {"", 0},         {"+", 0},         {"+a", 1}, {"+\t", 4}, {" h\xC3\xA9llo", 5}, {"\xC3\xA9" "ab", 2},
        {"+\xF0\x9F\x98\x80", 1}, {"+a\rb", 3}, {"\t\t", 4},
    };
    for (const WidthCase& c : cases) EXPECT_EQ(split_line_width(c.text), c.width) << c.text;
}

}  // namespace
}  // namespace tesk::domain

namespace tesk::domain {
namespace {

// The width of long lines is counted in blocks; every character class at every offset must count
// the same as one character at a time would.
TEST(SplitLineWidth, LongLinesMatchACharacterCount) {
    // Characters of one, two, three and four bytes, plus the tab, which is the one piece that
    // counts as four. One round of all six pieces is 12 bytes and 9 columns.
    const std::string pieces[] = {"a", "\t", "\xC3\xA9", "\xE2\x86\x92", "\xF0\x9F\x98\x80", " "};
    // Starts with the marker alone and grows to 39 characters after it. The longest line has 81
    // bytes: the marker, six full rounds of 12 bytes and 8 more.
    for (std::size_t n = 0; n < 40; ++n) {
        std::string line = "+";
        std::uint64_t expected = 0;
        for (std::size_t k = 0; k < n; ++k) {
            // With six pieces, stepping by 7 moves on by one piece at a time, and n shifts the
            // starting piece. For n = 2 the line is the two-byte and then the three-byte
            // character, so the same piece lands on different byte offsets as n changes.
            const std::string& piece = pieces[(k * 7 + n) % std::size(pieces)];
            line += piece;
            expected += piece == "\t" ? 4 : 1;
        }
        EXPECT_EQ(split_line_width(line), expected) << line;
    }
}

}  // namespace
}  // namespace tesk::domain
