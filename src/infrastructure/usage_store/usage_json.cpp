/*
 * Converts a usage preference to one JSON value and back. The undecided and disabled kinds are
 * bare strings; the enabled kind is an object whose single key Enabled holds the id and two
 * optional fields. Reading parses the whole text first, then picks the kind and passes the inner
 * value to the field helpers, whose errors are handed up unchanged. The reader also accepts forms
 * the writer does not produce, such as an array of three values.
 */
#include "infrastructure/usage_store/usage_json.hpp"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace tesk::infrastructure::usage_store {

namespace {

using domain::Preference;
using nlohmann::json;

// The parser stores 5 as unsigned, but -1 as signed and 5.0 as floating point, so both of those
// are refused. An integer too large for 64 bits becomes floating point as well and is refused too.
Result<std::optional<std::uint64_t>> read_day(const json& value) {
    if (value.is_null()) return std::optional<std::uint64_t>{};
    if (!value.is_number_unsigned()) return std::unexpected(std::string("usage.json: last_day is not an unsigned integer"));
    return std::optional<std::uint64_t>(value.get<std::uint64_t>());
}

Result<std::optional<std::string>> read_pending(const json& value) {
    if (value.is_null()) return std::optional<std::string>{};
    if (!value.is_string()) return std::unexpected(std::string("usage.json: pending_update is not a string"));
    return std::optional<std::string>(value.get<std::string>());
}

Result<Preference> read_enabled(const json& fields) {
    // A null pointer means the key was absent, which is an error for id and leaves the other two
    // at their defaults. A JSON null in those two gives an empty value. The array form has no
    // absent fields, so it must spell out its nulls; unknown keys of the object form are skipped.
    const json* id = nullptr;
    const json* day = nullptr;
    const json* pending = nullptr;
    if (fields.is_array()) {
        if (fields.size() != 3) return std::unexpected(std::string("usage.json: Enabled needs three values"));
        id = &fields[0];
        day = &fields[1];
        pending = &fields[2];
    } else if (fields.is_object()) {
        if (auto it = fields.find("id"); it != fields.end()) id = &*it;
        if (auto it = fields.find("last_day"); it != fields.end()) day = &*it;
        if (auto it = fields.find("pending_update"); it != fields.end()) pending = &*it;
    } else {
        return std::unexpected(std::string("usage.json: Enabled holds neither an object nor an array"));
    }
    if (!id) return std::unexpected(std::string("usage.json: Enabled has no id"));
    if (!id->is_string()) return std::unexpected(std::string("usage.json: id is not a string"));
    Preference preference = Preference::enabled(id->get<std::string>());
    if (day) {
        auto read = read_day(*day);
        if (!read) return std::unexpected(read.error());
        preference.last_day = *read;
    }
    if (pending) {
        auto read = read_pending(*pending);
        if (!read) return std::unexpected(read.error());
        preference.pending_update = *read;
    }
    return preference;
}

}  // namespace

std::string write_preference_json(const Preference& preference) {
    switch (preference.kind) {
        case Preference::Kind::Undecided:
            return "\"Undecided\"";
        case Preference::Kind::Disabled:
            return "\"Disabled\"";
        case Preference::Kind::Enabled:
            break;
    }
    // nlohmann orders object keys alphabetically, which happens to be the order written here.
    json fields = json::object();
    fields["id"] = preference.id;
    // An empty value is written as null and not left out, giving for example
    // {"Enabled":{"id":"a","last_day":null,"pending_update":null}}.
    fields["last_day"] = preference.last_day ? json(*preference.last_day) : json(nullptr);
    fields["pending_update"] = preference.pending_update ? json(*preference.pending_update) : json(nullptr);
    json document = json::object();
    document["Enabled"] = std::move(fields);
    // The indent of -1 gives one compact line. With the replace handler, invalid UTF-8 in a string
    // becomes a replacement character; the default handler would throw.
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<Preference> read_preference_json(std::string_view text) {
    // A key given twice is an error; nlohmann would keep one of them silently.
    std::vector<std::set<std::string>> keys;
    bool duplicate = false;
    // Keeps one set of keys per open object, so {"a":{"a":1}} is accepted while
    // {"Enabled":{"id":"a","id":"b"}} sets the flag.
    const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                keys.emplace_back();
                break;
            case json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case json::parse_event_t::key:
                if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) duplicate = true;
                break;
            default:
                break;
        }
        // Returning true keeps each parsed value, so a discarded document below can mean just a
        // syntax error.
        return true;
    };
    // The last argument turns exceptions off; bad input yields a discarded value instead.
    json document = json::parse(text.begin(), text.end(), watch, false);
    if (document.is_discarded()) return std::unexpected(std::string("usage.json: not valid JSON"));
    if (duplicate) return std::unexpected(std::string("usage.json: a key is given twice"));
    if (document.is_string()) {
        const auto& name = document.get_ref<const std::string&>();
        if (name == "Undecided") return Preference::undecided();
        if (name == "Disabled") return Preference::disabled();
        return std::unexpected("usage.json: unknown preference \"" + name + "\"");
    }
    // A second key beside Enabled is refused here, unlike unknown keys inside it. Enabled given
    // twice would still count as size 1, which is why the duplicate flag is tested first.
    if (document.is_object() && document.size() == 1 && document.contains("Enabled")) {
        return read_enabled(document["Enabled"]);
    }
    return std::unexpected(std::string("usage.json: not a preference"));
}

}  // namespace tesk::infrastructure::usage_store
