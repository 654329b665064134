/*
 * Checks how Git log bytes become commits, from a single record's six fields up to a whole output
 * and one that arrives in chunks. Single-record tests pin down id validation, parent splitting and
 * UTF-8 repair, and whole-output tests pin down which error wins. The prefix window is tested
 * twice over the same data, once on built commits and once inside the parser, and both must agree.
 * Chunked runs take parse_log_output on the joined bytes as their reference, so a change in its
 * behaviour moves both sides of that comparison.
 */
#include "infrastructure/git_cli/log_record_parser.hpp"

#include <gtest/gtest.h>

#include "domain/history/commit_hash.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tesk::infrastructure::git_cli {
namespace {

using namespace std::string_literals;

const std::string kA(40, 'a');
const std::string kB(40, 'b');
const std::string kC = "0123456789abcdef0123456789abcdef01234567";
const std::string kLong(64, 'e');

// The order of the joins is the field order the parser expects: id, parents, name, email, date,
// subject. The last field has its own NUL too, so records can be joined with a plain + and nothing
// between them.
std::string record(const std::string& id, const std::string& parents, const std::string& name = "Ann",
                   const std::string& email = "ann@example.com", const std::string& date = "2024-01-01T00:00:00+00:00",
                   const std::string& subject = "Subject") {
    return id + '\0' + parents + '\0' + name + '\0' + email + '\0' + date + '\0' + subject + '\0';
}

// The commit count matters only when error is empty; failing cases keep the default 0, which is
// not read.
struct OutputCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> error;
    std::size_t commits = 0;
};

class ParseLogOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ParseLogOutput, RecordsOrTheFirstError) {
    const auto& c = GetParam();
    const auto parsed = parse_log_output(c.bytes);
    if (c.error) {
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), *c.error);
    } else {
        // The streamed message is evaluated only when the assertion fails, so error() is not
        // called on a good result.
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(parsed->size(), c.commits);
    }
}

// Hash cases vary one property at a time: ShortHash has 39 digits, NonHexHash has 40 characters
// with a final g, and NonAsciiHash has 38 digits plus one two-byte character, so 40 bytes. In
// FirstBadRecordWins the second record has a bad id and a bad parent, and the id is reported
// because it is checked first. In ParentAfterGoodHash the first record's parent wins over the
// second record's id.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLogOutput,
    ::testing::Values(
        OutputCase{"Empty", "", std::nullopt, 0},
        OutputCase{"OneRecord", record(kA, ""), std::nullopt, 1},
        OutputCase{"ThreeRecords", record(kA, kB) + record(kB, kC) + record(kC, ""), std::nullopt, 3},
        OutputCase{"LoneNul", "\0"s, "Invalid Git log record field count"},
        OutputCase{"OneField", kA + '\0', "Invalid Git log record field count"},
        OutputCase{"SevenFields", record(kA, "") + "x\0"s, "Invalid Git log record field count"},
        OutputCase{"NoFinalNul", record(kA, "").substr(0, record(kA, "").size() - 1), "Incomplete Git log record"},
        OutputCase{"TextWithoutNul", "hello", "Incomplete Git log record"},
        OutputCase{"ShortHash", record(kA.substr(1), ""), "Invalid Git commit hash"},
        OutputCase{"NonHexHash", record(std::string(39, 'a') + "g", ""), "Invalid Git commit hash"},
        OutputCase{"NonAsciiHash", record(std::string(38, 'a') + "\xC3\xA9", ""), "Invalid Git commit hash"},
        OutputCase{"EmptyHash", record("", ""), "Invalid Git commit hash"},
        OutputCase{"Sha256Ids", record(kLong, kLong), std::nullopt, 1},
        OutputCase{"ShortParent", record(kA, kB.substr(2)), "Invalid Git parent hash"},
        OutputCase{"BadSecondParent", record(kA, kB + " xyz"), "Invalid Git parent hash"},
        // The field count is checked before any record, and records in order.
        OutputCase{"CountBeforeRecords", record("bad", "") + "x\0"s, "Invalid Git log record field count"},
        OutputCase{"FirstBadRecordWins", record(kA, "") + record("bad", "bad") + record(kA, "bad"),
                   "Invalid Git commit hash"},
        OutputCase{"ParentAfterGoodHash", record(kA, "bad") + record("bad", ""), "Invalid Git parent hash"}),
    [](const ::testing::TestParamInfo<OutputCase>& p) { return std::string(p.param.name); });

TEST(ParseCommitRecord, FieldsInLogOrder) {
    const auto commit = parse_commit_record({kA, kB + " " + kC, "Zoë Ångström", "zoe@example.com",
                                             "2024-05-01T13:45:10+02:00", "  Fix ünïcode  "});
    ASSERT_TRUE(commit) << commit.error();
    EXPECT_EQ(commit->id, kA);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(commit->parents, (std::vector<std::string>{kB, kC}));
    EXPECT_EQ(commit->author_name, "Zoë Ångström");
    EXPECT_EQ(commit->author_email, "zoe@example.com");
    EXPECT_EQ(commit->author_date, "2024-05-01T13:45:10+02:00");
    EXPECT_EQ(commit->subject, "  Fix ünïcode  ");  // nothing trimmed
}

// An empty parent field means no parents, not one empty parent that would fail validation. Empty
// name, email and date are accepted as well; only the ids are checked.
TEST(ParseCommitRecord, RootCommitAndEmptySubject) {
    const auto commit = parse_commit_record({kA, "", "", "", "", ""});
    ASSERT_TRUE(commit) << commit.error();
    EXPECT_TRUE(commit->parents.empty());
    EXPECT_EQ(commit->subject, "");
}

// Blanks at either end and runs of several blanks must not yield empty parents, and the order of
// the ids is kept. The bytes C2 A0 are the UTF-8 form of the no-break space, so splitting on ASCII
// blanks alone would join the last two ids and fail.
TEST(ParseCommitRecord, ParentsSplitAtAnyRunOfUnicodeWhiteSpace) {
    const auto commit = parse_commit_record({kA, " " + kB + "\t\n " + kC + "\xC2\xA0" + kA + " ", "", "", "", ""});
    ASSERT_TRUE(commit) << commit.error();
    EXPECT_EQ(commit->parents, (std::vector<std::string>{kB, kC, kA}));
}

TEST(ParseCommitRecord, FieldOfAnIdsLengthThatHoldsBlanks) {
    // 24 blanks and a 40-digit id are as long as a 64-digit id.
    const auto commit = parse_commit_record({kA, std::string(24, ' ') + kB, "", "", "", ""});
    ASSERT_TRUE(commit) << commit.error();
    EXPECT_EQ(commit->parents, std::vector<std::string>{kB});
}

// The id comes back in the case it was given. That matters to the prefix filter, which compares
// case-sensitively.
TEST(ParseCommitRecord, UpperCaseIdsAreAccepted) {
    const std::string upper(40, 'A');
    const auto commit = parse_commit_record({upper, upper, "", "", "", ""});
    ASSERT_TRUE(commit) << commit.error();
    EXPECT_EQ(commit->id, upper);
}

// Text fields are repaired where ids are rejected. Each bad byte here becomes one U+FFFD, written
// EF BF BD: F6 and FF cannot occur in UTF-8, E9 lacks its following bytes, and C3 is cut off by
// the end of the field. The space after E9 survives.
TEST(ParseCommitRecord, InvalidBytesBecomeReplacementCharacters) {
    const auto commit = parse_commit_record({kA, "", "Bj\xF6rn", "b\xFF@x", "2024", "caf\xE9 \xC3"});
    ASSERT_TRUE(commit) << commit.error();
    EXPECT_EQ(commit->author_name, "Bj\xEF\xBF\xBDrn");
    EXPECT_EQ(commit->author_email, "b\xEF\xBF\xBD@x");
    EXPECT_EQ(commit->subject, "caf\xEF\xBF\xBD \xEF\xBF\xBD");
}

TEST(ParseCommitRecord, EveryByteValueInEveryPositionOfAWord) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte) {
        for (std::size_t position = 0; position < 8; ++position) {
            std::string id = kA;
            // Offsets 32 to 39 are the last eight digits of the 40, so an error there shows that
            // the tail of the id is checked too.
            id[32 + position] = static_cast<char>(byte);
            const bool valid = domain::is_full_commit_hash(id);
            EXPECT_EQ(parse_commit_record({id, "", "", "", "", ""}).has_value(), valid) << byte << " at " << position;
            // Blank bytes agree with the id check as well: a space at offset 32 splits the field
            // into 32 and 7 digits, and neither part is a full hash.
            EXPECT_EQ(parse_commit_record({kA, id, "", "", "", ""}).has_value(), valid) << byte << " at " << position;
        }
    }
}

// The first 40 bytes are a valid id, so the stray byte must make the parent fail rather than be
// dropped or treated as a separator.
TEST(ParseCommitRecord, ParentFieldThatIsNotUtf8) {
    const auto commit = parse_commit_record({kA, kB + "\xFF", "", "", "", ""});
    ASSERT_FALSE(commit);
    EXPECT_EQ(commit.error(), "Invalid Git parent hash");
}

// Only the id is set; the prefix filter is tested on that field alone.
std::vector<domain::Commit> commits_with_ids(const std::vector<std::string>& ids) {
    std::vector<domain::Commit> commits;
    for (const auto& id : ids) {
        domain::Commit commit;
        commit.id = id;
        commits.push_back(std::move(commit));
    }
    return commits;
}

std::vector<std::string> ids_of(const std::vector<domain::Commit>& commits) {
    std::vector<std::string> ids;
    for (const auto& c : commits) ids.push_back(c.id);
    return ids;
}

// Both skip and take count matching commits, not positions in the full list.
struct PrefixCase {
    const char* name;
    std::string prefix;
    std::uint64_t skip;
    std::uint64_t take;
    std::vector<std::string> expected;
};

TEST(FilterCommitsByHashPrefix, SkipThenTakeAmongMatches) {
    const std::string a1 = "ab" + std::string(38, '1');
    const std::string a2 = "ab" + std::string(38, '2');
    const std::string a3 = "ab" + std::string(38, '3');
    const std::string other = "cd" + std::string(38, '1');
    // The non-matching id sits second on purpose. With skip 1 and take 1, counting matches gives
    // a2, whereas counting all commits would land on the cd id and give nothing.
    const std::vector<std::string> all{a1, other, a2, a3};
    const PrefixCase cases[] = {
        {"AllMatches", "ab", 0, 10, {a1, a2, a3}},
        {"Skip", "ab", 1, 10, {a2, a3}},
        {"Take", "ab", 0, 2, {a1, a2}},
        {"SkipAndTake", "ab", 1, 1, {a2}},
        {"SkipPastAll", "ab", 3, 10, {}},
        {"TakeNothing", "ab", 0, 0, {}},
        {"EmptyPrefixMatchesAll", "", 0, 10, all},
        {"CaseSensitive", "AB", 0, 10, {}},
        {"WholeId", a3, 0, 10, {a3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids_of(filter_commits_by_hash_prefix(commits_with_ids(all), c.prefix, c.skip, c.take)), c.expected)
            << c.name;
        // The parser applies the same window to raw records without building the others.
        std::string bytes;
        // Records are joined in the same order as the commit list, so one expected list serves
        // both paths.
        for (const auto& id : all) bytes += record(id, "");
        const auto parsed = parse_log_output(bytes, HashPrefixWindow{c.prefix, c.skip, c.take});
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(ids_of(*parsed), c.expected) << c.name;
    }
}

// The first record matches "a" and fills the page of one. The second neither matches nor fits, yet
// its bad id still fails the whole parse instead of returning the finished page.
TEST(ParseLogOutput, WindowStillChecksRecordsAfterThePage) {
    const auto parsed = parse_log_output(record(kA, "") + record("zz", ""), HashPrefixWindow{"a", 0, 1});
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "Invalid Git commit hash");
}

// The chunks must be fed in order, as a field or a character may start in one and end in the next.
// Nothing is checked between feeds, since the result is asked for once at the end.
Result<std::vector<domain::Commit>> streamed(const std::vector<std::string>& chunks,
                                             const std::optional<HashPrefixWindow>& window = std::nullopt) {
    LogOutputParser parser(window);
    for (const auto& chunk : chunks) parser.feed(chunk);
    return parser.finish();
}

void expect_same(const Result<std::vector<domain::Commit>>& got, const Result<std::vector<domain::Commit>>& want,
                 const std::string& where) {
    // Comparing presence first guards the branches below, which pick value or error by looking at
    // the expected side only.
    ASSERT_EQ(static_cast<bool>(got), static_cast<bool>(want)) << where;
    if (want) {
        EXPECT_EQ(*got, *want) << where;
    } else {
        EXPECT_EQ(got.error(), want.error()) << where;
    }
}

std::string where(const char* name, std::size_t i, std::optional<std::size_t> j = std::nullopt) {
    std::string text = std::string(name) + " cut at " + std::to_string(i);
    if (j) text += " and " + std::to_string(*j);
    return text;
}

// The window is part of the input because the cuts must not disturb its counting of matches
// either.
struct StreamInput {
    const char* name;
    std::string bytes;
    std::optional<HashPrefixWindow> window;
};

// Good outputs and every kind of bad one, short enough to be cut at every pair of positions.
std::vector<StreamInput> stream_inputs() {
    const std::string date = "2024-01-01T00:00:00+00:00";
    // The third record holds two bytes that are not UTF-8 as its name, and empty email and
    // subject, so cuts also fall beside empty fields and broken characters. The second has parents
    // of 40 and 64 digits, which lets cuts fall inside either id or at the blank between them.
    const std::string good = record(kA, kB, "Zoë Ångström", "zoe@example.com", date, "Café ☕") +
                             record(kB, kC + " " + kLong) + record(kC, "", "\xFF\xC3", "", date, "") +
                             record(kLong, "");
    return {
        {"Empty", "", std::nullopt},
        {"Good", good, std::nullopt},
        {"GoodWindowed", good, HashPrefixWindow{"", 1, 2}},
        {"GoodWindowedByPrefix", good + record("ab" + std::string(38, '0'), ""), HashPrefixWindow{"ab", 0, 1}},
        {"NoFinalNul", good.substr(0, good.size() - 1), std::nullopt},
        {"EndsInsideACharacter", record(kA, "") + "Zo\xC3", std::nullopt},
        {"SevenFields", good + "x\0"s, std::nullopt},
        {"LoneNul", "\0"s, std::nullopt},
        {"BadHash", record(kA, "") + record("bad", "") + record(kB, ""), std::nullopt},
        {"BadParentAfterPage", record(kA, "") + record(kB, "zz"), HashPrefixWindow{"a", 0, 1}},
        {"BadHashThenFieldCount", record("bad", "") + record(kA, "") + "x\0"s, std::nullopt},
        {"BadHashThenNoFinalNul", record("bad", "") + "x", std::nullopt},
    };
}

// Whatever the cuts, the records, the kept window and the error are those of the joined output.
TEST(LogOutputParser, EveryCutGivesTheWholeOutputsResult) {
    for (const auto& input : stream_inputs()) {
        const auto& bytes = input.bytes;
        // Parsed once per input and without cuts, this is the reference for each split of the same
        // bytes.
        const auto whole = parse_log_output(bytes, input.window);
        for (std::size_t i = 0; i <= bytes.size(); ++i) {
            expect_same(streamed({bytes.substr(0, i), bytes.substr(i)}, input.window), whole,
                        where(input.name, i));
            // A middle chunk within one field, across a few fields, and across a whole record.
            for (const std::size_t length : {1, 2, 7, 45, 130}) {
                // Without the clamp, j could pass the end and the last substr would throw. For i =
                // size, both the middle and the last chunk are empty.
                const std::size_t j = std::min(i + length, bytes.size());
                expect_same(streamed({bytes.substr(0, i), bytes.substr(i, j - i), bytes.substr(j)}, input.window),
                            whole, where(input.name, i, j));
            }
        }
        std::vector<std::string> bytewise;
        // In this run each field boundary is also a chunk boundary, and no multi-byte character
        // arrives in one piece.
        for (const char c : bytes) bytewise.emplace_back(1, c);
        expect_same(streamed(bytewise, input.window), whole, std::string(input.name) + " byte by byte");
    }
}

// An empty error means success is expected, and ids then lists the commits in output order.
struct ChunkCase {
    const char* name;
    std::vector<std::string> chunks;
    std::optional<std::string> error;
    std::vector<std::string> ids = {};
};

class LogOutputChunks : public ::testing::TestWithParam<ChunkCase> {};

// The shape of the whole output decides before any record: a bad record that arrived early still
// gives way to a missing final NUL or a field count that is not a multiple of six.
TEST_P(LogOutputChunks, MessageOrRecords) {
    const auto& c = GetParam();
    const auto parsed = streamed(c.chunks);
    if (c.error) {
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), *c.error);
        return;
    }
    ASSERT_TRUE(parsed) << parsed.error();
    std::vector<std::string> ids;
    for (const auto& commit : *parsed) ids.push_back(commit.id);
    EXPECT_EQ(ids, c.ids);
}

// Built from record and kA, which must be defined above because initialization follows the order
// in this source file. The bad one differs only in its three-letter id; its field count and final
// NUL are right.
const std::string kGood = record(kA, "");
const std::string kBad = record("bad", "");

// CutInsideTheId splits the 40 digits into 7 and 33, then goes on with the record from its first
// NUL. BadParentCutInsideIt joins "12" and "34" into one parent, "1234", which is too short.
// BadRecordThenSeventhField has 6 + 1 = 7 fields, so the count error replaces the hash error
// already met. FirstBadRecordWins has a bad parent in its second record and a bad id in its third,
// and reports the parent.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogOutputChunks,
    ::testing::Values(
        ChunkCase{"NoChunks", {}, std::nullopt, {}},
        ChunkCase{"OnlyEmptyChunks", {"", ""}, std::nullopt, {}},
        ChunkCase{"CutInsideTheId", {kA.substr(0, 7), kA.substr(7) + kGood.substr(40)}, std::nullopt, {kA}},
        ChunkCase{"CutAtEveryNul", {kA + '\0', "\0"s, "Ann\0"s, "e\0"s, "d\0"s, "s\0"s, record(kB, kA)},
                  std::nullopt, {kA, kB}},
        ChunkCase{"EmptyChunkBetween", {kGood, "", record(kB, "")}, std::nullopt, {kA, kB}},
        ChunkCase{"NoFinalNulCutInsideAField", {kGood.substr(0, 50), kGood.substr(50, kGood.size() - 51)},
                  "Incomplete Git log record"},
        ChunkCase{"NoFinalNulAfterWholeRecords", {kGood, kGood, "x"}, "Incomplete Git log record"},
        ChunkCase{"EndsInsideACharacter", {kGood, "Zo\xC3"}, "Incomplete Git log record"},
        ChunkCase{"BadRecordThenNoFinalNul", {kBad, "x"}, "Incomplete Git log record"},
        ChunkCase{"BadRecordThenNoFinalNulInOneChunk", {kBad + "x"}, "Incomplete Git log record"},
        ChunkCase{"OneField", {kA, "\0"s}, "Invalid Git log record field count"},
        ChunkCase{"SeventhFieldInItsOwnChunk", {kGood, "x\0"s}, "Invalid Git log record field count"},
        ChunkCase{"BadRecordThenSeventhField", {kBad, "x", "\0"s}, "Invalid Git log record field count"},
        ChunkCase{"BadRecordCutThenSeventhField", {kBad.substr(0, 5), kBad.substr(5) + "x\0"s},
                  "Invalid Git log record field count"},
        ChunkCase{"BadHashCutAtItsNul", {"bad", "\0"s + kBad.substr(4), kGood}, "Invalid Git commit hash"},
        ChunkCase{"BadParentCutInsideIt", {kA + '\0' + "12", "34\0Ann\0e\0d\0s\0"s}, "Invalid Git parent hash"},
        ChunkCase{"FirstBadRecordWins", {kGood + record(kA, "bad"), kBad}, "Invalid Git parent hash"}),
    [](const ::testing::TestParamInfo<ChunkCase>& p) { return std::string(p.param.name); });

// A character cut between chunks is decoded whole, not as two invalid halves.
TEST(LogOutputParser, CharacterCutBetweenChunksStaysWhole) {
    const std::string bytes =
        record(kA, "", "Zo\xC3\xAB", "zoe@example.com", "2024-01-01T00:00:00+00:00", "\xE2\x98\x95");
    // Adding 1 puts the cut after the lead byte C3, leaving AB for the next chunk. The search for
    // 98 needs no offset, as it already finds the second byte of E2 98 95.
    const std::size_t in_name = bytes.find('\xC3') + 1;
    const std::size_t in_subject = bytes.find('\x98');
    const auto parsed = streamed({bytes.substr(0, in_name), bytes.substr(in_name, in_subject - in_name),
                                  bytes.substr(in_subject)});
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->size(), 1u);
    // Decoding each chunk on its own would give replacement characters here in place of the
    // original bytes.
    EXPECT_EQ((*parsed)[0].author_name, "Zo\xC3\xAB");
    EXPECT_EQ((*parsed)[0].subject, "\xE2\x98\x95");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
