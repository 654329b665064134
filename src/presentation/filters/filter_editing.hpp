#pragma once
// Editing one filter text field: the cursor, select-all and every key the fields handle, as pure
// functions over the field's text. The view wraps them with focus, busy and apply.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "presentation/app/view_state.hpp"
#include "domain/history/history_filter.hpp"
#include "ui/events.hpp"

namespace tesk::presentation::filters {

// The text of one of the five fields.
std::string& field_text(domain::HistoryFilter& filter, app::FilterField field);
const std::string& field_text(const domain::HistoryFilter& filter, app::FilterField field);

// The largest character boundary at or before `offset` (clamped to the text's length first).
std::uint64_t floor_to_char_boundary(std::string_view text, std::uint64_t offset);
// Start of the character before `offset` (0 stays 0); `offset` must be a boundary.
std::uint64_t previous_char_start(std::string_view text, std::uint64_t offset);
// End of the character at `offset` (the end stays the end); `offset` must be a boundary.
std::uint64_t next_char_end(std::string_view text, std::uint64_t offset);

// The text as valid UTF-8 without control characters (U+0000 to U+001F, U+007F to U+009F), so
// that nothing inserted into a field can break a line or cut a character.
std::string insertable_text(std::string_view text);

// The caret and select-all of the focused field.
struct FieldCursor {
    std::uint64_t cursor = 0;
    bool select_all = false;
};

// What a key did to the field: ignored keys are neither consumed nor redrawn.
enum class FieldKeyOutcome : std::uint8_t { Ignored = 0, Handled = 1 };

// Every key but Escape and Enter: paste and select-all with Ctrl (or the platform key), Backspace,
// Delete, Home, End, Left and Right by whole characters, and typed text. `read_clipboard` is
// called only for a paste. The cursor is clamped (onto a character boundary) first.
FieldKeyOutcome edit_field(std::string& text, FieldCursor& state, const ui::KeyDownEvent& event,
                           const std::function<std::optional<std::string>()>& read_clipboard);

}  // namespace tesk::presentation::filters
