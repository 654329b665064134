/*
 * Drives the filters panel of the whole view with simulated keys and clicks on a small repository,
 * then reads back the view's fields, the drawn text and the listed commits. Edits go to
 * filter_input, and applied_filter follows when the filter is applied or reset, so many tests
 * compare the two. SetUp leaves the message query focused and empty, which the tests take as their
 * starting point.
 */
#include <gtest/gtest.h>

#include "presentation/sidebar/tesk_view_fixture.hpp"
#include "presentation/theme/theme.hpp"

namespace tesk::presentation::app {
namespace {

using testing::GitRepo;

// Three commits chosen so that filters overlap: "parser" matches two subjects, Ann wrote two
// commits, and just "add parser" meets both conditions.
struct MessagesRepo {
    GitRepo repo;
    MessagesRepo() {
        repo.commit("add parser", {{"a", "1\n"}}, {"Ann", "ann@example.com"});
        repo.commit("fix parser", {{"a", "2\n"}}, {"Bob", "bob@example.com"});
        repo.commit("write docs", {{"b", "1\n"}}, {"Ann", "ann@example.com"});
    }
};

// The filters panel open on a repository, keys going to its focused field.
class FilterKeysTest : public testing::TeskViewTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the panel
    // being open and focused.
    void SetUp() override {
        open(fixture.repo.root());
        h.press_keys("ctrl-f");
        ASSERT_TRUE(view().filters_visible);
        ASSERT_TRUE(window().is_focused(view().filter_focus));
    }
    // A reference into the view's live state, so a later call shows the text after the latest key.
    const std::string& query() { return view().filter_input.query; }

    MessagesRepo fixture;
};

TEST_F(FilterKeysTest, TypedTextGoesIntoTheQueryByWholeCharacters) {
    h.type("aé");
    EXPECT_EQ(query(), "aé");
    EXPECT_EQ(view().filter_cursor, 3u) << "the two-byte character moves the cursor by two";
    EXPECT_TRUE(has_text("aé|"));
    h.press_keys("left");
    EXPECT_EQ(view().filter_cursor, 1u);
    EXPECT_TRUE(has_text("a|é"));
    // Backspace removes "a" and leaves the cursor at 0; Right then steps over the two bytes of
    // "é".
    h.press_keys("backspace right");
    EXPECT_EQ(query(), "é");
    EXPECT_EQ(view().filter_cursor, 2u);
}

TEST_F(FilterKeysTest, SelectAllThenALetterReplacesAndThePanelTintsTheField) {
    h.type("parser");
    h.press_keys("ctrl-a");
    EXPECT_TRUE(view().select_all);
    EXPECT_TRUE(has_text("parser")) << "no caret while everything is selected";
    const auto colors = theme::theme_colors(view().theme);
    // With the pointer elsewhere, no hover style can replace the background being compared.
    move_pointer_away();
    EXPECT_EQ(background_of("Message / hash"), colors.accent.with_alpha(0.22f));
    h.type("x");
    EXPECT_EQ(query(), "x");
    EXPECT_FALSE(view().select_all);
    EXPECT_EQ(background_of("Message / hash"), colors.background);
}

TEST_F(FilterKeysTest, PasteDropsTheLineBreak) {
    h.platform().fake_clipboard().m_text = "fix\nparser";
    h.press_keys("ctrl-v");
    EXPECT_EQ(query(), "fixparser");
    EXPECT_EQ(view().filter_cursor, 9u);
}

TEST_F(FilterKeysTest, AltGrTextIsTypedAndShortcutsStillReachTheirBindings) {
    // Sent directly to the window because this press needs its typed text along with the
    // keystroke; settle() then lets the view process it.
    h.input().key_down("alt-q", "@");  // AltGr+Q on a German layout
    h.settle();
    EXPECT_EQ(query(), "@");
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
    ASSERT_TRUE(view().sidebar_visible);
    h.press_keys("ctrl-b");
    EXPECT_FALSE(view().sidebar_visible) << "Ctrl+B went to its binding";
    EXPECT_EQ(query(), "@");
    h.press_keys("ctrl-k");
    EXPECT_EQ(query(), "@") << "an unbound Ctrl+letter types nothing";
}

TEST_F(FilterKeysTest, KeysWhileBusyChangeNothingAndDrawNothing) {
    h.type("ab");
    view().busy = true;
    // Counted after busy is set, so that a higher number later could come only from the keys.
    const auto frames = window().frame_count();
    h.type("c");
    h.press_keys("backspace ctrl-a escape");
    EXPECT_EQ(query(), "ab");
    EXPECT_EQ(view().filter_cursor, 2u);
    EXPECT_FALSE(view().select_all);
    EXPECT_TRUE(window().is_focused(view().filter_focus)) << "not even Escape is taken";
    EXPECT_EQ(window().frame_count(), frames);
    // The test set the flag without running an operation, so it also clears it.
    view().busy = false;
}

TEST_F(FilterKeysTest, EscapeLeavesTheFieldWithoutApplyingOrReverting) {
    h.type("docs");
    h.press_keys("escape");
    // Focus moves to the history while the edited text stays in the input, still unapplied.
    EXPECT_TRUE(window().is_focused(view().history_focus));
    EXPECT_EQ(query(), "docs");
    EXPECT_EQ(view().applied_filter.query, "");
    EXPECT_TRUE(has_text("docs")) << "the unfocused field shows no caret";
}

TEST_F(FilterKeysTest, EnterAppliesTheEditedFilter) {
    h.type("parser");
    h.press_keys("enter");
    EXPECT_EQ(view().applied_filter.query, "parser");
    // The newest commit comes first.
    EXPECT_EQ(subjects(), (std::vector<std::string>{"fix parser", "add parser"}));
    EXPECT_EQ(view().filter_cursor, 0u) << "a load with another filter puts the cursor back";

    h.click("Author");
    EXPECT_EQ(view().focused_field, FilterField::Author);
    h.type("Ann");
    // The button applies the whole input, so the query "parser" still holds and Ann narrows the
    // two commits to one.
    h.click("filter-apply");
    EXPECT_EQ(subjects(), (std::vector<std::string>{"add parser"}));
}

TEST_F(FilterKeysTest, AnInvalidDateGoesToTheBannerAndTheInputStays) {
    h.click("From (YYYY-MM-DD)");
    // The month and day lack their leading zeros, which is enough for the date to be refused.
    h.type("2024-2-9");
    h.press_keys("enter");
    EXPECT_EQ(view().error_banner, std::optional<std::string>("Use dates in YYYY-MM-DD format"));
    EXPECT_EQ(view().filter_input.since, "2024-2-9");
    EXPECT_EQ(view().applied_filter.since, "");
    // A refused date leaves the old filter in force, so the three commits remain listed.
    EXPECT_EQ(subjects().size(), 3u);
    EXPECT_TRUE(has_text("2024-2-9|"));
}

TEST_F(FilterKeysTest, FieldClickPutsTheCursorAtTheEndAndEndsSelectAll) {
    view().filter_input.path = "src/é";
    h.press_keys("ctrl-a");
    h.click("Path from repository root");
    EXPECT_EQ(view().focused_field, FilterField::Path);
    // The cursor counts bytes: four for "src/" and two for "é".
    EXPECT_EQ(view().filter_cursor, 6u);
    EXPECT_FALSE(view().select_all);
    EXPECT_TRUE(has_text("src/é|"));
    EXPECT_TRUE(has_text("")) << "the query field is drawn without a caret now";
}

TEST_F(FilterKeysTest, ResetsAndTheirBusyGuard) {
    h.type("parser");
    h.press_keys("enter");
    // Changes the input without applying it, so that the two resets have a reference and a query
    // to clear.
    view().filter_input.reference = "refs/heads/main";
    view().busy = true;
    h.click("filter-reset");
    h.click("filter-reset-ref");
    // While busy, both clicks leave the input as it was.
    EXPECT_EQ(view().filter_input.query, "parser");
    EXPECT_EQ(view().filter_input.reference, std::optional<std::string>("refs/heads/main"));
    EXPECT_TRUE(has_text("Loading…"));
    view().busy = false;

    h.click("filter-reset-ref");
    EXPECT_EQ(view().applied_filter.reference, std::nullopt);
    // Resetting the reference keeps the rest of the filter; the full reset after it clears the
    // query too.
    EXPECT_EQ(view().applied_filter.query, "parser");
    h.click("filter-reset");
    EXPECT_EQ(view().applied_filter, domain::HistoryFilter{});
    EXPECT_EQ(subjects().size(), 3u);
    EXPECT_TRUE(view().filters_visible) << "the reset keeps the panel";
    EXPECT_TRUE(has_text("All refs"));
}

}  // namespace
}  // namespace tesk::presentation::app
