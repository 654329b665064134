/*
 * Checks the values a new session starts with, equality of history filters, and the mapping
 * between window modes and their names.
 */
#include "domain/session/session_state.hpp"

#include <gtest/gtest.h>

#include "support/filter_builder.hpp"

namespace tesk::domain {
namespace {

using F = tesk::testing::FilterBuilder;

TEST(SessionState, Defaults) {
    const SessionState state;
    EXPECT_FALSE(state.highest_version);
    EXPECT_FALSE(state.repository);
    EXPECT_TRUE(state.recent_projects.empty());
    EXPECT_EQ(state.filter, HistoryFilter{});
    EXPECT_FALSE(state.selected_commit);
    EXPECT_FALSE(state.light_theme);
    EXPECT_FALSE(state.theme);
    EXPECT_TRUE(state.sidebar_visible);
    EXPECT_FALSE(state.filters_visible);
    EXPECT_FALSE(state.window);
}

// The reference is optional, so an empty one differs from none. Equality does not trim either: "a"
// and "a " are different paths.
TEST(HistoryFilterEquality, AbsentReferenceIsNotAnEmptyOne) {
    EXPECT_NE(HistoryFilter{}, F().reference("").build());
    EXPECT_EQ(F().reference("HEAD").query("x").build(), F().reference("HEAD").query("x").build());
    EXPECT_NE(F().path("a").build(), F().path("a ").build());
}

// The array must follow the order of the enumerators, because each index is compared with the
// mode's number. Each name is also turned back into its mode, so the two functions must agree.
TEST(WindowMode, NamesAndNumbering) {
    const std::pair<WindowMode, std::string_view> modes[] = {
        {WindowMode::Windowed, "windowed"}, {WindowMode::Maximized, "maximized"}, {WindowMode::Fullscreen, "fullscreen"}};
    for (std::size_t i = 0; i < std::size(modes); ++i) {
        const auto [mode, name] = modes[i];
        EXPECT_EQ(static_cast<std::size_t>(mode), i);
        EXPECT_EQ(window_mode_name(mode), name);
        EXPECT_EQ(window_mode_from_name(name), mode);
    }
    // Names match exactly; a capital letter or an empty name gives no mode.
    EXPECT_FALSE(window_mode_from_name("Windowed"));
    EXPECT_FALSE(window_mode_from_name(""));
}

}  // namespace
}  // namespace tesk::domain
