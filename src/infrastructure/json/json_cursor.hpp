#pragma once
// The strict JSON lexer and the container steps that the program's JSON readers share (the
// session file and the release records). Each reader keeps its own rules on top: which keys it
// knows, duplicates, depth and sizes. The grammar is RFC 8259's, with no extensions; strings must
// be valid UTF-8 and their escapes must not leave a surrogate unpaired.
//
// Every error ends with " at line L column C": the one-based line where reading stopped and the
// number of bytes read on that line. A byte that makes the text invalid counts as read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/result.hpp"

namespace tesk::infrastructure::json {

struct JsonNumber {
    std::string_view text;  // exactly as written
    bool integer = true;    // no fraction and no exponent
    bool negative = false;
    std::optional<std::uint64_t> value;  // a non-negative integer that fits 64 bits
};

class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : m_text(text) {}

    [[nodiscard]] bool at_end() const { return m_pos >= m_text.size(); }
    // The next byte, or '\0' at the end.
    [[nodiscard]] char peek() const { return at_end() ? '\0' : m_text[m_pos]; }
    [[nodiscard]] bool at_number() const { return peek() == '-' || (peek() >= '0' && peek() <= '9'); }

    void skip_whitespace();
    // Skips white space; consumes `c` when it comes next.
    bool consume(char c);
    // Consumes `word` when the text goes on with it.
    bool literal(std::string_view word);

    // `message` where reading stopped.
    [[nodiscard]] std::unexpected<std::string> error(std::string_view message) const;
    // `message` about the next byte, which is read first (at the end there is none to read).
    std::unexpected<std::string> error_at_next(std::string_view message);

    // At the opening quotation mark: the string's text, escapes resolved.
    Result<std::string> read_string();
    // At a minus sign or a digit.
    Result<JsonNumber> read_number();
    // After white space, at a value: what it is, for an "invalid type" message ("null",
    // "boolean `true`", "string \"a\"", "integer `5`", "floating point `1.5`", "map", "sequence").
    // A scalar is read whole; of a map or a sequence only the opening bracket. The text of a string
    // or a number appears only as a short single-line excerpt (domain/text/excerpt.hpp).
    Result<std::string> describe_value();

    // The steps of an object's member: the key (white space first), then the colon.
    Result<std::string> read_key();
    Result<void> expect_colon();
    // After a member of an object or an element of an array: true after a comma, false after the
    // closing bracket.
    Result<bool> next_in_object();
    Result<bool> next_in_array();

private:
    Result<std::uint32_t> read_hex4();
    Result<void> read_escape(std::string& out);
    Result<bool> next_in(char close, std::string_view eof_message, std::string_view expected_message);

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace tesk::infrastructure::json
