// The theme palette open over the main window, drawn offscreen with the real renderer and fonts and
// compared with a stored image of its panel.

#include <gtest/gtest.h>

#include "infrastructure/git_cli/git_cli.hpp"
#include "platform/gl/offscreen_platform.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/pixel_compare.hpp"

namespace tesk::presentation::app {
namespace {

TEST(SearchPalettePixels, TheThemesPaletteWithItsPreview) {
    auto platform = platform::gl::OffscreenPlatform::create({ui::Size{1280, 800}, 1, {}});
    ASSERT_TRUE(platform) << platform.error();
    ui::App app(*platform, 1);
    auto git = std::make_shared<infrastructure::git_cli::GitCli>();
    TeskArgs args;
    args.reader = git;
    args.runner = git;
    args.updater = std::make_shared<testing::FakeUpdater>();
    ui::Window* window = nullptr;
    auto opened = app.open_window<Tesk>({}, [&](ui::Window& w, ui::App& a) {
        window = &w;
        return Tesk::create(std::move(args), w, a);
    });
    ASSERT_TRUE(opened) << opened.error().to_string();
    auto view = *opened->root.upgrade();
    view.get().open_search(*window, search::SearchMode::Themes);
    view.get().search_palette->selected = 4;  // Tokyo Night, previewed on the whole window
    view.get().notify();
    app.run_until_parked();
    auto panel = window->bounds_of(ui::ElementId("search-panel"));
    ASSERT_TRUE(panel.has_value());
    auto image = (*platform)->render(*(*platform)->headless().last_window());
    ASSERT_TRUE(image) << image.error();
    // The panel with a margin of the dimmed, previewed window around it.
    const auto cut = testing::crop(*image, static_cast<int>(panel->origin.x) - 20, static_cast<int>(panel->origin.y) - 10,
                                   static_cast<int>(panel->size.width) + 40, static_cast<int>(panel->size.height) + 20);
    const auto difference = testing::compare_with_reference(cut, "search_palette_themes.png");
    if (difference == "written") GTEST_SKIP() << "reference image written";
    EXPECT_FALSE(difference.has_value()) << *difference;
}

}  // namespace
}  // namespace tesk::presentation::app
