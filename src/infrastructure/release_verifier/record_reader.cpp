#include "infrastructure/release_verifier/record_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "domain/text/excerpt.hpp"
#include "infrastructure/json/json_cursor.hpp"

namespace tesk::infrastructure::release_verifier {
namespace {

// The server's field names and values appear in the messages only as short single-line excerpts.
using domain::text::untrusted_excerpt;

class Reader {
public:
    Reader(std::string_view text, const RecordSpec& layout) : m_json(text), m_spec(layout) {}

    Result<std::vector<FieldValue>> read() {
        m_json.skip_whitespace();
        auto values = read_top();
        if (!values) return values;
        m_json.skip_whitespace();
        if (!m_json.at_end()) return m_json.error_at_next("trailing characters");
        return values;
    }

private:
    std::string record_expectation() const { return fmt::format("struct {}", m_spec.name); }

    std::string unknown_field_expectation() const {
        const auto& fields = m_spec.fields;
        // Two fields read as "`a` or `b`"; any other number uses the list form, as in "one of `a`,
        // `b`, `c`".
        if (fields.size() == 2) return fmt::format("`{}` or `{}`", fields[0].name, fields[1].name);
        std::string text = "one of ";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) text += ", ";
            text += fmt::format("`{}`", fields[i].name);
        }
        return text;
    }

    std::unexpected<std::string> type_error(std::string_view expected) {
        auto found = m_json.describe_value();
        if (!found) return std::unexpected(found.error());
        return m_json.error(fmt::format("invalid type: {}, expected {}", *found, expected));
    }

    Result<std::vector<FieldValue>> read_top() {
        if (m_json.consume('{')) return read_object();
        if (m_json.consume('[')) return read_array();
        return type_error(record_expectation());
    }

    // After the opening brace.
    Result<std::vector<FieldValue>> read_object() {
        std::vector<std::optional<FieldValue>> slots(m_spec.fields.size());
        if (!m_json.consume('}')) {
            do {
                auto key = m_json.read_key();
                if (!key) return std::unexpected(key.error());
                const auto it = std::find_if(m_spec.fields.begin(), m_spec.fields.end(),
                                             [&](const FieldSpec& f) { return f.name == *key; });
                if (it == m_spec.fields.end()) {
                    return m_json.error(
                        fmt::format("unknown field `{}`, expected {}", untrusted_excerpt(*key),
                                    unknown_field_expectation()));
                }
                const auto index = static_cast<std::size_t>(it - m_spec.fields.begin());
                if (slots[index]) return m_json.error(fmt::format("duplicate field `{}`", it->name));
                if (auto colon = m_json.expect_colon(); !colon) return std::unexpected(colon.error());
                m_json.skip_whitespace();
                auto value = read_field(*it);
                if (!value) return std::unexpected(value.error());
                slots[index] = std::move(*value);
                auto more = m_json.next_in_object();
                if (!more) return std::unexpected(more.error());
                if (!*more) break;
            } while (true);
        }
        std::vector<FieldValue> values;
        values.reserve(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i]) return m_json.error(fmt::format("missing field `{}`", m_spec.fields[i].name));
            values.push_back(std::move(*slots[i]));
        }
        return values;
    }

    // After the opening bracket.
    Result<std::vector<FieldValue>> read_array() {
        std::vector<FieldValue> values;
        if (m_json.consume(']')) return wrong_length(0);
        std::size_t count = 0;
        while (true) {
            m_json.skip_whitespace();
            if (count < m_spec.fields.size()) {
                auto value = read_field(m_spec.fields[count]);
                if (!value) return std::unexpected(value.error());
                values.push_back(std::move(*value));
            } else {
                // A longer array: its remaining values are counted, not kept.
                auto skipped = m_json.describe_value();
                if (!skipped) return std::unexpected(skipped.error());
            }
            ++count;
            auto more = m_json.next_in_array();
            if (!more) return std::unexpected(more.error());
            if (!*more) break;
        }
        if (count != m_spec.fields.size()) return wrong_length(count);
        return values;
    }

    std::unexpected<std::string> wrong_length(std::size_t count) const {
        return m_json.error(fmt::format("invalid length {}, expected struct {} with {} elements", count, m_spec.name,
                                        m_spec.fields.size()));
    }

    Result<FieldValue> read_field(const FieldSpec& field) {
        const std::string_view wanted = field.type == FieldType::String ? "a string"
                                        : field.type == FieldType::U32  ? "u32"
                                                                        : "u64";
        if (field.type == FieldType::String && m_json.peek() == '"') {
            auto text = m_json.read_string();
            if (!text) return std::unexpected(text.error());
            return FieldValue(std::move(*text));
        }
        if (field.type != FieldType::String && m_json.at_number()) {
            auto number = m_json.read_number();
            if (!number) return std::unexpected(number.error());
            if (!number->integer) {
                return m_json.error(
                    fmt::format("invalid type: floating point `{}`, expected {}", untrusted_excerpt(number->text),
                                wanted));
            }
            const std::uint64_t limit = field.type == FieldType::U32 ? 0xFFFFFFFFull : ~0ull;
            if (number->negative || !number->value || *number->value > limit) {
                return m_json.error(
                    fmt::format("invalid value: integer `{}`, expected {}", untrusted_excerpt(number->text),
                                wanted));
            }
            return FieldValue(*number->value);
        }
        return type_error(wanted);
    }

    json::JsonCursor m_json;
    const RecordSpec& m_spec;
};

}  // namespace

Result<std::vector<FieldValue>> read_record(std::string_view text, const RecordSpec& layout) {
    // The reader is a temporary, so its view and reference need to stay valid just for this call;
    // the returned values own their strings.
    return Reader(text, layout).read();
}

}  // namespace tesk::infrastructure::release_verifier
