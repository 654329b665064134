/*
 * Checks how a filter text field edits its text, by feeding key events to plain functions and
 * comparing the resulting string and cursor. The cursor is a byte offset into UTF-8 text, which is
 * why the samples mix characters of different byte lengths. key() and typed() build the events,
 * and Field keeps text and cursor between presses, so a test can send several keys and follow the
 * cursor through them. The last two tests cover how a reference and a caret are shown as text.
 */
#include "presentation/filters/filter_editing.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "presentation/filters/filter_display.hpp"

namespace tesk::presentation::filters {
namespace {

// A key as the framework delivers it: "ctrl-v", "left", "a" with its typed text.
ui::KeyDownEvent key(std::string_view keystroke, std::optional<std::string> typed = std::nullopt,
                     bool character_input = false) {
    auto parsed = ui::parse_keystroke(keystroke);
    EXPECT_TRUE(parsed.has_value()) << keystroke;
    ui::KeyDownEvent event;
    // A failed EXPECT does not leave the function, so a keystroke that cannot be parsed falls back
    // to an empty one instead of reading an empty optional.
    event.keystroke = parsed ? *parsed : ui::Keystroke{};
    // A modifier key pressed alone reports its own modifier as held, as the backends do.
    if (event.keystroke.key == "control") event.keystroke.modifiers.control = true;
    if (event.keystroke.key == "shift") event.keystroke.modifiers.shift = true;
    // Stays empty when the press delivered no text; a plain "z" then types its own name, while
    // "tab" types nothing.
    event.keystroke.key_char = std::move(typed);
    event.is_character_input = character_input;
    return event;
}

// Text input built without parse_keystroke, so characters such as "€" can be sent as they are. The
// text serves as both key and typed text, and the event is marked as character input.
ui::KeyDownEvent typed(std::string text) {
    ui::KeyDownEvent event;
    event.keystroke.key = text;
    event.keystroke.key_char = text;
    event.is_character_input = true;
    return event;
}

// One field under edit. Text and cursor carry over from press to press, so the order of the
// presses in a test matters.
struct Field {
    std::string text;
    FieldCursor state;
    std::optional<std::string> clipboard;

    FieldKeyOutcome press(const ui::KeyDownEvent& event) {
        // The clipboard is handed over as a function that reads this field; nullopt stands for a
        // clipboard with no text.
        return edit_field(text, state, event, [this] { return clipboard; });
    }
};

TEST(CharacterBoundaries, StepOverWholeCharactersAndFloorInsideThem) {
    // The characters start at bytes 0, 1, 3, 6 and 10, and the text ends at 11.
    const std::string text = "aé€𝄞b";  // 1, 2, 3 and 4 bytes, then 1
    EXPECT_EQ(next_char_end(text, 0), 1u);
    EXPECT_EQ(next_char_end(text, 1), 3u);
    EXPECT_EQ(next_char_end(text, 3), 6u);
    EXPECT_EQ(next_char_end(text, 6), 10u);
    // With nothing left to step over the offset stays at the end, just as stepping back from 0
    // stays at 0.
    EXPECT_EQ(next_char_end(text, 11), 11u);
    EXPECT_EQ(previous_char_start(text, 10), 6u);
    EXPECT_EQ(previous_char_start(text, 6), 3u);
    EXPECT_EQ(previous_char_start(text, 0), 0u);
    // Bytes 7 to 9 continue the four-byte character that starts at 6.
    for (std::uint64_t inside : {7u, 8u, 9u}) EXPECT_EQ(floor_to_char_boundary(text, inside), 6u) << inside;
    EXPECT_EQ(floor_to_char_boundary(text, 2), 1u);
    EXPECT_EQ(floor_to_char_boundary(text, 500), text.size());
}

TEST(InsertableText, DropsControlCharactersAndRepairsBrokenBytes) {
    EXPECT_EQ(insertable_text("two\nwords"), "twowords");
    // The literal is split because a hex escape takes in all hex digits that follow, and "c" is
    // one of them.
    EXPECT_EQ(insertable_text("a\tb\r\n\x7f" "c"), "abc");
    EXPECT_EQ(insertable_text("x\xC2\x85y\xC2\xA0z"), "xy\xC2\xA0z") << "U+0085 goes, U+00A0 stays";
    // E2 82 begins a three-byte character whose last byte is absent. The two bytes together become
    // one U+FFFD, not one for each.
    EXPECT_EQ(insertable_text("bad\xE2\x82"), "bad\xEF\xBF\xBD");
    EXPECT_EQ(insertable_text("Привет"), "Привет");
}

TEST(FilterFieldKeys, TypedTextInsertsAtTheCursorByItsByteLength) {
    Field field{"ab", {1, false}, {}};
    EXPECT_EQ(field.press(typed("é")), FieldKeyOutcome::Handled);
    EXPECT_EQ(field.text, "aéb");
    EXPECT_EQ(field.state.cursor, 3u);
    field.press(key("left"));
    EXPECT_EQ(field.state.cursor, 1u) << "Left steps over the two-byte character at once";
    field.press(key("right"));
    EXPECT_EQ(field.state.cursor, 3u);
    field.press(key("backspace"));
    EXPECT_EQ(field.text, "ab");
    EXPECT_EQ(field.state.cursor, 1u);
    field.press(typed("€"));
    // The text is "a€b" with the cursor at 4; Home moves it to 0, so the first Delete takes "a"
    // and the second takes "€".
    field.press(key("home"));
    field.press(key("delete"));
    EXPECT_EQ(field.text, "€b");
    EXPECT_EQ(field.state.cursor, 0u);
    field.press(key("delete"));
    EXPECT_EQ(field.text, "b") << "Delete removes the whole three-byte character";
}

TEST(FilterFieldKeys, CursorInsideACharacterIsFlooredBeforeTheEdit) {
    // A cursor left in the middle of "é" (by a stale offset) never cuts the character.
    Field field{"aé", {2, false}, {}};
    // Byte 2 is the second byte of "é", so the cursor is floored to 1 and "x" goes in before the
    // character.
    field.press(typed("x"));
    EXPECT_EQ(field.text, "axé");
    Field other{"aé", {2, false}, {}};
    // Floored to 1 first, Backspace then removes the "a" before the cursor and leaves "é" whole.
    other.press(key("backspace"));
    EXPECT_EQ(other.text, "é");
    Field beyond{"abc", {99, false}, {}};
    beyond.press(typed("d"));
    EXPECT_EQ(beyond.text, "abcd");
    EXPECT_EQ(beyond.state.cursor, 4u);
}

struct SelectAllCase {
    std::string name;
    ui::KeyDownEvent event;
    std::string text;
    std::uint64_t cursor;
    bool select_all;
};

// Ctrl+A keeps the cursor at 4, and the rows build on that: Left goes from 4 to 3 rather than to
// the start of the selection, and keys that change nothing leave it at 4.
TEST(FilterFieldKeys, KeysAfterSelectAll) {
    const std::vector<SelectAllCase> cases{
        {"a letter replaces everything", typed("x"), "x", 1, false},
        {"backspace empties", key("backspace"), "", 0, false},
        {"delete empties", key("delete"), "", 0, false},
        {"left only ends the selection", key("left"), "hello", 3, false},
        {"end only ends the selection", key("end"), "hello", 5, false},
        {"shift alone keeps the selection and the text", key("shift"), "hello", 4, true},
        {"an ignored shortcut keeps everything", key("ctrl-k"), "hello", 4, true},
    };
    for (const auto& c : cases) {
        Field field{"hello", {4, false}, {}};
        field.press(key("ctrl-a"));
        ASSERT_TRUE(field.state.select_all);
        field.press(c.event);
        EXPECT_EQ(field.text, c.text) << c.name;
        EXPECT_EQ(field.state.cursor, c.cursor) << c.name;
        EXPECT_EQ(field.state.select_all, c.select_all) << c.name;
    }
}

// Handled is returned even when there is nothing to delete or step over, so the caller does not
// see these presses as unused.
TEST(FilterFieldKeys, EdgesConsumeTheKeyWithoutChange) {
    Field start{"ab", {0, false}, {}};
    EXPECT_EQ(start.press(key("backspace")), FieldKeyOutcome::Handled);
    EXPECT_EQ(start.press(key("left")), FieldKeyOutcome::Handled);
    EXPECT_EQ(start.text, "ab");
    EXPECT_EQ(start.state.cursor, 0u);
    Field end{"ab", {2, false}, {}};
    EXPECT_EQ(end.press(key("delete")), FieldKeyOutcome::Handled);
    EXPECT_EQ(end.press(key("right")), FieldKeyOutcome::Handled);
    EXPECT_EQ(end.text, "ab");
    EXPECT_EQ(end.state.cursor, 2u);
}

TEST(FilterFieldKeys, PasteJoinsLinesAndReplacesASelection) {
    Field field{"ab", {1, false}, "two\nwords"};
    EXPECT_EQ(field.press(key("ctrl-v")), FieldKeyOutcome::Handled);
    EXPECT_EQ(field.text, "atwowordsb");
    // The cursor moves by what was inserted, not by the clipboard's length: 1 plus the 8 bytes of
    // "twowords".
    EXPECT_EQ(field.state.cursor, 9u);

    Field selected{"old", {3, false}, "new"};
    selected.press(key("ctrl-a"));
    selected.press(key("super-v"));
    EXPECT_EQ(selected.text, "new");
    EXPECT_EQ(selected.state.cursor, 3u);
    EXPECT_FALSE(selected.state.select_all);

    // A paste with nothing to insert still counts as handled.
    Field empty_clipboard{"ab", {1, false}, std::nullopt};
    EXPECT_EQ(empty_clipboard.press(key("ctrl-v")), FieldKeyOutcome::Handled);
    EXPECT_EQ(empty_clipboard.text, "ab");
}

TEST(FilterFieldKeys, ModifiedKeysInsertOnlyWhenMarkedAsCharacterInput) {
    struct Case {
        std::string name;
        ui::KeyDownEvent event;
        FieldKeyOutcome outcome;
        std::string text;
    };
    // Typed text alone is not enough once Ctrl or Alt is held: "alt-q" with "q" is ignored, while
    // "alt-q" with "@" and the character-input mark inserts. Without a modifier the mark is not
    // needed.
    const std::vector<Case> cases{
        {"ctrl+letter is left to its binding", key("ctrl-o"), FieldKeyOutcome::Ignored, ""},
        {"ctrl+1 typing 1 is a shortcut", key("ctrl-1", "1"), FieldKeyOutcome::Ignored, ""},
        {"alt+q typing q is a shortcut", key("alt-q", "q"), FieldKeyOutcome::Ignored, ""},
        {"AltGr+q typing @", key("alt-q", "@", true), FieldKeyOutcome::Handled, "@"},
        {"Ctrl+Alt+e typing € (AltGr on Windows)", key("ctrl-alt-e", "€", true), FieldKeyOutcome::Handled, "€"},
        {"the control key alone", key("control"), FieldKeyOutcome::Ignored, ""},
        {"a plain key without typed text types its name", key("z"), FieldKeyOutcome::Handled, "z"},
        {"a named key types nothing but is consumed", key("tab"), FieldKeyOutcome::Handled, ""},
        {"typed control text is dropped", key("j", "\n"), FieldKeyOutcome::Handled, ""},
    };
    for (const auto& c : cases) {
        Field field;
        EXPECT_EQ(field.press(c.event), c.outcome) << c.name;
        EXPECT_EQ(field.text, c.text) << c.name;
    }
}

TEST(FilterDisplay, ReferenceLineDropsPrefixesPassByPass) {
    // A prefix is stripped repeatedly within its pass, so "refs/heads/refs/heads/y" gives "y". The
    // heads pass comes before the tags pass and does not run again, so "refs/tags/refs/heads/z"
    // keeps "refs/heads/z". No reference reads "All refs", but an empty one stays empty.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
        {std::nullopt, "All refs"},
        {"refs/heads/main", "main"},
        {"refs/remotes/origin/main", "origin/main"},
        {"refs/tags/v1", "v1"},
        {"HEAD", "HEAD"},
        {"refs/heads/refs/tags/x", "x"},
        {"refs/heads/refs/heads/y", "y"},
        {"refs/tags/refs/heads/z", "refs/heads/z"},
        {"", ""},
    };
    for (const auto& [reference, shown] : cases) EXPECT_EQ(reference_display(reference), shown);
}

// Unlike the edits, drawing does not floor or clamp the cursor: an offset inside a character or
// past the end leaves the text without a caret.
TEST(FilterDisplay, CaretOnlyOnCharacterBoundaries) {
    EXPECT_EQ(text_with_caret("", 0), "|");
    EXPECT_EQ(text_with_caret("abc", 0), "|abc");
    EXPECT_EQ(text_with_caret("abc", 3), "abc|");
    EXPECT_EQ(text_with_caret("aéb", 1), "a|éb");
    EXPECT_EQ(text_with_caret("aéb", 3), "aé|b");
    EXPECT_EQ(text_with_caret("aéb", 2), "aéb") << "inside é: no caret, never a broken character";
    EXPECT_EQ(text_with_caret("ab", 7), "ab");
}

}  // namespace
}  // namespace tesk::presentation::filters
