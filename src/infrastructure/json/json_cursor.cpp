/*
 * Walks a JSON text once from left to right with a single position, m_pos, which the reading steps
 * move forward and the error functions turn into a line and a column. A reader drives it:
 * describe_value or the string, number and literal steps for a value, read_key and expect_colon
 * for a member, then next_in_object or next_in_array to learn whether another follows. Nesting is
 * not tracked here, so the caller must know which container it is in.
 */
#include "infrastructure/json/json_cursor.hpp"

#include <fmt/format.h>

#include "domain/text/excerpt.hpp"
#include "domain/text/hex_digit.hpp"
#include "domain/text/utf8.hpp"

namespace tesk::infrastructure::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void JsonCursor::skip_whitespace() {
    while (!at_end()) {
        const char c = m_text[m_pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++m_pos;
    }
}

// White space stays skipped even when the answer is false; only the byte that did not match is
// left unread.
bool JsonCursor::consume(char c) {
    skip_whitespace();
    if (at_end() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
}

// Looks only at the bytes of `word`: in "nullx" the word "null" matches and the x is left for the
// next step. White space is not skipped first.
bool JsonCursor::literal(std::string_view word) {
    if (!m_text.substr(m_pos).starts_with(word)) return false;
    m_pos += word.size();
    return true;
}

std::unexpected<std::string> JsonCursor::error(std::string_view message) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    const std::size_t end = std::min(m_pos, m_text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (m_text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return fail(fmt::format("{} at line {} column {}", message, line, end - line_start));
}

// Passing the offending byte first makes the column name it: a bad first byte is reported at
// column 1, not 0.
std::unexpected<std::string> JsonCursor::error_at_next(std::string_view message) {
    if (!at_end()) ++m_pos;
    return error(message);
}

Result<std::uint32_t> JsonCursor::read_hex4() {
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        if (at_end()) return error("EOF while parsing a string");
        const int digit = domain::text::hex_digit_value(m_text[m_pos]);
        if (digit < 0) return error_at_next("invalid escape");
        ++m_pos;
        // Each digit shifts the earlier ones up by four bits: "00e9" gives 0, 0, 14 and then 14 *
        // 16 + 9 = 233. Four digits cannot overflow the 32 bits.
        unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return unit;
}

// Entered with m_pos just after the backslash; appends the decoded character to `out`.
Result<void> JsonCursor::read_escape(std::string& out) {
    if (at_end()) return error("EOF while parsing a string");
    const char c = m_text[m_pos];
    switch (c) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        // Nothing is appended yet: the hex digits are read below, once the u itself has been
        // passed.
        case 'u': break;
        default: return error_at_next("invalid escape");
    }
    ++m_pos;
    if (c != 'u') return {};
    auto unit = read_hex4();
    if (!unit) return fail(unit.error());
    std::uint32_t code = *unit;
    // A trailing surrogate is refused here because a valid one is consumed together with its
    // leading half further down.
    if (code >= 0xDC00 && code <= 0xDFFF) return error("lone trailing surrogate in hex escape");
    if (code >= 0xD800 && code <= 0xDBFF) {
        // A leading surrogate counts only with the trailing one as the very next escape.
        if (at_end()) return error("EOF while parsing a string");
        if (!m_text.substr(m_pos).starts_with("\\u")) return error("lone leading surrogate in hex escape");
        m_pos += 2;
        auto low = read_hex4();
        if (!low) return fail(low.error());
        if (*low < 0xDC00 || *low > 0xDFFF) return error("lone leading surrogate in hex escape");
        // Each half carries ten bits. For D83D and DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
    }
    domain::text::append_utf8(out, static_cast<char32_t>(code));
    return {};
}

Result<std::string> JsonCursor::read_string() {
    ++m_pos;  // the opening quotation mark
    std::string out;
    // Start of the plain bytes not yet copied. They are appended in one piece at the next
    // backslash or quotation mark, and the run restarts after each escape.
    std::size_t run = m_pos;
    while (true) {
        if (at_end()) return error("EOF while parsing a string");
        const char c = m_text[m_pos];
        if (c == '"' || c == '\\') {
            out += m_text.substr(run, m_pos - run);
            ++m_pos;
            if (c == '"') break;
            if (auto escaped = read_escape(out); !escaped) return fail(escaped.error());
            run = m_pos;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            return error_at_next("control character (\\u0000-\\u001F) found while parsing a string");
        }
        ++m_pos;
    }
    // Checked on the decoded text once the string is closed, so the reported column is that of the
    // closing quotation mark, not of the bad bytes.
    if (!domain::text::is_valid_utf8(out)) return error("invalid unicode code point");
    return out;
}

// The returned text is a view into the cursor's input, so it is valid only as long as that input
// is.
Result<JsonNumber> JsonCursor::read_number() {
    JsonNumber number;
    const std::size_t start = m_pos;
    // Reads a run of digits and is false when there is none. At the end of the text peek() gives
    // '\0', which is no digit, so the loop needs no end check.
    const auto digits = [&] {
        if (!is_digit(peek())) return false;
        while (is_digit(peek())) ++m_pos;
        return true;
    };
    if (peek() == '-') {
        number.negative = true;
        ++m_pos;
    }
    if (peek() == '0') {
        ++m_pos;
        // One leading zero, never more digits after it.
        if (is_digit(peek())) return error_at_next("invalid number");
    } else if (!digits()) {
        return error_at_next("invalid number");
    }
    if (peek() == '.') {
        number.integer = false;
        ++m_pos;
        if (!digits()) return error_at_next("invalid number");
    }
    if (peek() == 'e' || peek() == 'E') {
        // Any exponent makes the number a non-integer, even where its value is whole, as in 1e2.
        number.integer = false;
        ++m_pos;
        if (peek() == '+' || peek() == '-') ++m_pos;
        if (!digits()) return error_at_next("invalid number");
    }
    number.text = m_text.substr(start, m_pos - start);
    // "-0" counts as negative here, so it gets no value either.
    if (number.integer && !number.negative) {
        std::uint64_t value = 0;
        for (const char d : number.text) {
            const auto digit = static_cast<std::uint64_t>(d - '0');
            // Tests for overflow before multiplying. 18446744073709551615 still fits; with a last
            // digit of 6 the limit drops to 1844674407370955160, one below the value so far, and
            // the number is returned as an integer without a value.
            if (value > (~0ull - digit) / 10) return number;
            value = value * 10 + digit;
        }
        number.value = value;
    }
    return number;
}

Result<std::string> JsonCursor::describe_value() {
    if (at_end()) return error("EOF while parsing a value");
    const char c = m_text[m_pos];
    if (c == '{' || c == '[') {
        ++m_pos;
        return std::string(c == '{' ? "map" : "sequence");
    }
    if (c == '"') {
        auto text = read_string();
        if (!text) return text;
        return fmt::format("string \"{}\"", domain::text::untrusted_excerpt(*text));
    }
    if (at_number()) {
        auto number = read_number();
        if (!number) return fail(number.error());
        return fmt::format("{} `{}`", number->integer ? "integer" : "floating point",
                           domain::text::untrusted_excerpt(number->text));
    }
    if (literal("null")) return std::string("null");
    if (literal("true")) return std::string("boolean `true`");
    if (literal("false")) return std::string("boolean `false`");
    return error_at_next("expected value");
}

Result<std::string> JsonCursor::read_key() {
    skip_whitespace();
    if (at_end()) return error("EOF while parsing an object");
    if (m_text[m_pos] != '"') return error_at_next("key must be a string");
    return read_string();
}

Result<void> JsonCursor::expect_colon() {
    skip_whitespace();
    if (at_end()) return error("EOF while parsing an object");
    if (m_text[m_pos] != ':') return error_at_next("expected `:`");
    ++m_pos;
    return {};
}

Result<bool> JsonCursor::next_in(char close, std::string_view eof_message, std::string_view expected_message) {
    skip_whitespace();
    if (at_end()) return error(eof_message);
    // The byte is consumed before it is judged, so a wrong one counts as read and plain error()
    // gives the right column.
    const char c = m_text[m_pos++];
    // Also true for a comma directly before the closing bracket; in an object read_key then
    // refuses that bracket.
    if (c == ',') return true;
    if (c == close) return false;
    return error(expected_message);
}

Result<bool> JsonCursor::next_in_object() {
    return next_in('}', "EOF while parsing an object", "expected `,` or `}`");
}

Result<bool> JsonCursor::next_in_array() { return next_in(']', "EOF while parsing a list", "expected `,` or `]`"); }

}  // namespace tesk::infrastructure::json
