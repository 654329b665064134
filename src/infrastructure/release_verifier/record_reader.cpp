#include "infrastructure/release_verifier/record_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "domain/text/excerpt.hpp"
#include "domain/text/utf8.hpp"

namespace tesk::infrastructure::release_verifier {
namespace {

// The server's field names and values appear in the messages only as short single-line excerpts.
using domain::text::untrusted_excerpt;

// What a value turned out to be, for "invalid type" messages.
struct Found {
    std::string description;
};

class Reader {
public:
    Reader(std::string_view text, const RecordSpec& layout) : m_text(text), m_spec(layout) {}

    Result<std::vector<FieldValue>> read() {
        skip_whitespace();
        auto values = read_top();
        if (!values) return values;
        skip_whitespace();
        if (m_pos < m_text.size()) {
            ++m_pos;
            return error("trailing characters");
        }
        return values;
    }

private:
    std::unexpected<std::string> error(std::string_view message) const {
        std::size_t line = 1;
        std::size_t line_start = 0;
        for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        }
        return fail(fmt::format("{} at line {} column {}", message, line, m_pos - line_start));
    }

    bool at_end() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }

    void skip_whitespace() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++m_pos;
    }

    std::string record_expectation() const { return fmt::format("struct {}", m_spec.name); }

    std::string unknown_field_expectation() const {
        const auto& fields = m_spec.fields;
        if (fields.size() == 2) return fmt::format("`{}` or `{}`", fields[0].name, fields[1].name);
        std::string text = "one of ";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) text += ", ";
            text += fmt::format("`{}`", fields[i].name);
        }
        return text;
    }

    Result<std::vector<FieldValue>> read_top() {
        if (at_end()) return error("EOF while parsing a value");
        if (peek() == '{') return read_object();
        if (peek() == '[') return read_array();
        auto found = read_scalar();
        if (!found) return std::unexpected(found.error());
        return error(fmt::format("invalid type: {}, expected {}", found->description, record_expectation()));
    }

    Result<std::vector<FieldValue>> read_object() {
        ++m_pos;  // '{'
        std::vector<std::optional<FieldValue>> slots(m_spec.fields.size());
        skip_whitespace();
        if (!at_end() && peek() == '}') {
            ++m_pos;
        } else {
            while (true) {
                skip_whitespace();
                if (at_end()) return error("EOF while parsing an object");
                if (peek() != '"') {
                    ++m_pos;
                    return error("key must be a string");
                }
                auto key = read_string();
                if (!key) return std::unexpected(key.error());
                const auto it = std::find_if(m_spec.fields.begin(), m_spec.fields.end(),
                                             [&](const FieldSpec& f) { return f.name == *key; });
                if (it == m_spec.fields.end()) {
                    return error(fmt::format("unknown field `{}`, expected {}", untrusted_excerpt(*key),
                                             unknown_field_expectation()));
                }
                const auto index = static_cast<std::size_t>(it - m_spec.fields.begin());
                if (slots[index]) return error(fmt::format("duplicate field `{}`", it->name));
                skip_whitespace();
                if (at_end()) return error("EOF while parsing an object");
                if (peek() != ':') {
                    ++m_pos;
                    return error("expected `:`");
                }
                ++m_pos;
                skip_whitespace();
                auto value = read_field(*it);
                if (!value) return std::unexpected(value.error());
                slots[index] = std::move(*value);
                skip_whitespace();
                if (at_end()) return error("EOF while parsing an object");
                const char next = peek();
                ++m_pos;
                if (next == '}') break;
                if (next != ',') return error("expected `,` or `}`");
            }
        }
        std::vector<FieldValue> values;
        values.reserve(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i]) return error(fmt::format("missing field `{}`", m_spec.fields[i].name));
            values.push_back(std::move(*slots[i]));
        }
        return values;
    }

    Result<std::vector<FieldValue>> read_array() {
        ++m_pos;  // '['
        std::vector<FieldValue> values;
        skip_whitespace();
        if (!at_end() && peek() == ']') {
            ++m_pos;
            return wrong_length(0);
        }
        while (true) {
            skip_whitespace();
            if (values.size() == m_spec.fields.size()) {
                // A longer array: count its remaining values without keeping them.
                std::size_t count = values.size();
                while (true) {
                    auto skipped = read_scalar_or_container();
                    if (!skipped) return std::unexpected(skipped.error());
                    ++count;
                    skip_whitespace();
                    if (at_end()) return error("EOF while parsing a list");
                    const char next = peek();
                    ++m_pos;
                    if (next == ']') return wrong_length(count);
                    if (next != ',') return error("expected `,` or `]`");
                    skip_whitespace();
                }
            }
            auto value = read_field(m_spec.fields[values.size()]);
            if (!value) return std::unexpected(value.error());
            values.push_back(std::move(*value));
            skip_whitespace();
            if (at_end()) return error("EOF while parsing a list");
            const char next = peek();
            ++m_pos;
            if (next == ']') break;
            if (next != ',') return error("expected `,` or `]`");
        }
        if (values.size() != m_spec.fields.size()) return wrong_length(values.size());
        return values;
    }

    std::unexpected<std::string> wrong_length(std::size_t count) const {
        return error(fmt::format("invalid length {}, expected struct {} with {} elements", count, m_spec.name,
                                 m_spec.fields.size()));
    }

    Result<FieldValue> read_field(const FieldSpec& field) {
        if (at_end()) return error("EOF while parsing a value");
        const std::string_view wanted = field.type == FieldType::String ? "a string"
                                        : field.type == FieldType::U32  ? "u32"
                                                                        : "u64";
        if (field.type == FieldType::String && peek() == '"') {
            auto text = read_string();
            if (!text) return std::unexpected(text.error());
            return FieldValue(std::move(*text));
        }
        if (field.type != FieldType::String && (peek() == '-' || (peek() >= '0' && peek() <= '9'))) {
            auto number = read_number();
            if (!number) return std::unexpected(number.error());
            if (!number->integer) {
                return error(fmt::format("invalid type: floating point `{}`, expected {}",
                                         untrusted_excerpt(number->text), wanted));
            }
            const std::uint64_t limit = field.type == FieldType::U32 ? 0xFFFFFFFFull : ~0ull;
            if (number->negative || !number->value || *number->value > limit) {
                return error(
                    fmt::format("invalid value: integer `{}`, expected {}", untrusted_excerpt(number->text), wanted));
            }
            return FieldValue(*number->value);
        }
        auto found = read_scalar_or_container();
        if (!found) return std::unexpected(found.error());
        return error(fmt::format("invalid type: {}, expected {}", found->description, wanted));
    }

    // Describes the value at the cursor for an "invalid type" message. Scalars are read (the
    // message points after them); containers are only looked at.
    Result<Found> read_scalar_or_container() {
        if (at_end()) return error("EOF while parsing a value");
        if (peek() == '{') {
            ++m_pos;
            return Found{"map"};
        }
        if (peek() == '[') {
            ++m_pos;
            return Found{"sequence"};
        }
        return read_scalar();
    }

    Result<Found> read_scalar() {
        const char c = peek();
        if (c == '"') {
            auto text = read_string();
            if (!text) return std::unexpected(text.error());
            return Found{fmt::format("string \"{}\"", untrusted_excerpt(*text))};
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            auto number = read_number();
            if (!number) return std::unexpected(number.error());
            return Found{fmt::format("{} `{}`", number->integer ? "integer" : "floating point",
                                     untrusted_excerpt(number->text))};
        }
        for (const auto& [word, description] :
             {std::pair<std::string_view, std::string_view>{"true", "boolean `true`"},
              {"false", "boolean `false`"},
              {"null", "null"}}) {
            if (m_text.substr(m_pos, word.size()) == word) {
                m_pos += word.size();
                return Found{std::string(description)};
            }
        }
        if (c == '{' || c == '[') return read_scalar_or_container();
        ++m_pos;
        return error("expected value");
    }

    struct Number {
        std::string text;
        bool integer = true;
        bool negative = false;
        std::optional<std::uint64_t> value;  // integers that fit
    };

    Result<Number> read_number() {
        Number number;
        const std::size_t start = m_pos;
        auto digit = [&] { return !at_end() && peek() >= '0' && peek() <= '9'; };
        if (peek() == '-') {
            number.negative = true;
            ++m_pos;
        }
        if (!digit()) {
            if (!at_end()) ++m_pos;
            return error("invalid number");
        }
        if (peek() == '0') {
            ++m_pos;
            if (digit()) {
                ++m_pos;
                return error("invalid number");
            }
        } else {
            while (digit()) ++m_pos;
        }
        if (!at_end() && peek() == '.') {
            number.integer = false;
            ++m_pos;
            if (!digit()) {
                if (!at_end()) ++m_pos;
                return error("invalid number");
            }
            while (digit()) ++m_pos;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            number.integer = false;
            ++m_pos;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++m_pos;
            if (!digit()) {
                if (!at_end()) ++m_pos;
                return error("invalid number");
            }
            while (digit()) ++m_pos;
        }
        number.text = std::string(m_text.substr(start, m_pos - start));
        if (number.integer && !number.negative) {
            std::uint64_t value = 0;
            bool fits = true;
            for (const char d : number.text) {
                const auto digit_value = static_cast<std::uint64_t>(d - '0');
                if (value > (~0ull - digit_value) / 10) {
                    fits = false;
                    break;
                }
                value = value * 10 + digit_value;
            }
            if (fits) number.value = value;
        }
        return number;
    }

    static int hex_value(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    Result<std::uint32_t> read_hex4() {
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end()) return error("EOF while parsing a string");
            const int v = hex_value(peek());
            ++m_pos;
            if (v < 0) return error("invalid escape");
            unit = unit * 16 + static_cast<std::uint32_t>(v);
        }
        return unit;
    }

    Result<std::string> read_string() {
        ++m_pos;  // opening quote
        std::string out;
        while (true) {
            if (at_end()) return error("EOF while parsing a string");
            const char c = peek();
            ++m_pos;
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20) {
                return error("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_end()) return error("EOF while parsing a string");
            const char e = peek();
            ++m_pos;
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    auto unit = read_hex4();
                    if (!unit) return std::unexpected(unit.error());
                    std::uint32_t code = *unit;
                    if (code >= 0xDC00 && code <= 0xDFFF) return error("lone leading surrogate in hex escape");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (m_text.substr(m_pos, 2) != "\\u") return error("unexpected end of hex escape");
                        m_pos += 2;
                        auto low = read_hex4();
                        if (!low) return std::unexpected(low.error());
                        if (*low < 0xDC00 || *low > 0xDFFF) return error("lone leading surrogate in hex escape");
                        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    domain::text::append_utf8(out, static_cast<char32_t>(code));
                    break;
                }
                default: return error("invalid escape");
            }
        }
        if (!domain::text::is_valid_utf8(out)) return error("invalid unicode code point");
        return out;
    }

    std::string_view m_text;
    const RecordSpec& m_spec;
    std::size_t m_pos = 0;
};

}  // namespace

Result<std::vector<FieldValue>> read_record(std::string_view text, const RecordSpec& layout) {
    return Reader(text, layout).read();
}

}  // namespace tesk::infrastructure::release_verifier
