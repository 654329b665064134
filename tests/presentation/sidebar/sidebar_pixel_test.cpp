// The sidebar and the filters panel drawn by the offscreen renderer with real fonts, compared
// with stored images. TESK_UPDATE_REFERENCE_IMAGES=1 writes the images instead.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "infrastructure/git_cli/git_cli.hpp"
#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_platform.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/filters/filters_panel.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"
#include "support/pixel_compare.hpp"

namespace tesk::presentation::app {
namespace {

namespace fs = std::filesystem;
using platform::gl::RgbaImage;
using testing::GitRepo;

RgbaImage crop(const RgbaImage& image, ui::Bounds area) {
    return testing::crop(image, static_cast<int>(area.origin.x), static_cast<int>(area.origin.y),
                         static_cast<int>(area.size.width), static_cast<int>(area.size.height));
}

// Font rasterising may differ by a shade at glyph edges.
void expect_matches_reference(const RgbaImage& image, const std::string& name) {
    const auto difference = tesk::testing::compare_with_reference(image, name + ".png", {24, 0.003});
    if (difference == "written") GTEST_SKIP() << "reference image written";
    EXPECT_FALSE(difference.has_value()) << *difference;
}

// A clone two commits behind and one ahead of origin, with a second remote, branches and tags.
struct RemoteFixture {
    GitRepo origin;
    GitRepo clone;
    RemoteFixture() : clone(make_clone(origin)) {
        clone.git({"remote", "add", "mirror", origin.root().string()});
        clone.git({"branch", "feature/graph-lanes"});
        clone.git({"branch", "topic/007"});
        clone.git({"branch", "feature/a-very-long-branch-name-that-does-not-fit"});
        clone.git({"tag", "v0.1.0"});
        clone.commit("local change", {{"b.txt", "local\n"}});
        origin.commit("upstream two", {{"c.txt", "2\n"}});
        origin.commit("upstream three", {{"d.txt", "3\n"}});
        clone.git({"fetch", "-q", "origin"});
        clone.git({"fetch", "-q", "mirror"});
    }
    static GitRepo make_clone(GitRepo& source) {
        source.commit("initial", {{"a.txt", "1\n"}});
        source.git({"tag", "v0.0.1"});
        return GitRepo::clone(source.root().string());
    }
};

class SidebarPixels : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = platform::gl::OffscreenPlatform::create({ui::Size{1280, 800}, 1, {}});
        ASSERT_TRUE(created) << created.error();
        m_platform = *created;
        m_app = std::make_unique<ui::App>(m_platform, 2);
        register_actions(m_app->action_registry());
        m_app->bind_keys(key_bindings());
        TeskArgs args;
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<testing::FakeUpdater>();
        args.repository_arg = m_fixture.clone.root();
        auto opened = m_app->open_window<Tesk>(ui::WindowOptions{}, [&](ui::Window& window, ui::App& app) {
            m_window = &window;
            return Tesk::create(std::move(args), window, app);
        });
        ASSERT_TRUE(opened);
        m_view = *opened->root.upgrade();
        m_app->run_until_parked();
        ASSERT_TRUE(m_view.get().snapshot);
    }

    RgbaImage frame() {
        m_app->run_until_parked();
        auto image = m_platform->render(*m_platform->headless().last_window());
        EXPECT_TRUE(image) << image.error();
        return image ? *image : RgbaImage{};
    }
    Tesk& view() { return m_view.get(); }

    RemoteFixture m_fixture;
    std::shared_ptr<platform::gl::OffscreenPlatform> m_platform;
    std::unique_ptr<ui::App> m_app;
    ui::Window* m_window = nullptr;
    ui::Entity<Tesk> m_view;
};

TEST_F(SidebarPixels, SidebarWithRemotesUpstreamAndExpandedSections) {
    view().expanded_sections = {true, true, true};
    // Chosen for its mark in the sidebar; not due during the test, so no fetch is left running.
    view().auto_fetch = AutoFetch{"origin", "", m_app->clock().monotonic_now() + std::chrono::hours(1), 15};
    view().select_sidebar_reference(*m_app, "refs/remotes/origin/main");
    m_app->run_until_parked();
    view().filters_visible = false;
    view().notify();
    const auto image = frame();
    // A name that fits is drawn whole with real fonts (not cut a hair short of its own width).
    bool whole = false;
    for (const auto& layer : m_window->scene().layers) {
        for (const auto& primitive : layer.primitives) {
            const auto* run = std::get_if<ui::GlyphRun>(&primitive.shape);
            if (run && run->line && run->line->text == "topic/007") whole = true;
        }
    }
    EXPECT_TRUE(whole);
    const auto scroll = m_window->bounds_of("repository-scroll");
    ASSERT_TRUE(scroll);
    // The column: the "References" header above the scroll area, and the right border.
    // The column from the "References" header down, as far as the fixture's rows reach (the
    // rows below the sidebar may change their height without moving it).
    ASSERT_GE(scroll->size.height, 560);
    const ui::Bounds column = ui::Bounds::from_xywh(0, scroll->origin.y - 32, 220, 32 + 560);
    expect_matches_reference(crop(image, column), "sidebar_reference");
}

// A thousand more branches, the sidebar scrolled to the middle of them: the rows in view are
// drawn where a column of all of them would put them, under the header, with the scrollbar thumb
// half-way down.
TEST_F(SidebarPixels, ThousandsOfBranchesScrolledToTheMiddle) {
    const std::string head = m_fixture.clone.head();
    std::string packed = "# pack-refs with: peeled fully-peeled sorted \n";
    for (int i = 0; i < 1000; ++i) packed += head + fmt::format(" refs/heads/topic/many-{:04}\n", i);
    m_fixture.clone.write(".git/packed-refs", packed);
    view().refresh_repository(*m_app);
    m_app->run_until_parked();
    ASSERT_GE(view().snapshot->local_branches.size(), 1000u);
    view().expanded_sections = {true, true, true};
    view().filters_visible = false;
    view().notify();
    (void)frame();
    const auto scroll = m_window->bounds_of("repository-scroll");
    ASSERT_TRUE(scroll);
    // Half-way, plus a part of a row, so that rows are cut at both edges.
    const float middle = view().sidebar_scroll.max_offset().height / 2 + 7;
    view().sidebar_scroll.set_offset({0, -middle});
    view().notify();
    const auto image = frame();
    EXPECT_TRUE(m_window->bounds_of("refs/heads/topic/many-0500").has_value());
    const ui::Bounds column = ui::Bounds::from_xywh(0, scroll->origin.y - 32, 220, 32 + 560);
    expect_matches_reference(crop(image, column), "sidebar_many_references");
}

// The panel alone at a fixed width, so that the regions beside it do not move it.
struct PanelView {
    domain::HistoryFilter input;
    filters::FieldState state;
    ui::FocusHandle focus;
    theme::ThemeColors colors = theme::theme_colors(theme::BUILTIN_THEMES[theme::kDarkFallback]);
    ui::Element render(ui::Window&, ui::App&) {
        return ui::div().size_full().bg(colors.background).text_color(colors.text).font_family("Segoe UI")
            .text_size(ui::px(13))
            .child(ui::div().w(ui::px(760)).flex_col().child(
                filters::filters_panel(colors, input, state, focus, false, ui::WeakEntity<Tesk>{})));
    }
};

TEST(FiltersPanelPixels, FocusedFieldWithItsCaret) {
    auto created = platform::gl::OffscreenPlatform::create({ui::Size{800, 400}, 1, {}});
    ASSERT_TRUE(created) << created.error();
    auto platform = *created;
    ui::App app(platform, 1);
    PanelView panel;
    panel.input.reference = "refs/heads/main";
    panel.input.query = "fix parser";
    panel.input.author = "Ann";
    panel.input.since = "2024-01-01";
    panel.state = filters::FieldState{FilterField::Query, 3, false, true};
    ui::Window* window = nullptr;
    auto opened = app.open_window<PanelView>(ui::WindowOptions{}, [&](ui::Window& w, ui::App& a) {
        window = &w;
        return a.new_entity<PanelView>([&](ui::WeakEntity<PanelView>) { return panel; });
    });
    ASSERT_TRUE(opened);
    app.run_until_parked();
    auto image = platform->render(*platform->headless().last_window());
    ASSERT_TRUE(image) << image.error();
    const auto hint = window->bounds_of_text("Enter to apply · hash:abcdef · filtered graph shows direct visible links");
    ASSERT_TRUE(hint);
    expect_matches_reference(crop(*image, ui::Bounds::from_xywh(0, 0, 760, hint->bottom() + 9)),
                             "filters_panel_reference");
}

}  // namespace
}  // namespace tesk::presentation::app
