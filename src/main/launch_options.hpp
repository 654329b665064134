#pragma once
// What one run of the program was asked to do, from its command line and TESK_DISABLE_SESSION.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tesk::main {

struct LaunchOptions {
    // The examined argument unchanged; absent when there is none or it was a valid after-update
    // switch. A switch such as "--empty" stays here too; those modes ignore it.
    std::optional<std::string> repository_arg;
    // The process id of the updater that waits for this start.
    std::optional<std::uint32_t> after_update;
    // Set once the main window of a start-up check run has produced its first frame. Shared
    // between the entry and the first-frame callback; touched on the main thread only.
    std::shared_ptr<bool> started = std::make_shared<bool>(false);
    // False in start-up check and "--empty" runs: no session, no repository view, no first-frame work.
    bool open_last = true;
    bool no_session = false;
    bool startup_check = false;
};

// `arguments` excludes the program path; `session_disabled` tells whether TESK_DISABLE_SESSION is
// defined (any value, also empty). Only the first argument, or the second after "--no-session",
// is looked at.
LaunchOptions parse_launch_options(std::span<const std::string> arguments, bool session_disabled);

// The n of "--after-update=n": decimal, one optional leading '+', leading zeros allowed, at most
// 4294967295; nullopt for anything else.
std::optional<std::uint32_t> parse_after_update(std::string_view argument);

}  // namespace tesk::main
