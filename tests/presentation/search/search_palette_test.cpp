/*
 * Drives the search palette in a complete application on a headless platform, with keys and clicks
 * sent to the window as a user would send them. Each test calls open first, then opens the palette
 * by shortcut or open_search, and settles before reading the outcome. State comes from
 * view().search_palette, which is empty when the palette is closed, and from the text and bounds
 * the window laid out. Accepting a theme is followed as far as the session file on disk.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/session_store/session_store.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/search/search_texts.hpp"
#include "support/fake_updater.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app {
namespace {

using search::SearchMode;

class SearchPaletteTest : public ::testing::Test {
protected:
    // Actions and key bindings are in place before a window opens, because the tests reach the
    // palette through the real shortcuts.
    SearchPaletteTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {
        register_actions(m_app.action_registry());
        m_app.bind_keys(key_bindings());
    }

    // The theme name goes straight into the starting session state rather than through a file;
    // without one, the state names no theme.
    Tesk& open(std::optional<std::string> theme_name = std::nullopt) {
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        domain::SessionState state;
        state.theme = std::move(theme_name);
        TeskArgs args;
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<testing::FakeUpdater>();
        args.session = SessionSlot{std::make_unique<infrastructure::session_store::SessionFile>(m_file), state};
        auto opened = m_app.open_window<Tesk>({}, [&](ui::Window& window, ui::App& app) {
            // The window is handed out only to this callback, so its address is kept here for
            // later layout queries.
            m_window = &window;
            return Tesk::create(std::move(args), window, app);
        });
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(opened.has_value());
        m_view = *opened->root.upgrade();
        settle();
        return m_view.get();
    }
    Tesk& view() { return m_view.get(); }
    void settle() { m_app.run_until_parked(); }
    // The platform's side of the window, which takes input; m_window is the side that answers
    // layout questions.
    ui::headless::HeadlessWindow& input() { return *m_platform->last_window(); }
    // Sends the press only. A test that depends on the release has to call key_up itself.
    void keys(std::string_view keystroke, std::optional<std::string> typed = std::nullopt) {
        input().key_down(keystroke, std::move(typed));
        settle();
    }
    // The labels in list order. The palette must be open, as the optional is read without a check.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& r : view().search_palette->results)
            out.push_back(r.is_theme() ? std::string(r.theme.name) : r.item.label);
        return out;
    }

    // The order of these members matters: m_file is built from m_dir and m_app from m_platform,
    // and destruction in reverse releases the view before the application.
    testing::TempDir m_dir{"palette"};
    std::filesystem::path m_file = m_dir.path() / "session.json";
    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    ui::Window* m_window = nullptr;
    ui::Entity<Tesk> m_view;
};

TEST_F(SearchPaletteTest, ShiftShiftOpensSearchEverywhereWithThemesFirstAndNoQuit) {
    open();
    keys("shift");
    // The release between the two presses makes the second one a new press and not a key held
    // down.
    input().key_up("shift");
    keys("shift");
    ASSERT_TRUE(view().search_palette.has_value());
    EXPECT_EQ(view().search_palette->mode, SearchMode::SearchEverywhere);
    const auto listed = rows();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "Themes…");
    for (const auto& label : listed) {
        EXPECT_NE(label, "Quit");
        EXPECT_NE(label, "Search Everywhere…");
    }
    EXPECT_TRUE(m_window->bounds_of(ui::ElementId("search-panel")).has_value());
    EXPECT_TRUE(m_window->bounds_of_text("Search actions and themes…").has_value());
}

TEST_F(SearchPaletteTest, EveryKeyIsConsumedWhileOpen) {
    open();
    const bool sidebar = view().sidebar_visible;
    view().open_search(*m_window, SearchMode::SearchEverywhere);
    settle();
    keys("ctrl-b");  // the sidebar binding must not see it
    EXPECT_EQ(view().sidebar_visible, sidebar);
    // Each of these letters takes two bytes in UTF-8, so the query must be built from whole typed
    // characters.
    for (const char* k : {"н", "щ", "к"}) keys(k, std::string(k));
    EXPECT_EQ(view().search_palette->query, "нщк");
    EXPECT_TRUE(m_window->bounds_of_text("нщк│").has_value());
    // The query is a single word, so deleting a word empties it.
    keys("ctrl-backspace");
    EXPECT_EQ(view().search_palette->query, "");
    keys("escape");
    EXPECT_FALSE(view().search_palette.has_value());
}

TEST_F(SearchPaletteTest, ThemesModePreselectsTheCurrentThemeAndPreviewsTheSelection) {
    open("Dracula Solid");
    keys("ctrl-shift-t");
    ASSERT_TRUE(view().search_palette.has_value());
    EXPECT_EQ(view().search_palette->mode, SearchMode::Themes);
    // With an empty query the rows follow BUILTIN_THEMES, where this theme has index 8.
    EXPECT_EQ(view().search_palette->selected, 8u);
    ASSERT_TRUE(view().previewed_theme().has_value());
    EXPECT_EQ(view().previewed_theme()->name, "Dracula Solid");
    // There are ten rows, so two steps down go from 8 to 9 and then round to 0; the step up below
    // goes back from 0 to 9.
    keys("down");
    keys("down");
    EXPECT_EQ(view().search_palette->selected, 0u) << "down from the last row wraps";
    // The preview changes the colours of the whole frame, while view().theme keeps the accepted
    // theme until Enter.
    EXPECT_EQ(view().frame_colors().background, theme::theme_colors(theme::BUILTIN_THEMES[0]).background);
    keys("up");
    EXPECT_EQ(view().search_palette->selected, 9u);
    keys("escape");
    EXPECT_EQ(view().theme.name, "Dracula Solid") << "closing without accepting changes nothing";
    EXPECT_EQ(view().frame_colors().background, theme::theme_colors(theme::BUILTIN_THEMES[8]).background);
}

TEST_F(SearchPaletteTest, AcceptingAThemeAppliesAndStoresIt) {
    open();
    view().open_search(*m_window, SearchMode::Themes);
    settle();
    for (const char* k : {"n", "o", "r", "d"}) keys(k);
    // Enter accepts the selected row, so the filter must have left exactly this one for the rest
    // to mean anything.
    ASSERT_EQ(rows(), std::vector<std::string>{"Nord Dark"});
    keys("enter");
    EXPECT_FALSE(view().search_palette.has_value());
    EXPECT_EQ(view().theme.name, "Nord Dark");
    // Writes the session out now, so that the separate SessionFile below reads the new choice from
    // disk.
    view().flush_session();
    auto stored = infrastructure::session_store::SessionFile(m_file).load_session();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->theme, "Nord Dark");
    EXPECT_FALSE(stored->light_theme);
}

TEST_F(SearchPaletteTest, EnterWithNoResultsKeepsThePaletteOpen) {
    open();
    view().open_search(*m_window, SearchMode::Themes);
    settle();
    for (const char* k : {"z", "z", "z"}) keys(k);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(m_window->bounds_of_text("No matches").has_value());
    keys("enter");
    EXPECT_TRUE(view().search_palette.has_value());
    // One character goes, "zzz" to "zz", which shows that the palette still takes keys after the
    // refused Enter.
    keys("backspace");
    EXPECT_EQ(view().search_palette->query, "zz");
}

TEST_F(SearchPaletteTest, PasteKeepsTheFirstSixtyFourCharacters) {
    open();
    view().open_search(*m_window, SearchMode::SearchEverywhere);
    settle();
    // Six characters over the limit: 64 are kept and the rest of the paste is dropped. At the
    // limit, a typed character is dropped as well.
    m_platform->fake_clipboard().write_text(std::string(70, 'q'));
    keys("ctrl-v");
    EXPECT_EQ(view().search_palette->query, std::string(64, 'q'));
    keys("w");
    EXPECT_EQ(view().search_palette->query.size(), 64u);
}

TEST_F(SearchPaletteTest, PastedLineBreaksBecomeSpacesAndTheQueryStaysOneLine) {
    open();
    view().open_search(*m_window, SearchMode::SearchEverywhere);
    settle();
    keys("x", "x");
    // The height of a query known to fit on one line, measured first as the yardstick for the
    // pasted one.
    const auto one_line = m_window->bounds_of_text(fmt::format(fmt::runtime(search::kQueryWithCaret), "x"));
    ASSERT_TRUE(one_line.has_value());
    keys("backspace");
    // One break of each kind: a line feed, a CRLF pair and a lone carriage return. The pair must
    // become one space, not two.
    m_platform->fake_clipboard().write_text("side\nby\r\nside\rdiff");
    keys("ctrl-v");
    EXPECT_EQ(view().search_palette->query, "side by side diff");
    const auto shown = m_window->bounds_of_text(fmt::format(fmt::runtime(search::kQueryWithCaret), "side by side diff"));
    ASSERT_TRUE(shown.has_value());
    // A break left in the text would add a line and make this taller.
    EXPECT_EQ(shown->size.height, one_line->size.height);
}

TEST_F(SearchPaletteTest, APressOfAnyButtonOutsideThePanelCloses) {
    open();
    for (const auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle}) {
        // Opened again for each button, since the press before has closed it.
        view().open_search(*m_window, SearchMode::SearchEverywhere);
        settle();
        ASSERT_TRUE(view().search_palette.has_value());
        // Press and release are sent separately so that the button can be chosen.
        input().mouse_down({5, 790}, button);
        input().mouse_up({5, 790}, button);
        settle();
        EXPECT_FALSE(view().search_palette.has_value()) << static_cast<int>(button);
    }
}

TEST_F(SearchPaletteTest, AClickOnARowAcceptsItAndAClickOutsideCloses) {
    open();
    view().open_search(*m_window, SearchMode::SearchEverywhere);
    settle();
    settle();
    // The first row is "Themes…": it reopens the palette in its Themes mode.
    auto row = m_window->bounds_of(ui::ElementId("search-result", 0));
    ASSERT_TRUE(row.has_value());
    input().click(row->center());
    settle();
    // Accepting this row must leave a palette open, in another mode, where accepting a theme
    // closes it.
    ASSERT_TRUE(view().search_palette.has_value());
    EXPECT_EQ(view().search_palette->mode, SearchMode::Themes);

    input().click({5, 790});
    settle();
    EXPECT_FALSE(view().search_palette.has_value());
}

TEST_F(SearchPaletteTest, RefusedWhileAnOperationMenuIsOpen) {
    open();
    // An empty menu is enough, since its presence alone makes open_search refuse.
    view().context_menu = ContextMenu{};
    view().open_search(*m_window, SearchMode::Themes);
    settle();
    EXPECT_FALSE(view().search_palette.has_value());
}

}  // namespace
}  // namespace tesk::presentation::app
