/*
 * Draws the history pane offscreen and checks the pixels, once against a stored image and once for
 * gaps in a lane line. Each test builds its own picture: a fresh repository, a platform with a
 * manual clock, and a view that is handed an already loaded history. Setup errors are kept as
 * text, so a test must find `error()` empty before it calls `render()`. The pixel positions rest
 * on a 32 px header and 26 px rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "history_fixture.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_platform.hpp"
#include "support/fake_updater.hpp"
#include "support/pixel_compare.hpp"

namespace tesk::presentation::history {
namespace {

namespace fs = std::filesystem;

// Only the history pane of a real view, so that the picture follows nothing but the pane.
struct PaneView {
    // Holds the view entity that `render()` draws from; the window's root is this wrapper, not the
    // view itself.
    ui::Entity<app::Tesk> main;
    ui::Element render(ui::Window& window, ui::App& app) {
        app::Tesk& view = main.get();
        const theme::ThemeColors colors = theme::theme_colors(view.theme);
        return ui::div()
            .size_full()
            .flex_col()
            .bg(colors.background)
            .text_color(colors.text)
            .font_family("Segoe UI")
            .text_size(ui::px(13))
            .child(view.render_history_pane(window, app, colors));
    }
};

// The pane with the first rows of the many-lanes fixture, the clock 25 minutes after its newest
// commit.
class HistoryPicture {
public:
    // Stops at the first failure and leaves the reason in `m_error`; `m_app` may then still be
    // null.
    explicit HistoryPicture(ui::Size size) {
        auto created = platform::gl::OffscreenPlatform::create({size, 1, {}});
        if (!created) {
            m_error = created.error();
            return;
        }
        m_platform = *created;
        m_app = std::make_unique<ui::App>(m_platform, 1);
        // Set before the window opens, so that ages shown relative to now come out the same on
        // every run: the newest commit is at 05:00:00Z and the clock reads 05:25:00Z.
        m_platform->headless().manual_clock().set_system(
            std::chrono::system_clock::time_point(std::chrono::seconds(1'704'171'600 + 25 * 60)));
        infrastructure::git_cli::GitCli git;
        auto loaded = infrastructure::history_service::open_history(git, m_repo.root(), 1000, {});
        if (!loaded) {
            m_error = loaded.error();
            return;
        }
        auto opened = m_app->open_window<PaneView>(ui::WindowOptions{}, [&](ui::Window&, ui::App& a) {
            app::TeskArgs args;
            // The view must not load a repository of its own; its history comes only from the
            // snapshot applied below.
            args.open_last = false;
            args.reader = std::make_shared<infrastructure::git_cli::GitCli>();
            args.runner = std::make_shared<infrastructure::git_cli::GitCli>();
            args.updater = std::make_shared<testing::FakeUpdater>();
            auto main = a.new_entity<app::Tesk>(
                [&](ui::WeakEntity<app::Tesk> self) { return app::Tesk(std::move(self), std::move(args)); });
            // The limit is the one `open_history` was called with, so the view's idea of what was
            // requested agrees with the list. `loaded` is moved from and not used again.
            main.get().apply_repository_snapshot(std::move(*loaded), 1000);
            return a.new_entity<PaneView>([&](ui::WeakEntity<PaneView>) { return PaneView{main}; });
        });
        if (!opened) {
            m_error = opened.error().to_string();
            return;
        }
        m_app->run_until_parked();
    }

    const std::string& error() const { return m_error; }
    Result<platform::gl::RgbaImage> render() {
        return m_platform->render(*m_platform->headless().last_window(), ui::black());
    }

private:
    // Members are built in this order and destroyed in reverse: the repository exists before the
    // constructor body reads it, and the app goes away before its platform reference and the
    // repository do.
    testing::GitRepo m_repo = test::many_lanes_repository();
    std::shared_ptr<platform::gl::OffscreenPlatform> m_platform;
    std::unique_ptr<ui::App> m_app;
    std::string m_error;
};

// Four bytes per pixel, rows from the top; the fourth byte is ignored. The point must lie inside
// the image, as nothing checks it here.
std::array<int, 3> pixel(const platform::gl::RgbaImage& image, int x, int y) {
    const auto* p = &image.pixels[static_cast<std::size_t>((y * image.width + x) * 4)];
    return {p[0], p[1], p[2]};
}

// Header and 30 rows.
constexpr ui::Size kPaneSize{960, 32 + 30 * 26};

TEST(HistoryPixelTest, ThirtyRowsOfAManyLaneHistoryMatchTheStoredImage) {
    HistoryPicture picture(kPaneSize);
    ASSERT_TRUE(picture.error().empty()) << picture.error();
    auto image = picture.render();
    ASSERT_TRUE(image) << image.error();
    const auto difference = tesk::testing::compare_with_reference(*image, "history_pane_reference.png", tesk::testing::kExactDrawing);
    // An empty result means a match, and "written" means there was no comparison but a new
    // reference, which must not count as a pass.
    if (difference == "written") GTEST_SKIP() << "reference image written";
    EXPECT_FALSE(difference.has_value()) << *difference;
}

// Lane 0 runs through every row of the fixture; where two rows meet, the pieces of both overlap,
// so the line is as solid at the boundary as inside a row.
TEST(HistoryPixelTest, StackedRowsJoinWithoutASeam) {
    HistoryPicture picture(kPaneSize);
    ASSERT_TRUE(picture.error().empty()) << picture.error();
    auto image = picture.render();
    ASSERT_TRUE(image) << image.error();
    // The row's padding (8 px) and the lane inset (8 px): lane 0's centre line is x = 16.
    constexpr int kLaneX = 16;
    // x = 3 lies in the row's left padding, where no lane is drawn; y = 175 is the middle of row
    // 5.
    const auto background = pixel(*image, 3, 32 + 26 * 5 + 13);
    auto ink = [&](const std::array<int, 3>& p) {
        // Distance from the background summed over three channels, from 0 to 765, so the test does
        // not depend on the lane's colour.
        return std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]);
    };
    // For row 2 the boundary is y = 84: the sample inside is at 90, and the pixels compared with
    // it are 83, the last of row 1, and 84.
    for (int row = 2; row < 29; ++row) {
        const int boundary = 32 + 26 * row;
        const int inside = boundary + 6;  // between the top edge and the node
        const int solid = ink(pixel(*image, kLaneX, inside));
        // Guards the comparison below: with no line at all, 80% of nothing would pass.
        ASSERT_GT(solid, 60) << "row " << row;
        for (const int y : {boundary - 1, boundary}) {
            EXPECT_GE(ink(pixel(*image, kLaneX, y)), solid * 8 / 10) << "row " << row << " y " << y;
        }
    }
}

}  // namespace
}  // namespace tesk::presentation::history
