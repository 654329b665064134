// The update status in the title bar and the What's New window, drawn offscreen with the real
// renderer and fonts and compared with stored images.

#include <gtest/gtest.h>

#include "infrastructure/git_cli/git_cli.hpp"
#include "platform/gl/offscreen_platform.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/title_bar/title_bar.hpp"
#include "presentation/whats_new/whats_new.hpp"
#include "support/fake_updater.hpp"
#include "support/pixel_compare.hpp"

namespace tesk::presentation::app {
namespace {

using domain::AvailableUpdate;
using domain::UpdateState;

// The comparison gives an empty optional on a match, the text "written" when a reference was
// stored, and otherwise a description of the difference. GTEST_SKIP marks the test as skipped but
// returns from this helper alone, so a caller's loop still goes on to its next image.
void expect_matches(const platform::gl::RgbaImage& image, const std::string& name) {
    const auto difference = testing::compare_with_reference(image, name);
    if (difference == "written") GTEST_SKIP() << "reference image written: " << name;
    EXPECT_FALSE(difference.has_value()) << *difference;
}

TEST(UpdatePixels, TheTitleBarShowsProgressAndTheUpdateButtons) {
    auto platform = platform::gl::OffscreenPlatform::create({ui::Size{1280, 800}, 1, {}});
    ASSERT_TRUE(platform) << platform.error();
    ui::App app(*platform, 1);
    auto git = std::make_shared<infrastructure::git_cli::GitCli>();
    TeskArgs args;
    args.reader = git;
    args.runner = git;
    args.updater = std::make_shared<testing::FakeUpdater>();
    // The lambda captures args by reference and moves it into create, so it must run no more than
    // once and while args is still in scope.
    auto opened = app.open_window<Tesk>({}, [&](ui::Window& window, ui::App& a) {
        return Tesk::create(std::move(args), window, a);
    });
    ASSERT_TRUE(opened) << opened.error().to_string();
    auto view = *opened->root.upgrade();
    const std::pair<UpdateState, const char*> cases[] = {
        {UpdateState::downloading(42), "update_status_downloading.png"},
        {UpdateState::downloaded("0.3.0"), "update_status_downloaded.png"},
        {UpdateState::ready_to_install(AvailableUpdate::installer("0.3.0")), "update_status_ready.png"},
    };
    // One window serves all three states. Setting the field does not by itself ask for a redraw
    // here, so notify and the run until parked come before rendering; otherwise the image could
    // still show the previous state.
    for (const auto& [state, name] : cases) {
        view.get().update_state = state;
        view.get().notify();
        app.run_until_parked();
        auto image = (*platform)->render(*(*platform)->headless().last_window());
        ASSERT_TRUE(image) << image.error();
        // The crop keeps rows from 0 down to the title bar height, so the content below it cannot
        // affect the comparison.
        expect_matches(testing::crop_rows(*image, 0, static_cast<int>(title_bar::kHeight)), name);
    }
}

TEST(UpdatePixels, TheWhatsNewWindow) {
    auto platform = platform::gl::OffscreenPlatform::create({ui::Size{540, 360}, 1, {}});
    ASSERT_TRUE(platform) << platform.error();
    ui::App app(*platform, 1);
    whats_new::open_whats_new(theme::theme_colors(theme::BUILTIN_THEMES[0]), app);
    app.run_until_parked();
    // No main window is opened in this test, so the last window is the release-notes one.
    auto image = (*platform)->render(*(*platform)->headless().last_window());
    ASSERT_TRUE(image) << image.error();
    expect_matches(*image, "whats_new_window.png");
}

}  // namespace
}  // namespace tesk::presentation::app
