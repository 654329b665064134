/*
 * Builds an app on a headless platform and gives tests direct access to the view, its window and
 * simulated input. open() has to come first, because it sets the window and view that the other
 * helpers use. The helpers settle the app around their input, so bounds come from the current
 * layout and a test sees the effect of a click or key as soon as the call returns.
 */
#pragma once
// The main view in a headless app with one window, for the tests of the window's frame.

#include <memory>
#include <stdexcept>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app::testing {

class FrameHarness {
public:
    // Both parameters must refer to the same platform: the shared pointer keeps it alive for the
    // app, and the reference gives access to the headless input.
    explicit FrameHarness(std::shared_ptr<ui::Platform> platform, ui::headless::HeadlessPlatform& headless)
        : m_platform(std::move(platform)), m_headless(headless), m_app(m_platform) {
        register_actions(m_app.action_registry());
        m_app.bind_keys(key_bindings());
    }
    FrameHarness() : FrameHarness(make_headless()) {}

    Tesk& open(TeskArgs args = {}) {
        // A reader supplied by the test is kept, together with its runner. The updater below is
        // replaced in either case.
        if (!args.reader) {
            auto git = std::make_shared<infrastructure::git_cli::GitCli>();
            args.reader = git;
            args.runner = git;
        }
        args.updater = std::make_shared<tesk::testing::FakeUpdater>();
        ui::WindowOptions options;
        options.title = "Tesk";
        // Read before the callback moves args away.
        options.system_title_bar = !args.open_last;
        auto opened = m_app.open_window<Tesk>(options, [&](ui::Window& window, ui::App& app) {
            m_window = &window;
            return Tesk::create(std::move(args), window, app);
        });
        // Throws because a gtest ASSERT cannot be used in a function that returns a value.
        if (!opened) throw std::runtime_error(opened.error().to_string());
        m_view = *opened->root.upgrade();
        settle();
        return m_view.get();
    }

    Tesk& view() { return m_view.get(); }
    ui::Window& window() { return *m_window; }
    ui::App& app() { return m_app; }
    ui::headless::HeadlessWindow& input() { return *m_headless.last_window(); }
    ui::headless::HeadlessPlatform& headless() { return m_headless; }
    // Runs what is pending and draws the frames that were asked for.
    void settle() { m_app.run_until_parked(); }

    // Settles first so that the element is laid out by the latest state, and throws when no such
    // element was drawn.
    ui::Point center_of(const ui::ElementId& id) {
        settle();
        auto b = m_window->bounds_of(id);
        if (!b) throw std::runtime_error("no element " + id.to_string());
        return b->center();
    }
    ui::Bounds bounds_of(const ui::ElementId& id) {
        settle();
        auto b = m_window->bounds_of(id);
        if (!b) throw std::runtime_error("no element " + id.to_string());
        return *b;
    }
    void hover(const ui::ElementId& id) {
        input().mouse_move(center_of(id));
        settle();
    }
    void click(const ui::ElementId& id) {
        input().click(center_of(id));
        settle();
    }
    void press(std::string_view key) {
        // Pending work is finished before the key too, so the key meets the current state and
        // focus.
        settle();
        input().key_down(key);
        settle();
    }

private:
    // p is copied rather than moved, since the second argument dereferences it in the same call.
    explicit FrameHarness(std::shared_ptr<ui::headless::HeadlessPlatform> p) : FrameHarness(p, *p) {}
    static std::shared_ptr<ui::headless::HeadlessPlatform> make_headless() {
        return std::make_shared<ui::headless::HeadlessPlatform>();
    }

    // The order of the members matters: the app is built from m_platform and so comes after it,
    // and m_view is released before the app and the platform are.
    std::shared_ptr<ui::Platform> m_platform;
    ui::headless::HeadlessPlatform& m_headless;
    ui::App m_app;
    ui::Window* m_window = nullptr;
    ui::Entity<Tesk> m_view;
};

}  // namespace tesk::presentation::app::testing
