/*
 * Checks the parsing of the keystroke notation and the choice of a binding, without a window or an
 * app. The resolver gets a binding list, all strokes typed so far and the context path, and
 * returns the index of the match together with a flag that says whether a longer sequence is still
 * possible. A table of cases runs against one shared list, so the expected indices depend on the
 * order of that list. The remaining tests cover the notation itself, matching a modifier pressed
 * alone, and finding the shortcut text for an action name.
 */
#include "ui/keymap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::ui {
namespace {

using Search = NamedAction<"test::Search">;
using Refresh = NamedAction<"test::Refresh">;
using CloseMenu = NamedAction<"test::CloseMenu">;
using CloseDialog = NamedAction<"test::CloseDialog">;
using Cancel = NamedAction<"test::Cancel">;
using Goto = NamedAction<"test::Goto">;
using GotoLine = NamedAction<"test::GotoLine">;

// The numbers on the right are the indices the resolve cases expect, so new bindings belong at the
// end; inserting one earlier shifts the expected results.
std::vector<KeyBinding> bindings() {
    std::vector<KeyBinding> b;
    b.push_back(*KeyBinding::of<Search>("shift shift"));               // 0
    b.push_back(*KeyBinding::of<Refresh>("f5"));                       // 1
    b.push_back(*KeyBinding::of<Cancel>("escape"));                    // 2
    b.push_back(*KeyBinding::of<CloseMenu>("escape", "TitleMenu"));    // 3
    b.push_back(*KeyBinding::of<CloseDialog>("escape", "Dialog"));     // 4
    b.push_back(*KeyBinding::of<Goto>("ctrl-g"));                      // 5
    b.push_back(*KeyBinding::of<GotoLine>("ctrl-g l"));                // 6
    b.push_back(*KeyBinding::of<Refresh>("ctrl-shift-t"));             // 7
    return b;
}

// Builds the stroke a pressed key would deliver, not the one a binding stores. The two differ for
// a bare "shift".
Keystroke key(std::string_view text) {
    auto k = parse_keystroke(text);
    EXPECT_TRUE(k.has_value()) << text;
    Keystroke ks = *k;
    // A modifier key reports itself as held, as the platform delivers it.
    if (ks.key == "shift") ks.modifiers.shift = true;
    return ks;
}

// The name becomes part of the generated test's name, so googletest needs it to be unique and made
// of letters, digits and underscores.
struct ResolveCase {
    std::string name;
    std::vector<std::string> typed;
    std::vector<std::string> contexts;  // root first
    // Index into bindings(), or nullopt when nothing matches yet.
    std::optional<std::size_t> matched;
    // Can be true alongside a match: "ctrl-g" yields 5 and still waits, because "ctrl-g l" may
    // follow.
    bool pending;
};

// Empty, since it only gives TEST_P its parameter type.
class Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, PicksTheBindingOrWaits) {
    const auto& c = GetParam();
    auto b = bindings();
    std::vector<Keystroke> typed;
    for (const auto& t : c.typed) typed.push_back(key(t));
    // The whole sequence is passed at once, so no state is carried over between strokes or cases.
    auto r = resolve_binding(b, typed, c.contexts);
    EXPECT_EQ(r.matched, c.matched);
    EXPECT_EQ(r.pending, c.pending);
}

// Escape has three bindings. With no context only 2 applies, as 3 and 4 need theirs on the path.
// For the path TitleMenu, Dialog the deeper Dialog wins and gives 4; with the order swapped the
// result is 3. The position on the path decides, not the position in the list.
INSTANTIATE_TEST_SUITE_P(
    Keymap, Resolve,
    ::testing::Values(
        ResolveCase{"plain_key_anywhere", {"f5"}, {}, 1, false},
        ResolveCase{"plain_key_inside_contexts", {"f5"}, {"Editor", "TitleMenu"}, 1, false},
        ResolveCase{"unbound_key", {"f6"}, {}, std::nullopt, false},
        ResolveCase{"context_binding_only_on_path", {"escape"}, {}, 2, false},
        ResolveCase{"context_on_path_beats_no_context", {"escape"}, {"TitleMenu"}, 3, false},
        ResolveCase{"deepest_context_wins", {"escape"}, {"TitleMenu", "Dialog"}, 4, false},
        ResolveCase{"deepest_context_wins_other_order", {"escape"}, {"Dialog", "TitleMenu"}, 3, false},
        ResolveCase{"first_shift_is_pending", {"shift"}, {}, std::nullopt, true},
        ResolveCase{"second_shift_completes", {"shift", "shift"}, {}, 0, false},
        ResolveCase{"broken_sequence", {"shift", "a"}, {}, std::nullopt, false},
        ResolveCase{"prefix_with_exact_match_waits_and_keeps_it", {"ctrl-g"}, {}, 5, true},
        ResolveCase{"longer_sequence_completes", {"ctrl-g", "l"}, {}, 6, false},
        ResolveCase{"modifiers_must_match_exactly", {"ctrl-t"}, {}, std::nullopt, false},
        ResolveCase{"modifier_order_does_not_matter", {"shift-ctrl-t"}, {}, 7, false}),
    [](const ::testing::TestParamInfo<ResolveCase>& p) { return p.param.name; });

// For rows with ok false, key and mods are not compared.
struct ParseCase {
    std::string text;
    bool ok;
    std::string key;
    Modifiers mods;
};

TEST(Keystroke, ParsesTheNotation) {
    // A dash separates parts but can also be the key: "ctrl--" is control plus "-". A modifier
    // name standing alone is the key and sets no modifier. An unknown modifier or an empty text
    // gives no value.
    const ParseCase cases[] = {
        {"ctrl-shift-t", true, "t", {true, false, true, false}},
        {"alt-f", true, "f", {false, true, false, false}},
        {"f5", true, "f5", {}},
        {"shift", true, "shift", {}},
        {"ctrl--", true, "-", {true, false, false, false}},
        {"-", true, "-", {}},
        {"cmd-o", true, "o", {false, false, false, true}},
        {"hyper-x", false, "", {}},
        {"", false, "", {}},
    };
    for (const auto& c : cases) {
        auto k = parse_keystroke(c.text);
        // ASSERT and not EXPECT, because the lines below dereference k; a mismatch ends the whole
        // test, not just this row.
        ASSERT_EQ(k.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(k->key, c.key) << c.text;
        EXPECT_EQ(k->modifiers, c.mods) << c.text;
    }
}

TEST(Keystroke, ModifierKeyAloneMatchesItsBareName) {
    // The stroke has shift set and still matches the bare "shift", which is parsed with no
    // modifiers. Its text likewise leaves the modifier out instead of giving "shift-shift".
    Keystroke pressed{{false, false, true, false}, "shift", std::nullopt};
    EXPECT_TRUE(pressed.matches(*parse_keystroke("shift")));
    EXPECT_EQ(pressed.to_string(), "shift");
    EXPECT_EQ(parse_keystroke("ctrl-shift-t")->to_string(), "ctrl-shift-t");
}

TEST(Keymap, ReportsTheShortcutTextOfAnAction) {
    Keymap k;
    k.add(bindings());
    // The lookup goes by the action's name and returns the notation of its binding, sequences
    // included. An action with no binding gives nullopt, not an empty text.
    EXPECT_EQ(k.keystroke_text_for("test::Search"), "shift shift");
    EXPECT_EQ(k.keystroke_text_for("test::GotoLine"), "ctrl-g l");
    EXPECT_EQ(k.keystroke_text_for("test::None"), std::nullopt);
}

}  // namespace
}  // namespace tesk::ui
