#include "infrastructure/session_store/session_json.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <span>

#include "domain/text/path_text.hpp"
#include "domain/text/utf8.hpp"
#include "infrastructure/json/json_cursor.hpp"

namespace tesk::infrastructure::session_store {
namespace {

using domain::HistoryFilter;
using domain::SessionState;
using domain::WindowMode;
using domain::WindowPlacement;
namespace text = domain::text;

// A key's index is its case number in read_state_field. write_session_json spells the same names
// out itself, so a renamed key has to be changed in both places.
constexpr std::array<std::string_view, 10> kStateKeys{
    "highest_version", "repository", "recent_projects", "filter", "selected_commit",
    "light_theme", "theme", "sidebar_visible", "filters_visible", "window"};
// "reference" must stay first: it is the one nullable member, and write_filter and read_filter
// both handle it apart from the five plain texts that follow.
constexpr std::array<std::string_view, 6> kFilterKeys{"reference", "query", "author", "since", "until", "path"};
// The four numbers come first and "mode" last; write_placement and read_placement both depend on
// that split.
constexpr std::array<std::string_view, 5> kPlacementKeys{"x", "y", "width", "height", "mode"};

// ---------------------------------------------------------------------------------------------
// Writing

// A path as UTF-8 text, when it has one (on POSIX a file name is any bytes; on Windows it is
// UTF-16 that may hold an unpaired surrogate).
std::optional<std::string> path_text(const std::filesystem::path& path) {
    auto text = domain::path_to_utf8_checked(path);
    if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
    return std::move(*text);
}

void write_string(std::string& out, std::string_view value) {
    // read_string refuses a string that is not valid UTF-8, so the text is passed through the
    // lossy decoder before it is escaped.
    const std::string decoded = text::decode_utf8_lossy(value);
    out.push_back('"');
    for (const char c : decoded) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void write_optional_string(std::string& out, const std::optional<std::string>& value) {
    if (value) {
        write_string(out, *value);
    } else {
        out += "null";
    }
}

void write_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

// The shortest decimal that reads back to the same float, laid out as common shortest round-trip
// formatters do: plain decimal for magnitudes from 1e-5 up to below 1e16, a whole number with ".0"
// (100000 as "100000.0", 1200 as "1200.0"), exponent form ("1e-7", "1.5e20") only beyond that.
// to_chars is independent of the locale.
void write_float(std::string& out, float value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (ec != std::errc()) return;
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    // The sign is written first so that the layout below deals with digits only. Negative zero
    // keeps its sign and comes out as "-0.0".
    if (text.starts_with('-')) {
        out.push_back('-');
        text.remove_prefix(1);
    }
    // text is d[.ddd]e±xx: the significant digits and the power of ten of the first one.
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    std::string_view power = text.substr(e + 1);
    // from_chars accepts a leading minus but not a plus, so the plus has to go.
    if (power.starts_with('+')) power.remove_prefix(1);
    std::from_chars(power.data(), power.data() + power.size(), exponent);

    const int length = static_cast<int>(digits.size());
    // For 1200 the scientific text is "1.2e+03", which gives the digits "12", exponent 3 and point
    // 4.
    const int point = exponent + 1;  // digits before the decimal point
    if (length <= point && point <= 16) {
        // Whole numbers: with digits "12" and point 4, two zeros are added and the result is
        // "1200.0".
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (0 < point && point <= 16) {
        // The point falls inside the digits: 12.5 has digits "125" and point 2, so it splits into
        // "12" and "5".
        out.append(digits, 0, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(point));
    } else if (-5 < point && point <= 0) {
        // Below one: 0.00012 has exponent -4 and point -3, so three zeros go between "0." and
        // "12". The smallest power handled here is 1e-5, with point -4.
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        // A single digit gets no decimal point, so 1e-7 stays "1e-7", while digits "15" with
        // exponent 20 give "1.5e20".
        out.push_back(digits.front());
        if (length > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out += fmt::format("e{}", exponent);
    }
}

// The key is copied without escaping, so it must be plain text without quotation marks,
// backslashes or control characters. The caller passes first as true for the opening member, which
// gets no comma before it.
void write_key(std::string& out, std::string_view key, bool first) {
    if (!first) out.push_back(',');
    out.push_back('"');
    out += key;
    out += "\":";
}

void write_filter(std::string& out, const HistoryFilter& filter) {
    out.push_back('{');
    write_key(out, "reference", true);
    write_optional_string(out, filter.reference);
    // texts[i] is written under kFilterKeys[i + 1], so this order has to follow the key table
    // after "reference".
    const std::array<const std::string*, 5> texts{&filter.query, &filter.author, &filter.since, &filter.until,
                                                  &filter.path};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        write_key(out, kFilterKeys[i + 1], false);
        write_string(out, *texts[i]);
    }
    out.push_back('}');
}

// write_float depends on this test, because to_chars spells infinity and NaN as words that have no
// exponent to split off. Such values can come from a file: read_float turns 1e999 into infinity,
// and the next write then stores the whole placement as null.
bool placement_is_finite(const WindowPlacement& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.width) && std::isfinite(p.height);
}

void write_placement(std::string& out, const std::optional<WindowPlacement>& placement) {
    // A coordinate that is not finite has no JSON number; null keeps the file readable.
    if (!placement || !placement_is_finite(*placement)) {
        out += "null";
        return;
    }
    out.push_back('{');
    const std::array<float, 4> numbers{placement->x, placement->y, placement->width, placement->height};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        write_key(out, kPlacementKeys[i], i == 0);
        write_float(out, numbers[i]);
    }
    write_key(out, "mode", false);
    write_string(out, domain::window_mode_name(placement->mode));
    out.push_back('}');
}

// ---------------------------------------------------------------------------------------------
// Reading

// The decimal exponent of the first significant digit of a JSON number, so negative exactly when
// the magnitude is below one (a number without significant digits counts as below). Only its sign
// is used, for numbers far outside the double range.
long long decimal_order(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = digits.starts_with('-');
        if (negative || digits.starts_with('+')) digits.remove_prefix(1);
        // The exponent is capped at 10^12 on each step, so a long run of digits cannot overflow:
        // even the cap times ten plus nine fits in a long long.
        for (const char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t significant = mantissa.find_first_of("123456789");
    // A zero mantissa counts as tiny whatever its exponent says, so 0e999 is not mistaken for a
    // huge number.
    if (significant == std::string_view::npos) return -1;
    // The position is the power of ten without the written exponent. In "123.4" the point is at
    // index 3 and the first significant digit at 0, giving 2; in "0.05" they are at 1 and 3,
    // giving -2.
    const auto position = significant < point ? static_cast<long long>(point - significant) - 1
                                              : -static_cast<long long>(significant - point);
    return exponent + position;
}

// Deeper nesting than this is refused, so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 128;

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_json(bytes) {}

    Result<SessionState> document() {
        auto state = read_state();
        if (!state) return state;
        m_json.skip_whitespace();
        if (!m_json.at_end()) return m_json.error_at_next("trailing characters");
        return state;
    }

private:
    using Field = std::function<Result<void>(std::size_t)>;

    std::unexpected<std::string> error(std::string_view message) const { return m_json.error(message); }

    // Reads the value for the message, as "invalid type: integer `5`, expected a string".
    std::unexpected<std::string> type_error(std::string_view expected) {
        auto found = m_json.describe_value();
        if (!found) return std::unexpected(found.error());
        return error(fmt::format("invalid type: {}, expected {}", *found, expected));
    }

    Result<void> expect_value_start() {
        m_json.skip_whitespace();
        if (m_json.at_end()) return error("EOF while parsing a value");
        return {};
    }

    // Skipping unknown values, at any depth up to the limit ------------------------------------

    Result<void> enter() {
        // The depth is raised before the comparison, so 128 open levels pass and the 129th is
        // refused. Records, the path list, the object form of the mode and skipped containers
        // share the one counter, and the outermost record uses up the first level.
        if (++m_depth > kMaxDepth) return error("recursion limit exceeded");
        return {};
    }
    void leave() { --m_depth; }

    Result<void> skip_value() {
        if (auto start = expect_value_start(); !start) return start;
        const char c = m_json.peek();
        if (c == '{' || c == '[') {
            if (auto entered = enter(); !entered) return entered;
            m_json.consume(c);
            if (!m_json.consume(c == '{' ? '}' : ']')) {
                while (true) {
                    if (c == '{') {
                        if (auto key = m_json.read_key(); !key) return fail(key.error());
                        if (auto colon = m_json.expect_colon(); !colon) return colon;
                    }
                    if (auto v = skip_value(); !v) return v;
                    auto more = c == '{' ? m_json.next_in_object() : m_json.next_in_array();
                    if (!more) return fail(more.error());
                    if (!*more) break;
                }
            }
            leave();
            return {};
        }
        if (c == '"') {
            auto ignored = m_json.read_string();
            if (!ignored) return fail(ignored.error());
            return {};
        }
        if (m_json.literal("null") || m_json.literal("true") || m_json.literal("false")) return {};
        if (!m_json.at_number()) return m_json.error_at_next("expected value");
        auto number = m_json.read_number();
        if (!number) return fail(number.error());
        return {};
    }

    // Records ---------------------------------------------------------------------------------

    // A record as an object of named members or an array of its values in key order. `field` reads
    // the value of member i. Returns how many fields were given.
    Result<std::size_t> read_record(std::span<const std::string_view> keys, std::string_view expecting,
                                    std::optional<std::size_t> exact_length, const Field& field) {
        if (auto start = expect_value_start(); !start) return fail(start.error());
        const char open = m_json.peek();
        if (open != '{' && open != '[') return type_error(expecting);
        if (auto entered = enter(); !entered) return fail(entered.error());
        m_json.consume(open);
        std::size_t given = 0;
        if (open == '[') {
            if (!m_json.consume(']')) {
                while (true) {
                    if (given == keys.size()) return error("invalid length, expected fewer elements in array");
                    if (auto v = field(given); !v) return fail(v.error());
                    ++given;
                    auto more = m_json.next_in_array();
                    if (!more) return fail(more.error());
                    if (!*more) break;
                }
            }
            if (exact_length && given != *exact_length) {
                return error(fmt::format("invalid length {}, expected {} with {} elements", given, expecting,
                                         *exact_length));
            }
        } else {
            std::uint32_t seen = 0;
            std::set<std::string, std::less<>> unknown_seen;
            if (!m_json.consume('}')) {
                while (true) {
                    auto key = m_json.read_key();
                    if (!key) return fail(key.error());
                    std::size_t index = 0;
                    while (index < keys.size() && keys[index] != *key) ++index;
                    const bool known = index < keys.size();
                    const bool repeated = known ? (seen & (1u << index)) != 0 : !unknown_seen.insert(*key).second;
                    if (repeated) return error(fmt::format("duplicate field `{}`", *key));
                    if (auto colon = m_json.expect_colon(); !colon) return fail(colon.error());
                    if (known) {
                        seen |= 1u << index;
                        ++given;
                        if (auto v = field(index); !v) return fail(v.error());
                    } else if (auto v = skip_value(); !v) {
                        return fail(v.error());
                    }
                    auto more = m_json.next_in_object();
                    if (!more) return fail(more.error());
                    if (!*more) break;
                }
            }
            if (exact_length) {
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    if ((seen & (1u << i)) == 0) return error(fmt::format("missing field `{}`", keys[i]));
                }
            }
        }
        leave();
        return given;
    }

    // Field values ----------------------------------------------------------------------------

    Result<void> read_bool(bool& out) {
        if (auto start = expect_value_start(); !start) return start;
        if (m_json.literal("true")) {
            out = true;
        } else if (m_json.literal("false")) {
            out = false;
        } else {
            return type_error("a boolean");
        }
        return {};
    }

    Result<void> read_text(std::string& out) {
        if (auto start = expect_value_start(); !start) return start;
        if (m_json.peek() != '"') return type_error("a string");
        auto text = m_json.read_string();
        if (!text) return fail(text.error());
        out = std::move(*text);
        return {};
    }

    // Null, or a value read by `read`.
    template <class T, class Read>
    Result<void> read_optional(std::optional<T>& out, Read&& read) {
        if (auto start = expect_value_start(); !start) return start;
        if (m_json.literal("null")) {
            out.reset();
            return {};
        }
        T value{};
        if (auto v = read(value); !v) return v;
        out = std::move(value);
        return {};
    }

    Result<void> read_optional_text(std::optional<std::string>& out) {
        return read_optional(out, [this](std::string& value) { return read_text(value); });
    }

    Result<void> read_path(std::filesystem::path& out) {
        std::string value;
        if (auto v = read_text(value); !v) return v;
        // The bytes go in as char8_t because std::filesystem::path takes that as UTF-8 on every
        // platform, while plain char would be read in the native narrow encoding on Windows.
        out = std::filesystem::path(std::u8string(value.begin(), value.end()));
        return {};
    }

    Result<void> read_path_list(std::vector<std::filesystem::path>& out) {
        if (auto start = expect_value_start(); !start) return start;
        if (m_json.peek() != '[') return type_error("a sequence");
        if (auto entered = enter(); !entered) return entered;
        m_json.consume('[');
        out.clear();
        if (!m_json.consume(']')) {
            while (true) {
                std::filesystem::path path;
                if (auto v = read_path(path); !v) return v;
                out.push_back(std::move(path));
                auto more = m_json.next_in_array();
                if (!more) return fail(more.error());
                if (!*more) break;
            }
        }
        leave();
        return {};
    }

    // Any JSON number, to the nearest float; beyond the float range that is an infinity.
    Result<void> read_float(float& out) {
        if (auto start = expect_value_start(); !start) return start;
        if (!m_json.at_number()) return type_error("f32");
        auto number = m_json.read_number();
        if (!number) return fail(number.error());
        const char* const first = number->text.data();
        const char* const last = first + number->text.size();
        if (std::from_chars(first, last, out).ec == std::errc()) return {};
        double wide = 0;
        if (std::from_chars(first, last, wide).ec == std::errc()) {
            // A double beyond the float range has no float to convert to; infinity is the nearest.
            constexpr float kInfinity = std::numeric_limits<float>::infinity();
            if (std::fabs(wide) > std::numeric_limits<float>::max()) {
                out = wide < 0 ? -kInfinity : kInfinity;
            } else {
                out = static_cast<float>(wide);
            }
            return {};
        }
        // Beyond even a double: the nearest float is a zero of the same sign for a tiny number and
        // an infinity of the same sign for a huge one, as for those a double still holds.
        if (decimal_order(number->text) < 0) {
            out = number->negative ? -0.0f : 0.0f;
        } else {
            constexpr float kInfinity = std::numeric_limits<float>::infinity();
            out = number->negative ? -kInfinity : kInfinity;
        }
        return {};
    }

    Result<void> read_mode(WindowMode& out) {
        if (auto start = expect_value_start(); !start) return start;
        const bool object = m_json.peek() == '{';
        if (object) {
            if (auto entered = enter(); !entered) return entered;
            m_json.consume('{');
            m_json.skip_whitespace();
            if (m_json.peek() != '"') return error("invalid type: map, expected variant identifier");
        } else if (m_json.peek() != '"') {
            return type_error("variant identifier");
        }
        auto name = m_json.read_string();
        if (!name) return fail(name.error());
        const auto mode = domain::window_mode_from_name(*name);
        if (!mode) {
            return error(fmt::format("unknown variant `{}`, expected one of `windowed`, `maximized`, `fullscreen`",
                                     *name));
        }
        if (object) {
            if (auto colon = m_json.expect_colon(); !colon) return colon;
            m_json.skip_whitespace();
            if (!m_json.literal("null")) return type_error("unit variant");
            if (!m_json.consume('}')) return m_json.error_at_next("expected `}`");
            leave();
        }
        out = *mode;
        return {};
    }

    Result<void> read_placement(WindowPlacement& out) {
        // In the order of kPlacementKeys, with index 4 left for the mode. The exact length passed
        // below makes all five members required, as an object or as an array.
        float* const numbers[4] = {&out.x, &out.y, &out.width, &out.height};
        auto given = read_record(kPlacementKeys, "struct WindowPlacement", kPlacementKeys.size(),
                                 [&](std::size_t i) { return i < 4 ? read_float(*numbers[i]) : read_mode(out.mode); });
        if (!given) return fail(given.error());
        return {};
    }

    Result<void> read_filter(HistoryFilter& out) {
        // Index 0 is the reference, hence the shift by one in the lookup. Only the reference may
        // be null; for the other five, null is a type error.
        std::string* const texts[5] = {&out.query, &out.author, &out.since, &out.until, &out.path};
        auto given = read_record(kFilterKeys, "struct HistoryFilter", std::nullopt, [&](std::size_t i) {
            return i == 0 ? read_optional_text(out.reference) : read_text(*texts[i - 1]);
        });
        if (!given) return fail(given.error());
        return {};
    }

    Result<void> read_state_field(SessionState& state, std::size_t index) {
        switch (index) {
            case 0: return read_optional_text(state.highest_version);
            case 1: return read_optional(state.repository, [this](std::filesystem::path& p) { return read_path(p); });
            case 2: return read_path_list(state.recent_projects);
            case 3: return read_filter(state.filter);
            case 4: return read_optional_text(state.selected_commit);
            case 5: return read_bool(state.light_theme);
            case 6: return read_optional_text(state.theme);
            case 7: return read_bool(state.sidebar_visible);
            case 8: return read_bool(state.filters_visible);
            // Stands for index 9, "window". A key added to the table needs its own case, or its
            // value would be read as a window placement.
            default:
                return read_optional(state.window, [this](WindowPlacement& p) { return read_placement(p); });
        }
    }

    Result<SessionState> read_state() {
        // Starts from the defaults of SessionState, which remain for every member the document
        // does not give.
        SessionState state;
        auto given = read_record(kStateKeys, "struct SessionState", std::nullopt,
                                 [&](std::size_t i) { return read_state_field(state, i); });
        if (!given) return fail(given.error());
        return state;
    }

    json::JsonCursor m_json;
    int m_depth = 0;
};

}  // namespace

// No branch here returns an error, because a value without a JSON form is written as null or left
// out.
Result<std::string> write_session_json(const SessionState& state) {
    std::string out;
    out.reserve(128);
    out.push_back('{');
    write_key(out, "highest_version", true);
    write_optional_string(out, state.highest_version);
    write_key(out, "repository", false);
    write_optional_string(out, state.repository ? path_text(*state.repository) : std::nullopt);
    write_key(out, "recent_projects", false);
    out.push_back('[');
    bool first = true;
    for (const auto& project : state.recent_projects) {
        const auto project_text = path_text(project);
        if (!project_text) continue;
        if (!first) out.push_back(',');
        // Cleared only once an entry is really written, so the commas stay right even when the
        // first projects are skipped.
        first = false;
        write_string(out, *project_text);
    }
    out.push_back(']');
    write_key(out, "filter", false);
    write_filter(out, state.filter);
    write_key(out, "selected_commit", false);
    write_optional_string(out, state.selected_commit);
    write_key(out, "light_theme", false);
    write_bool(out, state.light_theme);
    write_key(out, "theme", false);
    write_optional_string(out, state.theme);
    write_key(out, "sidebar_visible", false);
    write_bool(out, state.sidebar_visible);
    write_key(out, "filters_visible", false);
    write_bool(out, state.filters_visible);
    write_key(out, "window", false);
    write_placement(out, state.window);
    out.push_back('}');
    return out;
}

Result<SessionState> read_session_json(std::string_view bytes) { return Reader(bytes).document(); }

}  // namespace tesk::infrastructure::session_store
