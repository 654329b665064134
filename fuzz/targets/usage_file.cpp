// usage.json: whatever the reader accepts, the writer writes back as standard, compact JSON that
// reads back to the same preference, and writing that again gives the same bytes; a standard JSON
// reader finds the same values in what was accepted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "infrastructure/usage_store/usage_json.hpp"
#include "support/check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace store = tesk::infrastructure::usage_store;
    using Kind = tesk::domain::Preference::Kind;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto preference = store::read_preference_json(bytes);
    if (!preference) {
        FUZZ_CHECK(!preference.error().empty());
        return 0;
    }
    if (preference->kind != Kind::Enabled) {
        FUZZ_CHECK(preference->id.empty() && !preference->last_day && !preference->pending_update);
    }
    const auto json = nlohmann::json::parse(bytes, nullptr, false);
    FUZZ_CHECK(!json.is_discarded());
    if (preference->kind == Kind::Undecided) FUZZ_CHECK(json == "Undecided");
    if (preference->kind == Kind::Disabled) FUZZ_CHECK(json == "Disabled");

    const std::string written = store::write_preference_json(*preference);
    FUZZ_CHECK(nlohmann::json::accept(written));
    FUZZ_CHECK(written.find_first_of("\n\r\t") == std::string::npos);
    const auto again = store::read_preference_json(written);
    FUZZ_CHECK(again.has_value() && *again == *preference);
    FUZZ_CHECK(store::write_preference_json(*again) == written);
    if (preference->kind == Kind::Enabled) {
        const auto out = nlohmann::json::parse(written);
        FUZZ_CHECK(out.is_object() && out.size() == 1 && out.contains("Enabled"));
        FUZZ_CHECK(out["Enabled"]["id"] == preference->id);
    }
    return 0;
}
