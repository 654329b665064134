// The command line of `tesk`: only the first argument, or the second after "--no-session", is
// examined; "--after-update=<n>" is taken only as the first; a malformed switch value is a path.
// The input is the arguments separated by NUL bytes, after one byte whose low bit says whether
// TESK_DISABLE_SESSION is set. A plain reading of the rules, step by step, must give the same record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/launch_options.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

struct Expected {
    std::optional<std::string> repository_arg;
    std::optional<std::uint32_t> after_update;
    bool open_last = true;
    bool no_session = false;
    bool startup_check = false;
};

// The switch value: one optional '+', then only ASCII digits, at most 4294967295.
std::optional<std::uint32_t> plain_after_update(std::string_view argument) {
    constexpr std::string_view prefix = "--after-update=";
    if (!tesk::fuzz::plain_valid(argument) || argument.size() <= prefix.size() ||
        argument.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    std::string_view rest = argument.substr(prefix.size());
    if (rest.front() == '+') rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    unsigned __int128 value = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 4294967295u) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

Expected plain_options(const std::vector<std::string>& arguments, bool session_disabled) {
    Expected out;
    std::optional<std::string> examined;
    if (!arguments.empty()) examined = arguments[0];
    bool no_session_switch = false;
    if (examined) {
        if (const auto pid = plain_after_update(*examined)) {
            out.after_update = pid;
            examined.reset();
        } else if (*examined == "--no-session") {
            no_session_switch = true;
            examined = arguments.size() > 1 ? std::optional<std::string>(arguments[1]) : std::nullopt;
        }
    }
    out.repository_arg = examined;
    out.no_session = no_session_switch || session_disabled;
    out.startup_check = examined && *examined == "--startup-check";
    out.open_last = !out.startup_check && !(examined && *examined == "--empty");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool session_disabled = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> arguments;
    if (!bytes.empty()) {
        for (const auto& argument : tesk::fuzz::plain_split(bytes, '\0')) arguments.emplace_back(argument);
    }

    const auto got = tesk::main::parse_launch_options(arguments, session_disabled);
    const Expected want = plain_options(arguments, session_disabled);
    FUZZ_CHECK(got.repository_arg == want.repository_arg);
    FUZZ_CHECK(got.after_update == want.after_update);
    FUZZ_CHECK(got.no_session == want.no_session);
    FUZZ_CHECK(got.startup_check == want.startup_check);
    FUZZ_CHECK(got.open_last == want.open_last);
    FUZZ_CHECK(got.started && !*got.started);
    // A consumed switch never also names a repository.
    FUZZ_CHECK(!(got.after_update && got.repository_arg));
    if (!arguments.empty()) FUZZ_CHECK(tesk::main::parse_after_update(arguments[0]) == plain_after_update(arguments[0]));
    return 0;
}
