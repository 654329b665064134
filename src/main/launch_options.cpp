/*
 * Turns the arguments into LaunchOptions and never fails: an argument that is no consumed switch
 * becomes the repository argument. `examined` acts as the cursor, emptied or moved on when a
 * switch is consumed, and the mode flags are derived from what it holds at the end.
 */
#include "main/launch_options.hpp"

#include "domain/text/utf8.hpp"

namespace tesk::main {

namespace {

constexpr std::string_view kAfterUpdate = "--after-update=";
constexpr std::string_view kNoSession = "--no-session";
constexpr std::string_view kStartupCheck = "--startup-check";
constexpr std::string_view kEmpty = "--empty";

}  // namespace

std::optional<std::uint32_t> parse_after_update(std::string_view argument) {
    if (!domain::text::is_valid_utf8(argument) || !argument.starts_with(kAfterUpdate)) return std::nullopt;
    std::string_view digits = argument.substr(kAfterUpdate.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    // Refuses "--after-update=" and "--after-update=+" alike.
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps the 64-bit value from overflowing: it is at most
        // 4294967295 before the next multiplication by ten. 4294967296 fails at its last digit.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

LaunchOptions parse_launch_options(std::span<const std::string> arguments, bool session_disabled) {
    LaunchOptions options;
    std::optional<std::string_view> examined;
    if (!arguments.empty()) examined = arguments[0];

    bool no_session_switch = false;
    if (examined) {
        if (auto pid = parse_after_update(*examined)) {
            options.after_update = pid;
            examined.reset();  // consumed: no repository, and nothing left to test below
        } else if (*examined == kNoSession) {
            no_session_switch = true;
            examined.reset();
            // The second argument is not tried as an after-update switch: "--no-session
            // --after-update=5" makes it the repository argument.
            if (arguments.size() > 1) examined = arguments[1];
        }
    }
    // A switch consumed above leaves nothing; anything still examined is the repository argument,
    // even when it is one of the mode switches tested next.
    if (examined) options.repository_arg = std::string(*examined);

    options.no_session = no_session_switch || session_disabled;
    // An empty optional equals no switch, so a run without arguments gives startup_check false and
    // open_last true.
    options.startup_check = examined == kStartupCheck;
    options.open_last = !options.startup_check && examined != kEmpty;
    return options;
}

}  // namespace tesk::main
