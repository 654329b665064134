/*
 * Checks in which order a key press reaches capture listeners, key bindings and bubble listeners,
 * and how key sequences wait, complete, break or time out. Most tests use a fixture with two
 * nested nodes that log each listener call, then compare the log with the expected route. Capture
 * runs from the root down to the focused element, bindings are tried next, and only a key that no
 * binding takes bubbles back up. Since the route depends on the focus, the fixture focuses the
 * inner node before a test sends keys. The later tests build their own trees for overlapping
 * bindings, app-wide listeners and nested focus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

using Refresh = NamedAction<"test::Refresh">;
using Search = NamedAction<"test::Search">;
using CloseMenu = NamedAction<"test::CloseMenu">;
using Quit = NamedAction<"test::Quit">;
using FileMenu = NamedAction<"test::FileMenu">;

// A root with a key context and listeners in both phases, and a focused text field inside.
struct Fixture {
    UiHarness h;
    // One entry per listener call, in call order. Bubble entries also carry the key, as in "field
    // bubble a"; capture entries do not.
    std::vector<std::string> log;
    FocusHandle field;
    // Read only while the tree is built, so a change takes effect after a redraw. swallow_in is
    // read when the event arrives and works at once.
    bool menu_open = false;
    std::string swallow_in;  // "root capture", ...

    Fixture() {
        h.app().bind_keys({*KeyBinding::of<Refresh>("f5"), *KeyBinding::of<Search>("shift shift"),
                           *KeyBinding::of<CloseMenu>("escape", "TitleMenu"), *KeyBinding::of<FileMenu>("alt-f")});
        // The builder and its listeners capture this, so the fixture must stay at one address
        // while the window can still call them.
        h.open_tree([this](Window&, App&) -> Element {
            // Gives both nodes the same pair of logging listeners, told apart only by name.
            auto node = [this](const std::string& name, Div&& d) {
                return std::move(d)
                    .capture_key_down([this, name](const KeyDownEvent&, Window& w, App&) {
                        log.push_back(name + " capture");
                        // Tested after logging, so the listener that stops the event still appears
                        // in the log as its last entry.
                        if (swallow_in == name + " capture") w.stop_propagation();
                    })
                    .on_key_down([this, name](const KeyDownEvent& e, Window& w, App&) {
                        log.push_back(name + " bubble " + e.keystroke.key);
                        if (swallow_in == name + " bubble") w.stop_propagation();
                    });
            };
            return node("root", div().id("root").size_full())
                .when(menu_open, [](Div&& d) { return std::move(d).key_context("TitleMenu"); })
                .on_action<Refresh>([this](const Refresh&, Window&, App&) { log.push_back("Refresh"); })
                .on_action<Search>([this](const Search&, Window&, App&) { log.push_back("Search"); })
                .on_action<CloseMenu>([this](const CloseMenu&, Window&, App&) { log.push_back("CloseMenu"); })
                .on_action<FileMenu>([this](const FileMenu&, Window&, App&) { log.push_back("FileMenu"); })
                .child(node("field", div().id("field").size(px(100)).track_focus(field)));
        });
        // Puts the field at the end of the dispatch path; its listeners are called because it has
        // the focus.
        h.window().focus(field);
        h.settle();
    }
};

// The absence of bubble entries after "Refresh" is the point: a key whose binding ran is not
// offered to on_key_down.
TEST(KeyDispatch, CaptureThenBindingThenNothingElse) {
    Fixture f;
    f.h.press_keys("f5");
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture", "field capture", "Refresh"}));
}

TEST(KeyDispatch, UnboundKeyBubblesFromTheFocusedElement) {
    Fixture f;
    f.h.press_keys("a");
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture", "field capture", "field bubble a", "root bubble a"}));
}

// Sends the same alt-f stroke twice and varies only the text it produced; that text decides
// between typing and shortcut.
TEST(KeyDispatch, AltGrTextIsTypingNotTheAltBinding) {
    Fixture f;
    f.h.input().key_down("alt-f", "đ");  // AltGr+F on a layout that types đ
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture", "field capture", "field bubble f", "root bubble f"}));
    f.log.clear();
    f.h.input().key_down("alt-f", "f");  // Alt+F typing its own letter is the shortcut
    f.h.settle();
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture", "field capture", "FileMenu"}));
}

// The modifiers are listed as control, alt, shift, super. Typed is the text the stroke produced,
// unmodified the text of the key without modifiers.
TEST(KeyDispatch, CharacterInputMark) {
    struct Case {
        Modifiers modifiers;
        std::string typed;
        std::string unmodified;
        bool character_input;
    };
    // With Alt held, a text that differs from the plain key means AltGr, but a mere change of case
    // does not: "Q" from "q" with Alt+Shift stays a shortcut. A key without text is never
    // character input, even with no modifier held.
    const std::vector<Case> cases{
        {{}, "a", "a", true},
        {{false, false, true, false}, "A", "a", true},
        {{false, true, false, false}, "@", "q", true},          // AltGr as X11 reports it
        {{true, true, false, false}, "€", "e", true},           // AltGr as Ctrl+Alt
        {{false, true, false, false}, "q", "q", false},         // Alt+Q
        {{false, true, true, false}, "Q", "q", false},          // Alt+Shift+Q
        {{true, false, false, false}, "1", "1", false},         // Ctrl+1
        {{false, false, false, true}, "v", "v", false},         // Super+V
        {{}, "", "a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_character_input(c.modifiers, c.typed, c.unmodified), c.character_input) << c.typed;
    }
}

TEST(KeyDispatch, CaptureListenerSwallowsBindings) {
    Fixture f;
    // Stopping in the root's capture phase cuts off everything later: the field's capture listener
    // and the f5 binding.
    f.swallow_in = "root capture";
    f.h.press_keys("f5");
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture"}));
}

TEST(KeyDispatch, BubbleStopsAtTheListenerThatStops) {
    Fixture f;
    // The field logs its own call and then stops the event, so "root bubble x" is missing.
    f.swallow_in = "field bubble";
    f.h.press_keys("x");
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture", "field capture", "field bubble x"}));
}

TEST(KeyDispatch, ContextBindingOnlyWhileTheContextIsSet) {
    Fixture f;
    f.h.press_keys("escape");
    // Without the TitleMenu context the escape binding does not match, so the key bubbles like an
    // unbound one.
    EXPECT_EQ(f.log.back(), "root bubble escape");
    f.log.clear();
    f.menu_open = true;
    // The key context is attached while the tree is built, so setting menu_open has no effect on
    // dispatch until the tree is rebuilt.
    f.h.window().request_redraw();
    f.h.settle();
    f.h.press_keys("escape");
    EXPECT_EQ(f.log.back(), "CloseMenu");
}

TEST(KeyDispatch, ShiftTwiceIsASequence) {
    Fixture f;
    f.h.press_keys("shift");
    EXPECT_EQ(f.h.window().pending_keystrokes().size(), 1u);
    // The first Shift could begin "shift shift", so it is held back after the capture phase: no
    // bubble entries yet.
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture", "field capture"}));
    f.h.press_keys("shift");
    EXPECT_EQ(f.log.back(), "Search");
    EXPECT_TRUE(f.h.window().pending_keystrokes().empty());
}

TEST(KeyDispatch, HoldingShiftIsNotPressingItTwice) {
    Fixture f;
    Keystroke shift = *parse_keystroke("shift");
    // Parsing "shift" gives the key without the modifier, while a real press reports itself as
    // held.
    shift.modifiers.shift = true;
    f.h.input().send(KeyDownEvent{shift, false});
    // The second value marks a repeat from a held key. Repeats must not count as the second press.
    f.h.input().send(KeyDownEvent{shift, true});
    f.h.input().send(KeyDownEvent{shift, true});
    f.h.settle();
    EXPECT_TRUE(std::find(f.log.begin(), f.log.end(), "Search") == f.log.end());
    // A new press that is not a repeat completes the sequence, which shows that the repeats
    // neither finished nor cancelled it.
    f.h.input().send(KeyDownEvent{shift, false});
    f.h.settle();
    EXPECT_EQ(f.log.back(), "Search");
}

TEST(KeyDispatch, PendingSequenceTimesOut) {
    Fixture f;
    f.h.press_keys("shift");
    // One millisecond past the limit, so the pending Shift has to be dropped.
    f.h.advance(kKeySequenceTimeout + std::chrono::milliseconds(1));
    EXPECT_TRUE(f.h.window().pending_keystrokes().empty());
    f.log.clear();
    f.h.press_keys("shift");
    // A fresh first Shift again, not the end of the earlier sequence.
    EXPECT_EQ(f.log, (std::vector<std::string>{"root capture", "field capture"}));
}

TEST(KeyDispatch, BrokenSequenceLetsTheNewKeyThrough) {
    Fixture f;
    // No binding starts with "shift f5", so the pending Shift is given up and f5 is resolved on
    // its own.
    f.h.press_keys("shift f5");
    EXPECT_EQ(f.log.back(), "Refresh");
}

TEST(KeyDispatch, BrokenSequenceStillRunsTheBindingOfItsPrefix) {
    using Goto = NamedAction<"test::Goto">;
    using GotoLine = NamedAction<"test::GotoLine">;
    UiHarness h;
    std::vector<std::string> log;
    // ctrl-g is both a complete binding and the start of a longer one, so Goto cannot run until
    // the next key settles which is meant.
    h.app().bind_keys({*KeyBinding::of<Goto>("ctrl-g"), *KeyBinding::of<GotoLine>("ctrl-g l")});
    h.open_tree([&](Window&, App&) -> Element {
        return div()
            .size_full()
            .on_action<Goto>([&](const Goto&, Window&, App&) { log.push_back("Goto"); })
            .on_action<GotoLine>([&](const GotoLine&, Window&, App&) { log.push_back("GotoLine"); })
            .on_key_down([&](const KeyDownEvent& e, Window&, App&) { log.push_back(e.keystroke.key); });
    });
    h.press_keys("ctrl-g x");
    // x does not continue the sequence: the withheld Goto runs first, then x is dispatched as an
    // ordinary key.
    EXPECT_EQ(log, (std::vector<std::string>{"Goto", "x"}));
    log.clear();
    h.press_keys("ctrl-g l");
    // Completing the longer sequence replaces the shorter match, so Goto does not run as well.
    EXPECT_EQ(log, (std::vector<std::string>{"GotoLine"}));
}

TEST(KeyDispatch, GlobalActionListenerRunsWhenNoElementHandles) {
    UiHarness h;
    int quits = 0;
    h.app().bind_keys({*KeyBinding::of<Quit>("ctrl-q")});
    // The listener lives as long as this subscription; after the reset below, the second ctrl-q
    // leaves quits at 1.
    auto sub = h.app().on_action<Quit>([&](const Quit&, App&) { ++quits; });
    // No element listens for Quit, so the action falls through to the app's listener.
    h.open_tree([](Window&, App&) -> Element { return div().size_full(); });
    h.press_keys("ctrl-q");
    EXPECT_EQ(quits, 1);
    sub.reset();
    h.press_keys("ctrl-q");
    EXPECT_EQ(quits, 1);
}

TEST(KeyDispatch, FocusPathStartsAtTheFocusedElement) {
    UiHarness h;
    // Declared outside the builder so that each rebuilt tree tracks the same two handles.
    FocusHandle outer, inner;
    h.open_tree([&](Window&, App&) -> Element {
        return div().track_focus(outer).size_full().child(div().track_focus(inner).size(px(10)));
    });
    h.window().focus(inner);
    h.settle();
    EXPECT_TRUE(h.window().is_focused(inner));
    // contains_focus also holds for an ancestor of the focused element, while is_focused holds for
    // that element alone.
    EXPECT_TRUE(h.window().contains_focus(outer));
    EXPECT_FALSE(h.window().is_focused(outer));
}

}  // namespace
}  // namespace tesk::ui
