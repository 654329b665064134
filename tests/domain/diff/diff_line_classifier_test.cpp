/*
 * Checks how patch text is cut into lines and how each line gets its kind. One table feeds
 * classify_diff_lines with lines already split, so only the classification is under test; another
 * feeds parse_patch_lines with raw text and compares just the resulting texts. Two further tests
 * cover replacement of bad bytes at many positions and the joint result of splitting and
 * classifying.
 */
#include "domain/diff/diff_line_classifier.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::domain {
namespace {

using K = DiffLineKind;

// `kinds` runs parallel to `lines` and must have the same length, because the test reads kinds[i]
// for each line.
struct ClassifyCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<K> kinds;
};

// Each case is one patch walked from the start, so the in-hunk state carries across its lines.
const ClassifyCase kClassifyCases[] = {
    {"EmptyPatch", {}, {}},
    {"FileHeader",
     {"diff --git a/f b/f", "index 1234567..89abcde 100644", "--- a/f", "+++ b/f"},
     {K::Header, K::Header, K::Header, K::Header}},
    {"HunkBody",
     {"@@ -1,3 +1,3 @@ section", "+added", "-removed", " context", ""},
     {K::Hunk, K::Added, K::Removed, K::Context, K::Context}},
    {"ContentThatLooksLikeFileHeadersStaysInTheHunk",
     {"@@ -1 +1 @@", "--- a/f", "+++ b/f", "-- x", "++", "index 0..1", "Binary files a and b differ",
      "GIT binary patch", "\\ No newline at end of file"},
     {K::Hunk, K::Removed, K::Added, K::Removed, K::Added, K::Context, K::Context, K::Context, K::Context}},
    {"NextFileEndsTheHunk",
     {"@@ -1 +1 @@", "-a", "diff --git a/g b/g", "old mode 100644", "new mode 100755", "+not in a hunk"},
     {K::Hunk, K::Removed, K::Header, K::Header, K::Header, K::Header}},
    {"OneAtSign", {"@", "@@", "@"}, {K::Header, K::Hunk, K::Context}},
    {"HunkHeaderWithoutNumbersStillOpensAHunk", {"@@x", "+a"}, {K::Hunk, K::Added}},
    {"BinaryNotices",
     {"diff --git a/b.bin b/b.bin", "Binary files a/b.bin and b/b.bin differ", "GIT binary patch",
      "GIT binary patch ", "Binary files", "Binary files ", "literal 12"},
     {K::Header, K::Binary, K::Binary, K::Header, K::Header, K::Binary, K::Header}},
    {"DiffGitWithoutItsBlankIsNoFileStart",
     {"diff --git", "@@ -1 +1 @@", "diff --git", "+still in the hunk", "diff --git x", "+out"},
     {K::Header, K::Hunk, K::Context, K::Added, K::Header, K::Header}},
    {"EmptyLineOutsideAHunkIsHeader", {"", "diff --git a b", ""}, {K::Header, K::Header, K::Header}},
    {"OddBytesInContent",
     {"@@ -1 +1 @@", std::string("+a\0b", 4), "-\xEF\xBF\xBD", std::string("\0", 1), "\t+tab first"},
     {K::Hunk, K::Added, K::Removed, K::Context, K::Context}},
};

// The suite name is shared by TEST_P and INSTANTIATE_TEST_SUITE_P; the table reaches the test only
// while both use this class.
class ClassifyDiffLines : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyDiffLines, GivesEachLineItsKindAndKeepsItsText) {
    const ClassifyCase& c = GetParam();
    // The views borrow the strings of the case, which lives in the test parameter and so outlasts
    // them.
    const std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
    const std::vector<DiffLine> result = classify_diff_lines(views);
    // Stops the test on a wrong count, since the loop below indexes the case's vectors by the
    // result's size.
    ASSERT_EQ(result.size(), c.lines.size());
    for (std::size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].text, c.lines[i]) << "line " << i;
        EXPECT_EQ(result[i].kind, c.kinds[i]) << "line " << i << ": " << c.lines[i];
    }
}

// The case name becomes part of the test name, so it must be unique in the table and use only
// characters GoogleTest accepts, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ClassifyDiffLines, ::testing::ValuesIn(kClassifyCases),
                         [](const ::testing::TestParamInfo<ClassifyCase>& param) { return std::string(param.param.name); });

// `lines` holds the expected texts after line endings are removed and invalid UTF-8 is replaced;
// kinds are left to the other tests.
struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// Texts with a NUL byte are built with an explicit length, as a plain literal would end at the
// NUL. The bytes EF BF BD are U+FFFD, the replacement character. A cut sequence such as E2 82
// yields one replacement, not one per byte. A carriage return goes only when a line feed follows
// directly: in the cut-sequence case the first line loses it, the last line keeps it.
const SplitCase kSplitCases[] = {
    {"Empty", "", {}},
    {"FinalLineFeedMakesNoEmptyLine", "a\nb\n", {"a", "b"}},
    {"LastLineWithoutLineFeedIsKept", "a\nb", {"a", "b"}},
    {"CarriageReturnLineFeedRemoved", "a\r\nb\r\n", {"a", "b"}},
    {"LoneCarriageReturnStays", "a\rb\nc\r", {"a\rb", "c\r"}},
    {"EmptyLinesKept", "\n\n\r\nx", {"", "", "", "x"}},
    {"OnlyTheLastCarriageReturnBeforeTheLineFeedGoes", "a\r\r\n", {"a\r"}},
    {"NulByteIsOrdinaryText", std::string("+a\0b\n", 5), {std::string("+a\0b", 4)}},
    {"InvalidBytesAreReplacedPerSequence", "+caf\xE9\r\n\xE2\x82\n-\xC3", {"+caf\xEF\xBF\xBD", "\xEF\xBF\xBD", "-\xEF\xBF\xBD"}},
    {"CutSequenceBeforeCarriageReturn", "+\xE2\x82\r\n+\xF0\x9F\r", {"+\xEF\xBF\xBD", "+\xEF\xBF\xBD\r"}},
    {"ValidMultiByteTextUntouched", " \xE6\x97\xA5\xF0\x9F\x98\x80\n", {" \xE6\x97\xA5\xF0\x9F\x98\x80"}},
};

class ParsePatchLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ParsePatchLines, SplitsWithoutLosingOrAddingLines) {
    const SplitCase& c = GetParam();
    const std::vector<DiffLine> result = parse_patch_lines(c.text);
    // Collecting the texts first lets one comparison cover both their number and their content, so
    // a lost or extra line fails too.
    std::vector<std::string> texts;
    for (const DiffLine& line : result) texts.push_back(line.text);
    EXPECT_EQ(texts, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParsePatchLines, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& param) { return std::string(param.param.name); });

// Moves one bad byte through each of the 40 positions, so a scan that handles several bytes at a
// time cannot miss one at a block edge. FF never occurs in valid UTF-8. The same line is tested
// once ended by a line feed and once by the end of the text.
TEST(ParsePatchLines, StrayByteAnywhereInALongLineIsReplaced) {
    for (std::size_t at = 0; at < 40; ++at) {
        std::string line(40, 'x');
        line[at] = '\xFF';
        std::string expected = line;
        expected.replace(at, 1, "\xEF\xBF\xBD");
        const std::vector<DiffLine> result = parse_patch_lines(line + "\n" + line);
        ASSERT_EQ(result.size(), 2u);
        EXPECT_EQ(result[0].text, expected) << at;
        EXPECT_EQ(result[1].text, expected) << at;

        // The counterpart: a valid three-byte character at each position must come through
        // unchanged. It takes the place of one byte, so the line is 42 bytes long.
        std::string valid(40, 'x');
        valid.replace(at, 1, "\xE2\x86\x92");
        const std::vector<DiffLine> kept = parse_patch_lines(valid);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].text, valid) << at;
    }
}

// The hunk state has to carry over from line to line: "--- a/f" is a header here because no hunk
// is open yet, whereas "-old" after the "@@" line is a removal. The CRLF endings must be gone
// before the texts are compared.
TEST(ParsePatchLines, ClassifiesInOneStateAcrossTheWholePatch) {
    const std::vector<DiffLine> result =
        parse_patch_lines("diff --git a/f b/f\r\n--- a/f\r\n+++ b/f\r\n@@ -1 +1 @@\r\n-old\r\n+new\r\n");
    const std::vector<DiffLine> expected{{"diff --git a/f b/f", K::Header}, {"--- a/f", K::Header},
                                         {"+++ b/f", K::Header},            {"@@ -1 +1 @@", K::Hunk},
                                         {"-old", K::Removed},              {"+new", K::Added}};
    EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace tesk::domain
