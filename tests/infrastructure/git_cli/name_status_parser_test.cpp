/*
 * Table-driven checks of three functions: one turns NUL-separated status bytes into ChangedFile
 * records or an error text, one maps a status to a ChangeKind, and one sorts the records. The
 * parser rows run through a single parameterized test that compares either the whole record list
 * or the exact error. The other two tests hold their data locally and share no state with it.
 */
#include "infrastructure/git_cli/name_status_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::infrastructure::git_cli {
namespace {

using domain::ChangedFile;
using domain::ChangeKind;

// An empty error selects the success branch of the test, so a row that expects a failure leaves
// files empty and they are not compared.
struct ParseCase {
    const char* name;
    std::string bytes;
    std::vector<ChangedFile> files;  // expected when error is empty
    std::string error;
};

using namespace std::string_literals;

// The s suffix keeps embedded NULs, which a conversion from a plain char pointer would cut at the
// first one. It also leaves out the literal's own terminator, so "M\0a.txt"s really lacks its
// final NUL. In "M\0a\0\0"s the first record is complete, then an empty status follows with no
// path, hence "Missing changed path". The last two record fields hold the raw path and raw source,
// set only where invalid bytes were replaced.
const ParseCase kParseCases[] = {
    {"Empty", ""s, {}, ""},
    {"OneModified", "M\0a.txt\0"s, {{"a.txt", std::nullopt, ChangeKind::Modified}}, ""},
    {"RenameGivesDestinationAndSource", "R087\0old.txt\0new.txt\0"s,
     {{"new.txt", "old.txt", ChangeKind::Renamed}}, ""},
    {"CopyGivesDestinationAndSource", "C100\0old.txt\0new.txt\0"s, {{"new.txt", "old.txt", ChangeKind::Copied}}, ""},
    {"SeveralRecordsInGitsOrder", "A\0z\0D\0y\0T\0x\0R100\0p\0q\0M\0w\0"s,
     {{"z", std::nullopt, ChangeKind::Added},
      {"y", std::nullopt, ChangeKind::Deleted},
      {"x", std::nullopt, ChangeKind::TypeChanged},
      {"q", "p", ChangeKind::Renamed},
      {"w", std::nullopt, ChangeKind::Modified}},
     ""},
    {"PathsKeepSpacesTabsAndNewlines", "M\0dir with space/a\tb\nc\0"s,
     {{"dir with space/a\tb\nc", std::nullopt, ChangeKind::Modified}}, ""},
    {"InvalidBytesInAPathAreReplacedAndKept", "A\0caf\xE9.txt\0R100\0\xFF\0ok\0R100\0ok\0\xFE\0"s,
     {{"caf\xEF\xBF\xBD.txt", std::nullopt, ChangeKind::Added, "caf\xE9.txt", std::nullopt},
      {"ok", "\xEF\xBF\xBD", ChangeKind::Renamed, std::nullopt, "\xFF"},
      {"\xEF\xBF\xBD", "ok", ChangeKind::Renamed, "\xFE", std::nullopt}},
     ""},
    {"EmptyPathIsKept", "M\0\0"s, {{"", std::nullopt, ChangeKind::Modified}}, ""},
    {"EmptyStatusIsOther", "\0a\0"s, {{"a", std::nullopt, ChangeKind::Other}}, ""},
    {"UnmergedAndUnknownAreOther", "U\0u\0X\0x\0"s,
     {{"u", std::nullopt, ChangeKind::Other}, {"x", std::nullopt, ChangeKind::Other}}, ""},
    {"NoFinalNul", "M\0a.txt"s, {}, "Incomplete file change record"},
    {"StatusWithoutPath", "M\0"s, {}, "Missing changed path"},
    {"RenameWithoutDestination", "R100\0old\0"s, {}, "Missing rename destination"},
    {"OneNulTooMany", "M\0a\0\0"s, {}, "Missing changed path"},
    {"SingleNul", "\0"s, {}, "Missing changed path"},
    {"SecondRecordCutShort", "M\0a\0D\0"s, {}, "Missing changed path"},
};

class ParseNameStatus : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNameStatus, RecordsOrError) {
    const ParseCase& c = GetParam();
    const auto result = parse_name_status(c.bytes);
    if (c.error.empty()) {
        // ASSERT rather than EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, c.files);
    } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseNameStatus, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

// Only the first byte decides, so "Ax" is Added and the score in "R050" is ignored. "@" sits just
// below "A" in ASCII, and 0xC3 is negative where char is signed, so both probe the bounds of a
// letter lookup.
TEST(ChangeKindFromStatus, FirstByteThroughTheLetterTable) {
    const std::pair<std::string, ChangeKind> cases[] = {
        {"A", ChangeKind::Added},   {"M", ChangeKind::Modified},    {"D", ChangeKind::Deleted},
        {"R050", ChangeKind::Renamed}, {"C075", ChangeKind::Copied}, {"T", ChangeKind::TypeChanged},
        {"Ax", ChangeKind::Added},  {"B", ChangeKind::Other},       {"S", ChangeKind::Other},
        {"U", ChangeKind::Other},   {"X", ChangeKind::Other},       {"a", ChangeKind::Other},
        {"m", ChangeKind::Other},   {"1", ChangeKind::Other},       {"@", ChangeKind::Other},
        {"\xC3\x84", ChangeKind::Other}, {"", ChangeKind::Other},
    };
    for (const auto& [status, kind] : cases) EXPECT_EQ(change_kind_from_status(status), kind) << status;
}

// Paths compare as unsigned bytes: "B" (0x42) comes before "a" (0x61), and 0xC3 comes last. The
// prefix "b" precedes "b/x". The two "a" records keep their input order, Added before Renamed.
TEST(SortChangedFiles, AscendingBytesAndStable) {
    std::vector<ChangedFile> files{
        {"b/x", std::nullopt, ChangeKind::Modified}, {"a", std::nullopt, ChangeKind::Added},
        {"\xC3\xA9", std::nullopt, ChangeKind::Added}, {"B", std::nullopt, ChangeKind::Deleted},
        {"a", "z", ChangeKind::Renamed},             {"b", std::nullopt, ChangeKind::Modified},
    };
    sort_changed_files(files);
    const std::vector<ChangedFile> expected{
        {"B", std::nullopt, ChangeKind::Deleted}, {"a", std::nullopt, ChangeKind::Added},
        {"a", "z", ChangeKind::Renamed},          {"b", std::nullopt, ChangeKind::Modified},
        {"b/x", std::nullopt, ChangeKind::Modified}, {"\xC3\xA9", std::nullopt, ChangeKind::Added},
    };
    EXPECT_EQ(files, expected);
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
