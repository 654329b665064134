/*
 * Decides when the release notes open after an update, and how their window behaves. The version
 * comparison and the splitting of the notes into rows are tested as plain functions, the window on
 * a headless platform, and the first-frame check with a main window and a session. That check
 * compares the recorded highest version with the running one, opens the notes if the running one
 * is newer, and updates the record. The second fixture builds on the first, so both work with the
 * same app and platform.
 */
#include "presentation/whats_new/whats_new.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "domain/build_settings.hpp"
#include "domain/version.hpp"
#include "infrastructure/session_store/session_store.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/whats_new/release_notes.hpp"
#include "presentation/whats_new/version_check.hpp"
#include "support/fake_updater.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::whats_new {
namespace {

// `fallback` decides only when the saved version is missing or cannot be parsed, as with
// "yesterday" or "0.2", which lacks its third number. A current version that cannot be parsed
// gives false even with a fallback of true.
TEST(IsNewerVersion, ComparesBySemanticVersionPrecedence) {
    struct Case {
        std::optional<std::string_view> saved;
        std::string_view current;
        bool fallback;
        bool expected;
    };
    // A pre-release ranks below its release, so 0.2.13-beta.1 to 0.2.13 is an update. Build
    // metadata counts too: build.2 is newer than build.1, although the precedence rules of
    // Semantic Versioning leave it out.
    const Case cases[] = {
        {"0.2.12", "0.2.13", false, true},
        {"0.2.13-beta.1", "0.2.13", false, true},
        {"0.2.13", "0.2.13", true, false},
        {"0.3.0", "0.2.13", true, false},
        {"0.2.9", "0.2.13", false, true},  // numbers, not text
        {"0.2.13+build.1", "0.2.13+build.2", false, true},
        {std::nullopt, "0.2.13", true, true},
        {std::nullopt, "0.2.13", false, false},
        {"yesterday", "0.2.13", true, true},
        {"0.2", "0.2.13", false, false},
        {"0.2.12", "not a version", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_newer_version(c.saved, c.current, c.fallback), c.expected)
            << c.saved.value_or("(none)") << " -> " << c.current;
    }
}

TEST(ReleaseNotes, FiveLinesMakeFiveBulletRows) {
    // The exact size pins the built-in text, so an edit to the notes has to change this number as
    // well, and the row count below if it adds or removes a line.
    EXPECT_EQ(kReleaseNotes.size(), 1009u);
    const auto colors = theme::theme_colors(theme::BUILTIN_THEMES[0]);
    EXPECT_EQ(release_notes_rows(kReleaseNotes, colors).size(), 5u);
    // "\r\n" is one line break: counted as two it would give a third, empty row.
    EXPECT_EQ(release_notes_rows("a\r\nb", colors).size(), 2u);
}

class WhatsNewTest : public ::testing::Test {
protected:
    WhatsNewTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {
        // These tests open and close the release-notes window without a main window beside it.
        m_app.set_quit_when_last_window_closes(false);
    }

    // Finds windows by the type of their root, so a main window opened by a derived test is not
    // counted.
    std::vector<ui::WindowHandle<WhatsNew>> open_windows() { return m_app.windows_with_root<WhatsNew>(); }

    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
};

// The two requests pass different themes, so the background tells whether the open window was kept
// or rebuilt. Only after it has been closed does a request build a new one, with the light
// colours.
TEST_F(WhatsNewTest, ASecondRequestActivatesTheOpenWindow) {
    const auto dark = theme::theme_colors(theme::BUILTIN_THEMES[0]);
    const auto light = theme::theme_colors(theme::BUILTIN_THEMES[1]);
    open_whats_new(dark, m_app);
    m_app.run_until_parked();
    ASSERT_EQ(open_windows().size(), 1u);
    ui::Window* window = m_app.window(open_windows()[0].id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "What's New in Tesk");
    // The same window seen from the platform: `window` is asked for what was drawn, `headless`
    // takes the clicks and the active state.
    auto* headless = m_platform->windows().back();
    // Made inactive first, or the check for being active below would pass without the second
    // request doing anything.
    headless->set_active(false);

    open_whats_new(light, m_app);
    m_app.run_until_parked();
    ASSERT_EQ(open_windows().size(), 1u);
    EXPECT_TRUE(headless->is_active()) << "the open window came to the front";
    // The open window keeps the colours it opened with.
    auto root = open_windows()[0].root.upgrade();
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->get().colors().background, dark.background);

    EXPECT_TRUE(window->bounds_of_text(fmt::format("What's New in Tesk {}", domain::kProgramVersion)));
    auto close = window->bounds_of(ui::ElementId("close-notes"));
    ASSERT_TRUE(close.has_value());
    headless->click(close->center());
    m_app.run_until_parked();
    EXPECT_TRUE(open_windows().empty());

    open_whats_new(light, m_app);
    m_app.run_until_parked();
    ASSERT_EQ(open_windows().size(), 1u);
    EXPECT_EQ(open_windows()[0].root.upgrade()->get().colors().background, light.background);
}

TEST_F(WhatsNewTest, TheChangelogLinkOpensThePageAtThisVersion) {
    open_whats_new(theme::theme_colors(theme::BUILTIN_THEMES[0]), m_app);
    m_app.run_until_parked();
    ui::Window* window = m_app.window(open_windows()[0].id);
    auto link = window->bounds_of(ui::ElementId("changelog"));
    ASSERT_TRUE(link.has_value());
    m_platform->windows().back()->click(link->center());
    m_app.run_until_parked();
    EXPECT_EQ(m_platform->fake_urls().opened,
              std::vector<std::string>{fmt::format("{}#v{}", domain::build_settings::kChangeLogUrl,
                                                   domain::kProgramVersion)});
}

// The first-frame check with a real session file.
class WhatsNewCheckTest : public WhatsNewTest {
protected:
    // The session state is handed over in memory, with `highest` as the recorded version, so no
    // file has to be written first. Unlike the helper of the update tests this one does not
    // settle, so the caller runs the app after starting the check. Another call replaces m_view.
    app::Tesk& open(std::optional<std::string> highest) {
        domain::SessionState state;
        state.highest_version = std::move(highest);
        app::TeskArgs args;
        args.open_last = false;
        args.updater = std::make_shared<testing::FakeUpdater>();
        args.session = app::SessionSlot{std::make_unique<infrastructure::session_store::SessionFile>(m_file), state};
        auto opened = m_app.open_window<app::Tesk>({}, [&](ui::Window& window, ui::App& app) {
            return app::Tesk::create(std::move(args), window, app);
        });
        EXPECT_TRUE(opened.has_value());
        m_view = *opened->root.upgrade();
        return m_view.get();
    }
    // Declared before m_file, whose path is built from it.
    testing::TempDir m_dir{"whats-new"};
    std::filesystem::path m_file = m_dir.path() / "session.json";
    ui::Entity<app::Tesk> m_view;
};

// `after_update` settles the cases where the record cannot be compared: with no record or
// "garbage", the notes open only if it is true. The record never goes down, so "99.0.0" stays. An
// unreadable one is replaced only when the notes open, while a missing one is filled in either
// way.
TEST_F(WhatsNewCheckTest, DecidesByTheRecordedVersion) {
    const std::string version(domain::kProgramVersion);
    struct Case {
        std::optional<std::string> highest;
        bool after_update;
        bool opens;
        std::optional<std::string> recorded;
    };
    const Case cases[] = {
        {std::nullopt, false, false, version},  // first run: recorded quietly
        {std::nullopt, true, true, version},    // first run started by the updater
        {version, true, false, version},        // same version again
        {"0.0.1", false, true, version},        // after an update from a lower version
        {"99.0.0", false, false, "99.0.0"},     // a newer version ran before
        {"garbage", false, false, "garbage"},   // an unreadable record stays
        {"garbage", true, true, version},
    };
    for (const auto& c : cases) {
        // Notes left open by the row before would be counted in this one, or be activated instead
        // of a new window opening. The app runs once more so that the closing is complete.
        for (const auto& w : open_windows()) {
            if (ui::Window* window = m_app.window(w.id)) window->close();
        }
        m_app.run_until_parked();
        auto& view = open(c.highest);
        view.check_whats_new(m_app, c.after_update);
        m_app.run_until_parked();
        EXPECT_EQ(open_windows().size(), c.opens ? 1u : 0u) << c.highest.value_or("(none)");
        EXPECT_EQ(view.session->state.highest_version, c.recorded) << c.highest.value_or("(none)");
    }
}

TEST_F(WhatsNewCheckTest, ClosingTheMainWindowQuitsWithWhatsNewStillOpen) {
    // "0.0.1" is lower than the running version, so the notes open without the updater's flag.
    auto& view = open("0.0.1");
    view.check_whats_new(m_app, false);
    m_app.run_until_parked();
    ASSERT_EQ(open_windows().size(), 1u);
    const auto main_windows = m_app.windows_with_root<app::Tesk>();
    ASSERT_EQ(main_windows.size(), 1u);
    m_app.window(main_windows.front().id)->request_close();
    m_app.run_until_parked();
    // The fixture turned off quitting with the last window, and the notes are still open here, so
    // the quit must come from the closing of the main window itself.
    EXPECT_TRUE(m_app.is_quitting()) << "What's New does not keep the program running";
}

}  // namespace
}  // namespace tesk::presentation::whats_new
