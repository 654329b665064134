#pragma once
// Home, End, Page Up and Page Down over the history list, in whole 26 px rows.

#include <optional>
#include <string_view>

#include "ui/scroll.hpp"

namespace tesk::presentation::history {

inline constexpr float kHistoryRowHeight = 26.0f;

// The new vertical offset for `key`, from the current offset y (0 at the top, negative when
// scrolled down), the maximum scroll distance and the viewport height; nothing for other keys.
std::optional<float> history_key_scroll_target(std::string_view key, float y, float max_distance, float viewport_height);

// Scrolls the list for Home, End, Page Up and Page Down; true when the key was one of them.
bool scroll_history_by_key(ui::ScrollHandle handle, std::string_view key);

}  // namespace tesk::presentation::history
