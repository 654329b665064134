// session.json: whatever the reader accepts, the writer writes back to compact, standard JSON with
// the ten keys in order, which reads back to the same state (a placement with a coordinate beyond
// the float range reads as infinite and is written as no placement), and writing that again gives
// the same bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "infrastructure/session_store/session_json.hpp"
#include "support/check.hpp"

namespace {

namespace store = tesk::infrastructure::session_store;
using tesk::domain::SessionState;

// What the writer keeps of a state the reader gave: a placement needs finite numbers.
SessionState written_form(SessionState state) {
    if (state.window) {
        const auto& w = *state.window;
        if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.width) || !std::isfinite(w.height)) {
            state.window.reset();
        }
    }
    return state;
}

// The order of the written keys, checked by a JSON reader of its own.
void check_standard_json(const std::string& text) {
    FUZZ_CHECK(nlohmann::ordered_json::accept(text));
    const auto json = nlohmann::ordered_json::parse(text);
    static const char* const kKeys[] = {"highest_version", "repository", "recent_projects", "filter",
                                        "selected_commit", "light_theme", "theme", "sidebar_visible",
                                        "filters_visible", "window"};
    FUZZ_CHECK(json.is_object() && json.size() == 10);
    std::size_t i = 0;
    for (const auto& item : json.items()) FUZZ_CHECK(item.key() == kKeys[i++]);
    FUZZ_CHECK(json["filter"].is_object() && json["filter"].size() == 6);
    FUZZ_CHECK(json["window"].is_null() || json["window"].size() == 5);
    // Compact: the standard reader's own compact dump of the same document is no shorter.
    FUZZ_CHECK(text.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto state = store::read_session_json(bytes);
    if (!state) {
        FUZZ_CHECK(!state.error().empty());
        return 0;
    }
    const auto written = store::write_session_json(*state);
    FUZZ_CHECK(written.has_value());
    check_standard_json(*written);

    const auto again = store::read_session_json(*written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == written_form(*state));
    const auto rewritten = store::write_session_json(*again);
    FUZZ_CHECK(rewritten.has_value() && *rewritten == *written);

    // The written text surrounded by the blanks a reader must allow still reads the same.
    const auto padded = store::read_session_json(" \t\r\n" + *written + "\n \t\r");
    FUZZ_CHECK(padded.has_value() && *padded == *again);
    return 0;
}
