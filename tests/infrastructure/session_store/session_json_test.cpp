#include "infrastructure/session_store/session_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/filter_builder.hpp"

namespace tesk::infrastructure::session_store {
namespace {

using domain::SessionState;
using domain::WindowMode;
using domain::WindowPlacement;
using F = tesk::testing::FilterBuilder;

// Compact JSON without blanks, joined from adjacent raw literals. Absent optional values are
// written as null and not omitted, so the ten keys are present even for a default state.
const std::string kDefaultText =
    R"({"highest_version":null,"repository":null,"recent_projects":[],)"
    R"("filter":{"reference":null,"query":"","author":"","since":"","until":"","path":""},)"
    R"("selected_commit":null,"light_theme":false,"theme":null,"sidebar_visible":true,"filters_visible":false,)"
    R"("window":null})";

// Reports a failed write as a test failure but still returns, with an empty string, so the caller
// carries on to its own checks. The streamed error() is evaluated only when the expectation fails,
// so it is not read from a result that holds a value.
std::string write(const SessionState& state) {
    auto text = write_session_json(state);
    EXPECT_TRUE(text) << text.error();
    return text ? *text : std::string();
}

// For texts that must be accepted. A refusal is recorded as a failure and a default state is
// returned, so a case expecting defaults still fails visibly. Tests that expect an error call
// read_session_json directly.
SessionState read(std::string_view text) {
    auto state = read_session_json(text);
    EXPECT_TRUE(state) << text << ": " << state.error();
    return state ? *state : SessionState{};
}

// Gives every field a value that differs from its default, booleans included, so a field that the
// writer or reader forgets shows up in the comparison. A new field in SessionState should get a
// non-default value here too.
SessionState full_state() {
    SessionState state;
    state.highest_version = "0.2.13";
    // u8 literals: a path from a plain string would read it in the system's code page on Windows.
    state.repository = u8"/home/zoë/src/tesk";
    // Quotes, backslashes and a non-ASCII letter each go through a path, because the first two
    // must be escaped in JSON while the letter stays as plain UTF-8.
    state.recent_projects = {u8"/home/zoë/src/tesk", "/srv/\"quoted\" \\ back", "C:\\Users\\x"};
    state.filter = F().reference("refs/heads/main").query("hash:abcd").author("Zoë").since("2024-01-01")
                       .until("2024-12-31").path("src/a file.txt");
    state.selected_commit = std::string(40, 'a');
    state.light_theme = true;
    state.theme = "Solarized Light";
    state.sidebar_visible = false;
    state.filters_visible = true;
    // 0.1f has no exact binary form, so it shows whether the number is printed from the float or
    // from a widened double, which would give 0.10000000149011612.
    state.window = WindowPlacement{-1920.5f, 0.1f, 1200.0f, 800.25f, WindowMode::Maximized};
    return state;
}

TEST(WriteSessionJson, DefaultStateGivesTheTenKeysInOrder) { EXPECT_EQ(write(SessionState{}), kDefaultText); }

TEST(WriteSessionJson, EveryFieldWritesAndReadsBack) {
    const auto state = full_state();
    const std::string text = write(state);
    EXPECT_EQ(text,
              R"({"highest_version":"0.2.13","repository":"/home/zoë/src/tesk",)"
              R"("recent_projects":["/home/zoë/src/tesk","/srv/\"quoted\" \\ back","C:\\Users\\x"],)"
              R"("filter":{"reference":"refs/heads/main","query":"hash:abcd","author":"Zoë","since":"2024-01-01",)"
              R"("until":"2024-12-31","path":"src/a file.txt"},"selected_commit":")" +
                  std::string(40, 'a') +
                  R"(","light_theme":true,"theme":"Solarized Light","sidebar_visible":false,"filters_visible":true,)"
                  R"("window":{"x":-1920.5,"y":0.1,"width":1200.0,"height":800.25,"mode":"maximized"}})");
    // Equality of the whole state after the round trip, in addition to the exact text: the text
    // alone would not show a reader that drops a field.
    EXPECT_EQ(read(text), state);
}

TEST(WriteSessionJson, ControlCharactersAreEscaped) {
    SessionState state;
    // The explicit length of 8 counts each escape as one character. The string covers both short
    // escapes and control characters without one, plus 0x7f and a slash.
    state.theme = std::string("a\n\t\x01\x1f\x7f/b", 8);
    const std::string text = write(state);
    EXPECT_NE(text.find(R"("theme":"a\n\t\u0001\u001f)" "\x7f" R"(/b")"), std::string::npos) << text;
    EXPECT_EQ(read(text).theme, state.theme);
}

TEST(WriteSessionJson, FloatsInShortestFormThatReadsBack) {
    // The text is the shortest one that reads back to the same float, with ".0" added to whole
    // numbers. Plain decimal runs from 0.00001 up to below 1e16; outside that, 1e-6 and 1e16
    // switch to exponent form. The smallest subnormal, about 1.4e-45, needs just one digit: 1e-45.
    const std::pair<float, std::string> cases[] = {
        {1200.0f, "1200.0"}, {0.0f, "0.0"},       {-0.0f, "-0.0"}, {0.1f, "0.1"},
        {-3.5f, "-3.5"},     {16777216.0f, "16777216.0"}, {1e-7f, "1e-7"},
        {-2.5e-12f, "-2.5e-12"}, {1e20f, "1e20"},  {std::numeric_limits<float>::max(), "3.4028235e38"},
        // Whole numbers below 1e16 in plain decimal, exponent form only beyond plain decimal's reach.
        {100000.0f, "100000.0"}, {-2000000.0f, "-2000000.0"}, {1e15f, "1000000000000000.0"},
        {1e16f, "1e16"}, {1.5e17f, "1.5e17"}, {123456.5f, "123456.5"}, {0.00001f, "0.00001"},
        {0.000123f, "0.000123"}, {1e-6f, "1e-6"}, {1.25e-6f, "1.25e-6"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"}, {std::numeric_limits<float>::min(), "1.1754944e-38"},
    };
    for (const auto& [value, written] : cases) {
        SessionState state;
        state.window = WindowPlacement{value, 0.0f, 0.0f, 0.0f, WindowMode::Windowed};
        const std::string text = write(state);
        // The comma after the number matters: without it, a longer number that merely starts with
        // the expected digits would match too.
        EXPECT_NE(text.find(R"("x":)" + written + ","), std::string::npos) << text;
        const auto back = read(text);
        ASSERT_TRUE(back.window);
        // -0.0 == 0.0 is true, so the value comparison below cannot notice a lost minus sign.
        EXPECT_EQ(std::signbit(back.window->x), std::signbit(value));
        // Exact equality without tolerance is intended, since the shortest form must give back the
        // very same float.
        EXPECT_EQ(back.window->x, value) << written;
    }
}

// A coordinate without a JSON number used to make the whole file unreadable at the next start.
TEST(WriteSessionJson, PlacementThatIsNotFiniteIsLeftOutAndTheRestSurvives) {
    for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
        // Puts the bad value into each of the four numbers in turn, on a fresh state, giving 12
        // combinations in all. A check that covered only the position or only the size would fail
        // here.
        for (int field = 0; field < 4; ++field) {
            auto state = full_state();
            float* numbers[4] = {&state.window->x, &state.window->y, &state.window->width, &state.window->height};
            *numbers[field] = bad;
            const std::string text = write(state);
            // A single bad coordinate turns the whole window into null. Writing null for just that
            // coordinate would make the text unreadable, since the reader refuses a null
            // coordinate.
            EXPECT_NE(text.find(R"("window":null})"), std::string::npos) << text;
            const auto back = read_session_json(text);
            ASSERT_TRUE(back) << back.error();
            // Starts again from the full state and clears only the window, so the comparison shows
            // that the other fields survived.
            auto expected = full_state();
            expected.window.reset();
            EXPECT_EQ(*back, expected);
        }
    }
}

// A file name is any bytes on Linux; such a path used to make every later save fail.
TEST(WriteSessionJson, PathsThatAreNotUtf8AreLeftOutAndTheRestIsSaved) {
    auto state = full_state();
#ifdef _WIN32
    // A Windows name without a UTF-8 form holds an unpaired surrogate.
    const std::filesystem::path bad(std::wstring(L"C:\\x\\caf") + wchar_t(0xD800));
#else
    // 0xE9 announces a multi-byte UTF-8 sequence, but nothing follows it, so the name is valid as
    // a file name and invalid as UTF-8.
    const std::filesystem::path bad("/home/x/caf\xE9");
#endif
    state.repository = bad;
    // The bad path stands between two good ones, which shows that it is skipped without cutting
    // off the rest of the list or changing its order.
    state.recent_projects = {"/first", bad, "/last"};
    const auto text = write_session_json(state);
    ASSERT_TRUE(text) << text.error();
    const auto back = read_session_json(*text);
    ASSERT_TRUE(back) << back.error();
    // The other fields are copied from the state that was saved; the repository becomes empty and
    // the list shrinks from three entries to two.
    auto expected = state;
    expected.repository.reset();
    expected.recent_projects = {"/first", "/last"};
    EXPECT_EQ(*back, expected);
}

TEST(WriteSessionJson, TextsThatAreNotUtf8GetReplacementCharacters) {
    SessionState state;
    state.filter = F().query("caf\xE9");
    const auto back = read(write(state));
    // The broken byte becomes U+FFFD, which is EF BF BD in UTF-8. Paths are dropped instead,
    // because a path with a replaced character would name a different file.
    EXPECT_EQ(back.filter.query, "caf\xEF\xBF\xBD");
}

// The name becomes part of the GoogleTest test name, so it must be unique within its table and
// consist of letters, digits and underscores.
struct ReadCase {
    const char* name;
    std::string text;
    SessionState expected;
};

// Applies the change to a default state, so an expected value lists just the fields that the text
// sets. Everything else is thereby checked to keep its default.
SessionState with(auto change) {
    SessionState state;
    change(state);
    return state;
}

class ReadSessionJson : public ::testing::TestWithParam<ReadCase> {};

// The helper adds its own failure with the text and the error when the input is refused, so a
// wrong refusal is distinguishable from a wrong value.
TEST_P(ReadSessionJson, Reads) { EXPECT_EQ(read(GetParam().text), GetParam().expected); }

// Missing keys keep their defaults, null is accepted for optional values, and unknown keys are
// skipped along with their contents. The skipped object in UnknownKeysSkipped repeats its key "a"
// without an error, so the duplicate check does not reach inside skipped values; the refused table
// shows that it does cover unknown keys of the known records.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ReadSessionJson,
    ::testing::Values(
        ReadCase{"EmptyObject", "{}", SessionState{}},
        ReadCase{"BlanksAround", " \t\r\n{ \"light_theme\" : true }\n\r\t ", with([](auto& s) { s.light_theme = true; })},
        ReadCase{"NullWindow", R"({"window":null})", SessionState{}},
        ReadCase{"NullTheme", R"({"theme":null})", SessionState{}},
        ReadCase{"NullOptionalTexts", R"({"highest_version":null,"repository":null,"selected_commit":null})",
                 SessionState{}},
        ReadCase{"FilterWithOnlyQuery", R"({"filter":{"query":"fix"}})",
                 with([](auto& s) { s.filter = F().query("fix"); })},
        ReadCase{"FilterNullReference", R"({"filter":{"reference":null,"path":"p"}})",
                 with([](auto& s) { s.filter = F().path("p"); })},
        ReadCase{"FilterEmptyReference", R"({"filter":{"reference":""}})",
                 with([](auto& s) { s.filter = F().reference(""); })},
        ReadCase{"UnknownKeysSkipped",
                 R"({"future":{"a":[1,{"b":null}],"a":2},"other":[true,"x",-1.5e3],"sidebar_visible":false,"n":null})",
                 with([](auto& s) { s.sidebar_visible = false; })},
        ReadCase{"UnknownKeysInNestedRecords", R"({"filter":{"x":1,"author":"a"},"window":{"x":1,"y":2,"width":3,)"
                                               R"("height":4,"mode":"windowed","z":{}}})",
                 with([](auto& s) {
                     // The skipped "x" belongs to the filter, where no such field exists; in the
                     // window the same name is a real coordinate. Which keys are known depends on
                     // the record.
                     s.filter = F().author("a");
                     s.window = WindowPlacement{1, 2, 3, 4, WindowMode::Windowed};
                 })},
        ReadCase{"ModeAsObject", R"({"window":{"mode":{"fullscreen":null},"x":0,"y":0,"width":10,"height":20}})",
                 with([](auto& s) { s.window = WindowPlacement{0, 0, 10, 20, WindowMode::Fullscreen}; })},
        ReadCase{"NumbersOfAnyForm", R"({"window":{"x":-7,"y":2.5e2,"width":1E1,"height":0.30000001,"mode":"windowed"}})",
                 with([](auto& s) { s.window = WindowPlacement{-7, 250, 10, 0.3f, WindowMode::Windowed}; })},
        ReadCase{"HugeNumberIsInfinite", R"({"window":{"x":1e39,"y":-1e300,"width":0,"height":0,"mode":"windowed"}})",
                 with([](auto& s) {
                     // 1e39 is above the largest float, about 3.4e38, and -1e300 fits a double but
                     // not a float; both become infinite instead of being refused. The writer
                     // never emits such a window, so this concerns texts from elsewhere.
                     s.window = WindowPlacement{std::numeric_limits<float>::infinity(),
                                                -std::numeric_limits<float>::infinity(), 0, 0, WindowMode::Windowed};
                 })},
        ReadCase{"NumberBeyondEveryDoubleIsInfinite",
                 R"({"window":{"x":1e400,"y":-1e999,"width":1)" + std::string(400, '0') + R"(e-5,"height":0,)"
                 R"("mode":"windowed"}})",
                 with([](auto& s) {
                     // Here the numbers exceed even a double. The width is a 1 with 400 zeros and
                     // the exponent -5, that is 1e395, so the result is still infinite although
                     // the exponent is negative; digits and exponent have to be taken together.
                     constexpr float kInf = std::numeric_limits<float>::infinity();
                     s.window = WindowPlacement{kInf, -kInf, kInf, 0, WindowMode::Windowed};
                 })},
        ReadCase{"TinyNumberIsZero", R"({"window":{"x":1e-60,"y":0,"width":0,"height":0,"mode":"windowed"}})",
                 with([](auto& s) { s.window = WindowPlacement{0, 0, 0, 0, WindowMode::Windowed}; })},
        ReadCase{"NumberBelowEveryDoubleIsZero",
                 R"({"window":{"x":1e-400,"y":-0.5e-999,"width":0.0e-99999,"height":9e-325,"mode":"windowed"}})",
                 with([](auto& s) { s.window = WindowPlacement{0, -0.0f, 0, 0, WindowMode::Windowed}; })},
        ReadCase{"TopLevelArrayOfThree", R"(["1.0",null,["/a","/b"]])",
                 with([](auto& s) {
                     // Array elements are assigned in the order in which the keys are written:
                     // version, repository, recent projects. The null in second place leaves the
                     // repository empty, and fields beyond the end of the array keep their
                     // defaults.
                     s.highest_version = "1.0";
                     s.recent_projects = {"/a", "/b"};
                 })},
        ReadCase{"EmptyArray", "[]", SessionState{}},
        ReadCase{"FilterAndWindowAsArrays",
                 R"({"filter":[null,"q"],"window":[1,2,3,4,"maximized"]})",
                 with([](auto& s) {
                     // The filter array stops after reference and query, and its other fields take
                     // their defaults. The window has no such defaults, so its array must carry
                     // all five values.
                     s.filter = F().query("q");
                     s.window = WindowPlacement{1, 2, 3, 4, WindowMode::Maximized};
                 })},
        ReadCase{"Escapes", R"({"theme":"\"\\\/\b\f\n\r\t\u00e9\u20ac\ud83d\ude00"})",
                 with([](auto& s) { s.theme = "\"\\/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; })},
        ReadCase{"RawUtf8", "{\"repository\":\"/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD\"}",
                 with([](auto& s) { s.repository = u8"/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD"; })}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

struct RefusedCase {
    const char* name;
    std::string text;
    // Matched as a substring, so a case can pin the cause without repeating the line and column.
    // Cases that care about the position include it in this text.
    std::string error_part;  // a part of the error that names what is wrong
};

class RefusedSessionJson : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSessionJson, Refuses) {
    // Calls the reader directly, because the read helper would record the expected refusal as a
    // test failure.
    const auto state = read_session_json(GetParam().text);
    ASSERT_FALSE(state) << GetParam().text;
    EXPECT_NE(state.error().find(GetParam().error_part), std::string::npos) << state.error();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedSessionJson,
    ::testing::Values(
        RefusedCase{"Empty", "", "EOF while parsing a value"},
        RefusedCase{"OnlyBlanks", "  \n", "EOF"},
        RefusedCase{"ByteOrderMark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        RefusedCase{"SecondObject", "{}{}", "trailing characters at line 1 column 3"},
        RefusedCase{"TrailingComma", "{},", "trailing characters"},
        RefusedCase{"FormFeedAfter", "{}\f", "trailing characters"},
        RefusedCase{"NotARecord", R"("session")", R"(invalid type: string "session", expected struct SessionState)"},
        RefusedCase{"Number", "12", "invalid type: integer `12`, expected struct SessionState"},
        RefusedCase{"DuplicateKey", R"({"theme":"a","theme":"a"})", "duplicate field `theme`"},
        RefusedCase{"DuplicateFilterKey", R"({"filter":{"path":"","path":""}})", "duplicate field `path`"},
        RefusedCase{"DuplicateWindowKey", R"({"window":{"x":1,"x":1,"y":0,"width":0,"height":0,"mode":"windowed"}})",
                    "duplicate field `x`"},
        RefusedCase{"DuplicateUnknownKey", R"({"later":1,"theme":null,"later":1})", "duplicate field `later`"},
        RefusedCase{"DuplicateUnknownFilterKey", R"({"filter":{"x":[],"x":{}}})", "duplicate field `x`"},
        RefusedCase{"DuplicateUnknownWindowKey",
                    R"({"window":{"z":0,"x":1,"y":0,"width":0,"height":0,"mode":"windowed","z":0}})",
                    "duplicate field `z`"},
        RefusedCase{"NullLightTheme", R"({"light_theme":null})", "invalid type: null, expected a boolean"},
        RefusedCase{"NullFilter", R"({"filter":null})", "invalid type: null, expected struct HistoryFilter"},
        RefusedCase{"NullRecentProjects", R"({"recent_projects":null})", "expected a sequence"},
        RefusedCase{"NullQuery", R"({"filter":{"query":null}})", "invalid type: null, expected a string"},
        RefusedCase{"NumberTheme", R"({"theme":5})", "invalid type: integer `5`, expected a string"},
        RefusedCase{"StringBoolean", R"({"sidebar_visible":"true"})", "expected a boolean"},
        RefusedCase{"WindowWithoutMode", R"({"window":{"x":0,"y":0,"width":1,"height":1}})", "missing field `mode`"},
        RefusedCase{"WindowWithoutHeight", R"({"window":{"x":0,"y":0,"width":1,"mode":"windowed"}})",
                    "missing field `height`"},
        RefusedCase{"WindowNotARecord", R"({"window":true})", "expected struct WindowPlacement"},
        RefusedCase{"CoordinateNull", R"({"window":{"x":null,"y":0,"width":1,"height":1,"mode":"windowed"}})",
                    "invalid type: null, expected f32"},
        RefusedCase{"CoordinateString", R"({"window":{"x":"1","y":0,"width":1,"height":1,"mode":"windowed"}})",
                    "expected f32"},
        RefusedCase{"UnknownMode", R"({"window":{"x":0,"y":0,"width":1,"height":1,"mode":"minimized"}})",
                    "unknown variant `minimized`, expected one of `windowed`, `maximized`, `fullscreen`"},
        RefusedCase{"ModeCase", R"({"window":{"x":0,"y":0,"width":1,"height":1,"mode":"Windowed"}})",
                    "unknown variant `Windowed`"},
        RefusedCase{"ModeNumber", R"({"window":{"x":0,"y":0,"width":1,"height":1,"mode":1}})",
                    "expected variant identifier"},
        RefusedCase{"ModeObjectWithValue",
                    R"({"window":{"x":0,"y":0,"width":1,"height":1,"mode":{"windowed":1}}})", "invalid type"},
        RefusedCase{"ModeObjectTwoKeys",
                    R"({"window":{"x":0,"y":0,"width":1,"height":1,"mode":{"windowed":null,"maximized":null}}})",
                    "expected `}`"},
        RefusedCase{"ModeEmptyObject", R"({"window":{"x":0,"y":0,"width":1,"height":1,"mode":{}}})",
                    "expected variant identifier"},
        RefusedCase{"StateArrayTooLong", "[null,null,[],{},null,false,null,true,false,null,1]",
                    "expected fewer elements"},
        RefusedCase{"FilterArrayTooLong", R"({"filter":[null,"","","","","",""]})", "expected fewer elements"},
        RefusedCase{"WindowArrayTooShort", R"({"window":[1,2,3,4]})",
                    "invalid length 4, expected struct WindowPlacement with 5 elements"},
        RefusedCase{"WindowArrayTooLong", R"({"window":[1,2,3,4,"windowed",6]})", "expected fewer elements"},
        RefusedCase{"StateArrayWithNullBoolean", "[null,null,[],{},null,null]", "expected a boolean"},
        RefusedCase{"LeadingZero", R"({"window":[01,2,3,4,"windowed"]})", "invalid number"},
        RefusedCase{"BareDot", R"({"window":[1.,2,3,4,"windowed"]})", "invalid number"},
        RefusedCase{"Infinity", R"({"window":[Infinity,2,3,4,"windowed"]})", "expected value"},
        RefusedCase{"SingleQuotes", "{'theme':null}", "key must be a string"},
        RefusedCase{"MissingColon", R"({"theme" null})", "expected `:`"},
        RefusedCase{"TrailingCommaInObject", R"({"theme":null,})", "key must be a string"},
        RefusedCase{"UnclosedObject", R"({"theme":null)", "EOF while parsing an object"},
        RefusedCase{"UnclosedString", R"({"theme":"abc)", "EOF while parsing a string"},
        RefusedCase{"RawControlCharacter", "{\"theme\":\"a\nb\"}", "control character"},
        RefusedCase{"BadEscape", R"({"theme":"\x"})", "invalid escape"},
        RefusedCase{"LoneLeadingSurrogate", R"({"theme":"\ud83d"})", "lone leading surrogate"},
        RefusedCase{"LoneTrailingSurrogate", R"({"theme":"\ude00"})", "lone trailing surrogate"},
        RefusedCase{"InvalidUtf8", "{\"theme\":\"caf\xE9\"}", "invalid unicode code point"},
        RefusedCase{"InvalidUtf8InUnknownKey", "{\"x\xFF\":1}", "invalid unicode code point"},
        RefusedCase{"BrokenUnknownValue", R"({"x":[1,2})", "expected `,` or `]`"},
        RefusedCase{"BadLiteral", R"({"x":nul})", "expected value"},
        RefusedCase{"ErrorPositionOnLaterLine", "{\n  \"theme\": 1\n}", "at line 2 column 12"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST(ReadSessionJson, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const std::size_t depth = 1'000'000;
    // The text is well formed and its brackets balance, and the value sits under an unknown key.
    // The nesting depth alone can cause the refusal, so skipping a value must count levels just as
    // reading one does.
    const std::string arrays = R"({"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    const auto nested = read_session_json(arrays);
    ASSERT_FALSE(nested);
    EXPECT_NE(nested.error().find("recursion limit exceeded"), std::string::npos) << nested.error();

    std::string objects = "{";
    // These objects are never closed. The expected error is still the recursion limit and not an
    // early end of input, which shows that reading stops at the limit and does not first descend
    // through the million levels.
    for (std::size_t i = 0; i < depth; ++i) objects += R"("a":{)";
    const auto deep_objects = read_session_json(objects);
    ASSERT_FALSE(deep_objects);
    EXPECT_NE(deep_objects.error().find("recursion limit exceeded"), std::string::npos);

    // Nesting well inside the limit is skipped as usual.
    const std::string shallow = R"({"x":)" + std::string(100, '[') + std::string(100, ']') + "}";
    // 100 arrays inside the outer object make 101 levels, which must still be accepted; this keeps
    // the limit from being set so low that ordinary unknown data is refused.
    EXPECT_TRUE(read_session_json(shallow));
}

}  // namespace
}  // namespace tesk::infrastructure::session_store
