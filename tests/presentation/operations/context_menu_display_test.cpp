// The context menu on a real window under a private X server: a right-click on a branch of the
// sidebar opens it where the pointer is, and a press outside it closes it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "infrastructure/git_cli/git_cli.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "presentation/app/tesk.hpp"
#include "support/display/x_test_input.hpp"
#include "support/display/xvfb_display.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::app {
namespace {

using namespace std::chrono_literals;

constexpr ui::Point kWindowOrigin{100, 100};

TEST(ContextMenuOnDisplay, RightClickOpensTheMenuAtThePointerAndAPressOutsideClosesIt) {
    testing::GitRepo repo;
    repo.commit("the commit", {{"a.txt", "a\n"}});

    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    auto created = platform::sdl::SdlPlatform::create();
    ASSERT_TRUE(created) << created.error();
    std::shared_ptr<platform::sdl::SdlPlatform> platform = std::move(*created);
    auto input = testing::XTestInput::connect();
    ASSERT_TRUE(input) << input.error();
    auto& pointer = **input;

    ui::App app(platform, 2);
    ui::Entity<Tesk> view;
    ui::Window* window = nullptr;
    std::optional<ui::Point> clicked;
    std::optional<ContextMenu> opened;
    std::optional<ui::Bounds> panel;
    bool closed = false;
    std::vector<ui::Timer> timers;

    // Each step runs on the UI thread a while after the one before, so the X server's events
    // have arrived and a frame has been drawn in between.
    std::vector<std::function<bool()>> steps = {
        // The repository is loaded: show its local branches.
        [&] {
            if (view->busy || !view->snapshot) return false;
            view->expanded_sections[0] = true;
            view->notify();
            return true;
        },
        // The branch's row is on screen: right-click it.
        [&] {
            const auto row = window->bounds_of(ui::ElementId("refs/heads/main"));
            if (!row) return false;
            clicked = ui::Point{row->left() + 40, row->center().y};
            pointer.move_pointer(static_cast<int>(kWindowOrigin.x + clicked->x), static_cast<int>(kWindowOrigin.y + clicked->y));
            pointer.button(3, true);
            pointer.button(3, false);
            return true;
        },
        [&] {
            if (!view->context_menu) return false;
            opened = view->context_menu;
            panel = window->bounds_of("operations");
            if (!panel) return false;
            // A left press well away from the panel.
            pointer.move_pointer(static_cast<int>(kWindowOrigin.x + panel->right() + 150),
                                 static_cast<int>(kWindowOrigin.y + panel->bottom() + 40));
            pointer.button(1, true);
            pointer.button(1, false);
            return true;
        },
        [&] {
            if (view->context_menu) return false;
            closed = !window->bounds_of("operations").has_value();
            return closed;
        },
    };
    std::size_t step = 0;
    int attempts = 0;

    app.run([&](ui::App& a) {
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        TeskArgs args;
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<testing::FakeUpdater>();
        args.repository_arg = repo.root();
        ui::WindowOptions options;
        options.title = "Tesk";
        options.bounds.restore = ui::Bounds::from_xywh(kWindowOrigin.x, kWindowOrigin.y, 900, 600);
        options.system_title_bar = false;
        auto handle = a.open_window<Tesk>(options, [&](ui::Window& w, ui::App& inner) {
            window = &w;
            return Tesk::create(std::move(args), w, inner);
        });
        ASSERT_TRUE(handle) << handle.error().to_string();
        view = *handle->root.upgrade();
        timers.push_back(a.start_repeating(150ms, [&](ui::App& inner) {
            // Bounded: the run ends even when a step never succeeds.
            if (++attempts > 100 || step == steps.size()) {
                inner.quit();
                return;
            }
            if (steps[step]()) ++step;
        }));
    });

    EXPECT_EQ(step, steps.size()) << "stopped at step " << step;
    ASSERT_TRUE(clicked.has_value());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->target, "main");
    EXPECT_EQ(opened->kinds, std::vector<domain::OperationKind>{domain::OperationKind::RenameBranch});
    EXPECT_NEAR(opened->position.x, clicked->x, 1);
    EXPECT_NEAR(opened->position.y, clicked->y, 1);
    ASSERT_TRUE(panel.has_value());
    EXPECT_NEAR(panel->left(), clicked->x, 1) << "the panel opens at the pointer";
    EXPECT_NEAR(panel->top(), clicked->y, 1);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace tesk::presentation::app
