/*
 * Applies one key event to a field's text and its cursor, both owned by the caller and changed in
 * place. The cursor is a byte offset into UTF-8, so edit_field first moves it onto a character
 * boundary, and the helpers then step over whole characters from there. Typed and pasted text both
 * pass through insertable_text before insert puts them in, which keeps the cursor on a boundary
 * afterwards.
 */
#include "presentation/filters/filter_editing.hpp"

#include "domain/text/utf8.hpp"

namespace tesk::presentation::filters {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

// These are the C0 controls with tab and line breaks, then DEL and the C1 controls.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Inserts at the cursor, or replaces the whole text while it is selected.
void insert(std::string& text, FieldCursor& state, std::string_view inserted) {
    // A key that types nothing leaves a selected text alone.
    if (inserted.empty()) return;
    // The old cursor plays no part here: the new text replaces everything and the cursor goes to
    // its end.
    if (state.select_all) {
        text.assign(inserted);
        state.cursor = text.size();
        state.select_all = false;
        return;
    }
    text.insert(static_cast<std::size_t>(state.cursor), inserted);
    state.cursor += inserted.size();
}

// Leaves select_all set; both callers reset it right after.
void clear_selected(std::string& text, FieldCursor& state) {
    text.clear();
    state.cursor = 0;
}

// Tells keys that stand for a character, such as "v", from named keys such as "left".
bool is_one_character(std::string_view key) {
    return !key.empty() && next_char_end(key, 0) == key.size();
}

}  // namespace

std::string& field_text(domain::HistoryFilter& filter, app::FilterField field) {
    switch (field) {
        case app::FilterField::Query: return filter.query;
        case app::FilterField::Author: return filter.author;
        case app::FilterField::Since: return filter.since;
        case app::FilterField::Until: return filter.until;
        case app::FilterField::Path: return filter.path;
    }
    // Reached only by a value outside the enumerators, which then falls back to the query.
    return filter.query;
}

const std::string& field_text(const domain::HistoryFilter& filter, app::FilterField field) {
    // The cast adds no write: the other overload only picks a member, and the result is const
    // again on return.
    return field_text(const_cast<domain::HistoryFilter&>(filter), field);
}

std::uint64_t floor_to_char_boundary(std::string_view text, std::uint64_t offset) {
    // Offset 9 in a 4-byte text becomes 4. In "aé" (3 bytes) offset 2 lies inside the é and moves
    // back to 1.
    std::size_t at = offset > text.size() ? text.size() : static_cast<std::size_t>(offset);
    while (at > 0 && at < text.size() && is_continuation(text[at])) --at;
    return at;
}

std::uint64_t previous_char_start(std::string_view text, std::uint64_t offset) {
    std::size_t at = static_cast<std::size_t>(floor_to_char_boundary(text, offset));
    if (at == 0) return 0;
    // Steps onto the last byte of the previous character, then back to its first: from 3 in "aé"
    // to 2, then 1.
    --at;
    while (at > 0 && is_continuation(text[at])) --at;
    return at;
}

std::uint64_t next_char_end(std::string_view text, std::uint64_t offset) {
    std::size_t at = static_cast<std::size_t>(floor_to_char_boundary(text, offset));
    if (at >= text.size()) return text.size();
    ++at;
    while (at < text.size() && is_continuation(text[at])) ++at;
    return at;
}

std::string insertable_text(std::string_view text) {
    // Decoding comes first so that the loop below meets only whole characters.
    const std::string valid = domain::text::decode_utf8_lossy(text);
    std::string out;
    out.reserve(valid.size());
    std::size_t pos = 0;
    while (pos < valid.size()) {
        const std::size_t start = pos;
        const char32_t c = domain::text::next_code_point(valid, pos);
        // Copies the bytes between start and the advanced pos, so a kept character needs no
        // encoding again.
        if (!is_control(c)) out.append(valid, start, pos - start);
    }
    return out;
}

FieldKeyOutcome edit_field(std::string& text, FieldCursor& state, const ui::KeyDownEvent& event,
                           const std::function<std::optional<std::string>()>& read_clipboard) {
    const ui::Keystroke& key = event.keystroke;
    const ui::Modifiers& mods = key.modifiers;
    // The text may have changed since the cursor was stored, and the erase and insert calls below
    // need an offset within it.
    state.cursor = floor_to_char_boundary(text, state.cursor);

    // Shortcuts: only paste and select-all; any other Ctrl+character falls through and is ignored
    // below unless it is character input.
    if ((mods.control || mods.super) && is_one_character(key.key)) {
        // A paste counts as handled even when the clipboard gives nothing, so the key goes no
        // further.
        if (key.key == "v") {
            if (read_clipboard) {
                if (const auto clip = read_clipboard()) insert(text, state, insertable_text(*clip));
            }
            return FieldKeyOutcome::Handled;
        }
        if (key.key == "a") {
            // The cursor keeps its place, and Left or Right later moves on from there: with the
            // cursor at 3, Left gives 2.
            state.select_all = true;
            return FieldKeyOutcome::Handled;
        }
    }

    if (key.key == "backspace") {
        if (state.select_all) {
            clear_selected(text, state);
        } else if (state.cursor > 0) {
            const std::uint64_t start = previous_char_start(text, state.cursor);
            text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(state.cursor - start));
            state.cursor = start;
        }
        // Cleared on both paths, since after a deletion nothing is selected.
        state.select_all = false;
        return FieldKeyOutcome::Handled;
    }
    if (key.key == "delete") {
        if (state.select_all) {
            clear_selected(text, state);
        } else if (state.cursor < text.size()) {
            const std::uint64_t end = next_char_end(text, state.cursor);
            // The cursor stays put because the following text moves up to it.
            text.erase(static_cast<std::size_t>(state.cursor), static_cast<std::size_t>(end - state.cursor));
        }
        state.select_all = false;
        return FieldKeyOutcome::Handled;
    }
    if (key.key == "home" || key.key == "end" || key.key == "left" || key.key == "right") {
        if (key.key == "home") state.cursor = 0;
        if (key.key == "end") state.cursor = text.size();
        if (key.key == "left") state.cursor = previous_char_start(text, state.cursor);
        if (key.key == "right") state.cursor = next_char_end(text, state.cursor);
        state.select_all = false;
        return FieldKeyOutcome::Handled;
    }

    // Modified keys belong to their bindings unless the framework marks them as character input
    // (AltGr combinations, input methods).
    if ((mods.control || mods.alt || mods.super) && !event.is_character_input) return FieldKeyOutcome::Ignored;
    // key_char wins over the key's name, as it carries what the key really types. A named key
    // without it types nothing, yet is still reported as handled.
    std::string typed;
    if (key.key_char) {
        typed = *key.key_char;
    } else if (is_one_character(key.key)) {
        typed = key.key;
    }
    insert(text, state, insertable_text(typed));
    return FieldKeyOutcome::Handled;
}

}  // namespace tesk::presentation::filters
