#pragma once
// The main view in a headless window with the real Git back-end, opened on a temporary repository,
// for the tests of the context menus, the operations they run and auto-fetch.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app::test {

class OperationViewTest : public ::testing::Test {
public:
    OperationViewTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {}

    // Opens the main window with no repository.
    Tesk& open_empty() {
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        TeskArgs args;
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<testing::FakeUpdater>();
        ui::WindowOptions options;
        options.title = "Tesk";
        auto opened = m_app.open_window<Tesk>(options, [&](ui::Window& window, ui::App& app) {
            m_window = &window;
            return Tesk::create(std::move(args), window, app);
        });
        EXPECT_TRUE(opened.has_value());
        m_view = *opened->root.upgrade();
        settle();
        return view();
    }

    // Opens the main window on `repo` with `filter` applied and waits for the load.
    Tesk& open(const testing::GitRepo& repo, domain::HistoryFilter filter = {}) {
        open_empty();
        view().load_repository(m_app, repo.root(), kHistoryPageLimit, std::move(filter));
        settle();
        EXPECT_TRUE(view().snapshot.has_value()) << view().error_banner.value_or("");
        return view();
    }

    void reload() {
        view().refresh_repository(m_app);
        settle();
    }

    ui::headless::HeadlessWindow& input() { return *static_cast<ui::headless::HeadlessWindow*>(window().platform_window()); }
    // The bounds of the element with this id, or of this text, in the last frame.
    std::optional<ui::Bounds> bounds(const ui::ElementId& id) {
        settle();
        return window().bounds_of(id);
    }
    bool shows_text(std::string_view text) {
        settle();
        return window().bounds_of_text(text).has_value();
    }
    void click(const ui::ElementId& id) {
        const auto b = bounds(id);
        ASSERT_TRUE(b.has_value()) << id.to_string();
        input().click(b->center());
        settle();
    }

    Tesk& view() { return m_view.get(); }
    ui::Window& window() { return *m_window; }
    ui::App& app() { return m_app; }
    ui::headless::HeadlessPlatform& platform() { return *m_platform; }
    void settle() { m_app.run_until_parked(); }

    void open_commit(const std::string& id) { view().open_commit_menu(window(), m_app, id, {40, 60}); }
    void open_branch(const std::string& name) { view().open_branch_menu(window(), name, {40, 60}); }
    void open_remote(const std::string& name) { view().open_remote_menu(window(), name, {40, 60}); }

    // Chooses `kind` in the open menu, types `name` into its name box and confirms; waits for the
    // operation and the reload that follows it.
    void confirm(domain::OperationKind kind, const std::string& name = "") {
        ASSERT_TRUE(view().context_menu.has_value());
        view().on_operation_button(m_app, kind);
        for (char c : name) key(std::string(1, c), std::string(1, c));
        view().on_confirm_operation(m_app);
        settle();
    }

    // One key press as the menu's key listener receives it.
    void key(const std::string& keystroke, std::optional<std::string> typed = std::nullopt) {
        auto parsed = ui::parse_keystroke(keystroke);
        ASSERT_TRUE(parsed.has_value()) << keystroke;
        // As the backends mark it: typed text is character input unless it is the key's own
        // character under Ctrl, Alt or the platform key.
        const bool character_input = typed && ui::is_character_input(parsed->modifiers, *typed, parsed->key);
        parsed->key_char = std::move(typed);
        view().handle_name_key(ui::KeyDownEvent{*parsed, false, character_input}, window(), m_app);
    }

    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    ui::Window* m_window = nullptr;
    ui::Entity<Tesk> m_view;
};

}  // namespace tesk::presentation::app::test
