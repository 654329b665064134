/*
 * Checks the JSON lexer's results and exact error texts, line and column included, by running
 * short inputs through a JsonCursor. The helpers string_outcome and number_outcome fold success
 * and failure into one string, so a table row can expect either. Other tests walk containers call
 * by call, in the order the cursor needs: key, colon, value, then next_in_object or next_in_array.
 * The last test sends the same broken strings through the release record reader and the session
 * reader and compares their messages with the lexer's.
 */
#include "infrastructure/json/json_cursor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "infrastructure/release_verifier/record_reader.hpp"
#include "infrastructure/session_store/session_json.hpp"

namespace tesk::infrastructure::json {
namespace {

// A string read from its opening quotation mark: the text, or the whole error.
struct StringCase {
    const char* name;
    std::string json;
    std::string expected;  // the text read, or the error when `fails`
    bool fails = false;
};

std::string string_outcome(const std::string& json) {
    JsonCursor cursor(json);
    auto text = cursor.read_string();
    return text ? *text : text.error();
}

TEST(JsonCursor, ReadsAndRefusesStrings) {
    const std::array cases{
        StringCase{"Plain", R"("abc")", "abc"},
        StringCase{"Escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        StringCase{"BasicEscape", R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        StringCase{"SurrogatePair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        StringCase{"RawUtf8", "\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        StringCase{"Unclosed", R"("abc)", "EOF while parsing a string at line 1 column 4", true},
        StringCase{"BadEscape", R"("a\x")", "invalid escape at line 1 column 4", true},
        StringCase{"BadHexDigit", R"("\u12g4")", "invalid escape at line 1 column 6", true},
        StringCase{"ShortHex", R"("\u12)", "EOF while parsing a string at line 1 column 5", true},
        StringCase{"ControlCharacter", "\"a\tb\"",
                   "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3", true},
        // U+DC00 to U+DFFF trail a pair; alone they are trailing surrogates.
        StringCase{"LoneTrailing", R"("\udc00")", "lone trailing surrogate in hex escape at line 1 column 7", true},
        StringCase{"LeadingThenText", R"("\ud83dx")", "lone leading surrogate in hex escape at line 1 column 7", true},
        StringCase{"LeadingThenOtherEscape", R"("\ud83d\n")", "lone leading surrogate in hex escape at line 1 column 7",
                   true},
        StringCase{"LeadingThenNonTrailing", R"("\ud83d\u0041")",
                   "lone leading surrogate in hex escape at line 1 column 13", true},
        StringCase{"LeadingAtTheEnd", R"("\ud83d)", "EOF while parsing a string at line 1 column 7", true},
        StringCase{"InvalidUtf8", "\"caf\xE9\"", "invalid unicode code point at line 1 column 6", true},
    };
    for (const StringCase& c : cases) EXPECT_EQ(string_outcome(c.json), c.expected) << c.name;
}

struct NumberCase {
    const char* name;
    std::string json;
    std::string outcome;  // "text integer|fraction value" or the error
};

std::string number_outcome(const std::string& json) {
    JsonCursor cursor(json);
    auto number = cursor.read_number();
    if (!number) return number.error();
    // The value is present only for integers that fit an unsigned 64-bit number. For -7, for
    // 18446744073709551616 and for fractions it is empty, while the text and the integer flag are
    // still given.
    return std::string(number->text) + (number->integer ? " integer" : " fraction") +
           (number->value ? " " + std::to_string(*number->value) : "");
}

TEST(JsonCursor, ReadsNumbersByTheGrammar) {
    // Reading ends at the first byte that cannot continue the number, so "120," gives the text
    // 120. Input that ends where a digit is required is refused at its last byte: "1e+" fails at
    // column 3.
    const std::array cases{
        NumberCase{"Zero", "0", "0 integer 0"},
        NumberCase{"Integer", "120,", "120 integer 120"},
        NumberCase{"Negative", "-7", "-7 integer"},
        NumberCase{"Largest", "18446744073709551615", "18446744073709551615 integer 18446744073709551615"},
        NumberCase{"BeyondSixtyFourBits", "18446744073709551616", "18446744073709551616 integer"},
        NumberCase{"Fraction", "1.25", "1.25 fraction"},
        NumberCase{"Exponent", "-1E+3]", "-1E+3 fraction"},
        NumberCase{"LeadingZero", "01", "invalid number at line 1 column 2"},
        NumberCase{"BareMinus", "-x", "invalid number at line 1 column 2"},
        NumberCase{"BareDot", "1.", "invalid number at line 1 column 2"},
        NumberCase{"BareExponent", "1e+", "invalid number at line 1 column 3"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(number_outcome(c.json), c.outcome) << c.name;
}

TEST(JsonCursor, DescribesValuesForTypeErrors) {
    // Scalars are described with their own text, containers only by their kind. A cut-off word
    // such as nul is reported where the value starts, and empty input gives column 0 because no
    // byte was read.
    const std::array<std::pair<std::string, std::string>, 10> cases{{
        {"null", "null"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"{\"a\":1}", "map"},
        {"[1]", "sequence"},
        {"\"x\"", "string \"x\""},
        {"5", "integer `5`"},
        {"-0.5", "floating point `-0.5`"},
        {"nul", "expected value at line 1 column 1"},
        {"", "EOF while parsing a value at line 1 column 0"},
    }};
    for (const auto& [json, described] : cases) {
        JsonCursor cursor(json);
        auto found = cursor.describe_value();
        EXPECT_EQ(found ? *found : found.error(), described) << json;
    }
}

TEST(JsonCursor, StepsThroughContainersAndCountsLinesAndColumns) {
    // Only \n starts a new line, so \r\n counts as one break. On the third line the tab, "b", the
    // colon, the 2, the space and the brace take 1 + 3 + 1 + 1 + 1 + 1 = 8 columns, the position
    // expected at the end.
    JsonCursor cursor("{\n  \"a\" : 1 ,\r\n\t\"b\":2 }");
    ASSERT_TRUE(cursor.consume('{'));
    EXPECT_EQ(cursor.read_key(), "a");
    EXPECT_TRUE(cursor.expect_colon());
    cursor.skip_whitespace();
    EXPECT_TRUE(cursor.read_number());
    // The result holds true when a comma leads to another key and false at the closing brace. It
    // is compared with the value because EXPECT_TRUE would only show that there was no error.
    EXPECT_EQ(cursor.next_in_object(), true);
    EXPECT_EQ(cursor.read_key(), "b");
    EXPECT_TRUE(cursor.expect_colon());
    EXPECT_TRUE(cursor.read_number());
    EXPECT_EQ(cursor.next_in_object(), false);
    EXPECT_TRUE(cursor.at_end());
    EXPECT_EQ(cursor.error("here").error(), "here at line 3 column 8");

    const std::array<std::pair<std::string, std::string>, 6> broken{{
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"{1", "key must be a string at line 1 column 2"},
        {"{\"a\" 1", "expected `:` at line 1 column 6"},
        {"{\"a\":1 2", "expected `,` or `}` at line 1 column 8"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1 }", "expected `,` or `]` at line 1 column 4"},
    }};
    for (const auto& [json, message] : broken) {
        JsonCursor c(json);
        const char open = c.peek();
        c.consume(open);
        // Starts as success, so a row in which no step fails is caught by the ASSERT_FALSE below.
        // The first failing step decides the message: `{"a" 1` stops at the colon check and its
        // number is not read.
        Result<void> outcome;
        if (open == '{') {
            auto key = c.read_key();
            if (!key) {
                outcome = fail(key.error());
            } else if (auto colon = c.expect_colon(); !colon) {
                outcome = colon;
            } else {
                c.skip_whitespace();
                (void)c.read_number();
                auto more = c.next_in_object();
                if (!more) outcome = fail(more.error());
            }
        } else {
            (void)c.read_number();
            auto more = c.next_in_array();
            if (!more) outcome = fail(more.error());
        }
        ASSERT_FALSE(outcome) << json;
        EXPECT_EQ(outcome.error(), message) << json;
    }
}

// The session file and the release records read their strings with the one lexer, so a broken
// escape gets the same message in both.
TEST(JsonCursor, BothReadersGiveTheLexersMessages) {
    constexpr std::array<release_verifier::FieldSpec, 1> kFields{{{"a", release_verifier::FieldType::String}}};
    const release_verifier::RecordSpec record{"One", kFields};
    for (const char* escape : {R"(\udc00)", R"(\ud800x)", R"(\q)"}) {
        const std::string value = std::string("\"") + escape + "\"";
        const auto released = release_verifier::read_record("{\"a\":" + value + "}", record);
        const auto session = session_store::read_session_json("{\"theme\":" + value + "}");
        ASSERT_FALSE(released);
        ASSERT_FALSE(session);
        const std::string lexer = string_outcome(value);
        // The position is cut off before comparing, because it depends on what stands before the
        // string: the string starts at byte 1 for the lexer, byte 6 in the record and byte 10 in
        // the session document.
        const std::string message = lexer.substr(0, lexer.find(" at line"));
        EXPECT_EQ(released.error().substr(0, released.error().find(" at line")), message) << escape;
        EXPECT_EQ(session.error().substr(0, session.error().find(" at line")), message) << escape;
    }
}

}  // namespace
}  // namespace tesk::infrastructure::json
