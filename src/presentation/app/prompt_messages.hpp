#pragma once
// Texts the file prompts report with.

#include <string_view>

namespace tesk::presentation::app {

// A prompt whose answer channel went away without an answer; the text is the channel's own.
inline constexpr std::string_view kPromptDropped = "oneshot canceled";

}  // namespace tesk::presentation::app
