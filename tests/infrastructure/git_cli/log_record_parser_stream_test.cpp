/*
 * Feeds the same NUL-separated log bytes to the incremental parser in different pieces and checks
 * that the way they are cut does not change the result. One helper builds six-field records,
 * another pushes chunks in order through a new parser and then finishes it. Exhaustive cuts are
 * compared with parse_log_output on the joined bytes, while hand-picked chunk lists are compared
 * with literal messages or ids. Errors, like commits, are read from finish alone, after the last
 * chunk has gone in.
 */
#include "infrastructure/git_cli/log_record_parser.hpp"

#include <gtest/gtest.h>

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

// Separators are added as chars, because a "\0" literal would be taken as an empty C string and
// add nothing. A 40-digit id with no parents and the default texts gives 90 bytes plus six NULs,
// 96 in all.
std::string record(const std::string& id, const std::string& parents, const std::string& name = "Ann",
                   const std::string& subject = "Subject") {
    return id + '\0' + parents + '\0' + name + '\0' + "ann@example.com" + '\0' + "2024-01-01T00:00:00+00:00" + '\0' +
           subject + '\0';
}

// One parser serves one output: finish is called once, after the last feed. An empty list calls it
// on a parser that was never fed.
Result<std::vector<domain::Commit>> streamed(const std::vector<std::string>& chunks,
                                             const std::optional<HashPrefixWindow>& window = std::nullopt) {
    LogOutputParser parser(window);
    for (const auto& chunk : chunks) parser.feed(chunk);
    return parser.finish();
}

void expect_same(const Result<std::vector<domain::Commit>>& got, const Result<std::vector<domain::Commit>>& want,
                 const std::string& where) {
    // ASSERT_EQ leaves this helper if only one side holds a value, so the code below never
    // dereferences an error. The caller's loop still goes on to its next cut.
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

struct StreamInput {
    const char* name;
    std::string bytes;
    std::optional<HashPrefixWindow> window;
};

// Good outputs and every kind of bad one, short enough to be cut at every pair of positions.
std::vector<StreamInput> stream_inputs() {
    // Four ids start with a, b, 0 and e, so the empty prefix with skip 1 and take 2 keeps the
    // second and third, while "ab" keeps only the record appended for it. Adding "x" and a NUL
    // makes 4 * 6 + 1 = 25 fields, which is not a multiple of six.
    const std::string good = record(kA, kB, "Zoë Ångström", "Café ☕") + record(kB, kC + " " + kLong) +
                             record(kC, "", "\xFF\xC3", "") + record(kLong, "");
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
        const auto whole = parse_log_output(bytes, input.window);
        // The bound is inclusive: i = 0 and i = size give an empty first or last chunk, and the
        // empty input still gets one pass.
        for (std::size_t i = 0; i <= bytes.size(); ++i) {
            expect_same(streamed({bytes.substr(0, i), bytes.substr(i)}, input.window), whole,
                        where(input.name, i));
            // A middle chunk within one field, across a few fields, and across a whole record.
            for (const std::size_t length : {1, 2, 7, 45, 130}) {
                // Clamped because substr throws when its start lies past the end; near the end the
                // third chunk is simply empty.
                const std::size_t j = std::min(i + length, bytes.size());
                expect_same(streamed({bytes.substr(0, i), bytes.substr(i, j - i), bytes.substr(j)}, input.window),
                            whole, where(input.name, i, j));
            }
        }
        std::vector<std::string> bytewise;
        // The count-and-char constructor keeps a NUL as a chunk of one byte.
        for (const char c : bytes) bytewise.emplace_back(1, c);
        expect_same(streamed(bytewise, input.window), whole, std::string(input.name) + " byte by byte");
    }
}

// The ids are read only when error is empty, so failing cases leave them out.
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

// These must stay below kA: namespace-scope objects in one source file are initialized in order of
// definition.
const std::string kGood = record(kA, "");
const std::string kBad = record("bad", "");

// Literals with embedded NULs need the s suffix, or they would end at the first NUL. In
// NoFinalNulCutInsideAField the 96-byte record is cut at 50, inside the email, and the second
// chunk takes 45 bytes, so just the last NUL is lost. In BadHashCutAtItsNul, substr(4) skips "bad"
// and its NUL, which the chunk puts back in front.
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
    const std::string bytes = record(kA, "", "Zo\xC3\xAB", "\xE2\x98\x95");
    // The first cut falls between the two bytes of the name's last character, the second after the
    // first of the subject's three bytes. Both characters are thus completed by a later chunk.
    const std::size_t in_name = bytes.find('\xC3') + 1;
    const std::size_t in_subject = bytes.find('\x98');
    const auto parsed = streamed({bytes.substr(0, in_name), bytes.substr(in_name, in_subject - in_name),
                                  bytes.substr(in_subject)});
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_EQ((*parsed)[0].author_name, "Zo\xC3\xAB");
    EXPECT_EQ((*parsed)[0].subject, "\xE2\x98\x95");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
