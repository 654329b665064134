/*
 * Checks the table of key bindings in three ways: its order and contexts, the action that typed
 * keys lead to, and whether each bound action can be built from its name. Typed text is parsed
 * into keystrokes and resolved against the table and a context path. The resolution refers to a
 * binding by index, so it is only meaningful together with the table it was made from.
 */
#include "presentation/app/actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::presentation::app {
namespace {

struct Case {
    // May hold several keystrokes separated by blanks, as in "shift shift".
    const char* typed;
    std::vector<std::string> context_path;
    std::optional<std::string_view> action;  // nullopt: nothing fires
    bool pending = false;
};

std::optional<std::string_view> resolved_action(const std::vector<ui::KeyBinding>& bindings,
                                                const ui::BindingResolution& resolution) {
    // Without a match there is no index, and reading it would be undefined.
    if (!resolution.matched) return std::nullopt;
    return bindings[*resolution.matched].action->name();
}

TEST(KeyBindingsTest, RegistersTheFourteenInOrder) {
    const auto bindings = key_bindings();
    const std::vector<std::string_view> names = {
        "tesk::ToggleSplitDiff", "tesk::OpenRepository", "tesk::RefreshRepository", "tesk::ToggleSidebar",
        "tesk::Themes",          "tesk::Search",         "tesk::ToggleFilters",     "tesk::Quit",
        "tesk::OpenFileMenu",    "tesk::OpenViewMenu",   "tesk::CloseMenu",         "tesk::MenuNext",
        "tesk::MenuPrevious",    "tesk::MenuAccept"};
    // Has to stop the test on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(bindings.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(bindings[i].action->name(), names[i]) << i;
        // The first ten, 0 to 9, apply everywhere; from 10, CloseMenu, to 13 they need the menu
        // context.
        EXPECT_EQ(bindings[i].context.has_value(), i >= 10) << i;
        // A binding without a context gets the expected name as its default, so this line only
        // tests those that have one.
        EXPECT_EQ(bindings[i].context.value_or("TitleMenu"), "TitleMenu") << i;
    }
}

TEST(KeyBindingsTest, KeystrokesReachTheirActionsInTheirContext) {
    const auto bindings = key_bindings();
    const std::vector<std::string> menu = {"TitleMenu"};
    // A single "shift" fires nothing but is pending, since a second one would complete Search.
    // Quit works with and without the menu, while escape, the arrows and enter act only inside it.
    // "ctrl-t" must not pass for "ctrl-shift-t".
    const Case cases[] = {
        {"ctrl-d", {}, "tesk::ToggleSplitDiff"},
        {"ctrl-o", {}, "tesk::OpenRepository"},
        {"f5", {}, "tesk::RefreshRepository"},
        {"ctrl-b", {}, "tesk::ToggleSidebar"},
        {"ctrl-shift-t", {}, "tesk::Themes"},
        {"shift", {}, std::nullopt, true},
        {"shift shift", {}, "tesk::Search"},
        {"ctrl-f", {}, "tesk::ToggleFilters"},
        {"ctrl-q", {}, "tesk::Quit"},
        {"ctrl-q", menu, "tesk::Quit"},
        {"alt-f", {}, "tesk::OpenFileMenu"},
        {"alt-v", menu, "tesk::OpenViewMenu"},
        {"escape", {}, std::nullopt},
        {"down", {}, std::nullopt},
        {"up", {}, std::nullopt},
        {"enter", {}, std::nullopt},
        {"escape", menu, "tesk::CloseMenu"},
        {"down", menu, "tesk::MenuNext"},
        {"up", menu, "tesk::MenuPrevious"},
        {"enter", menu, "tesk::MenuAccept"},
        {"ctrl-t", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto typed = ui::parse_keystrokes(c.typed);
        ASSERT_TRUE(typed) << c.typed;
        const auto resolution = ui::resolve_binding(bindings, *typed, c.context_path);
        EXPECT_EQ(resolved_action(bindings, resolution), c.action) << c.typed;
        EXPECT_EQ(resolution.pending, c.pending) << c.typed;
    }
}

TEST(KeyBindingsTest, EveryActionIsBuiltByName) {
    ui::ActionRegistry registry;
    register_actions(registry);
    for (const auto& binding : key_bindings()) {
        const auto built = registry.build(binding.action->name());
        // ASSERT, because the next line dereferences the action.
        ASSERT_NE(built, nullptr) << binding.action->name();
        // Compares the actions themselves, so a name registered for a different action is noticed.
        EXPECT_TRUE(built->equals(*binding.action));
    }
}

}  // namespace
}  // namespace tesk::presentation::app
