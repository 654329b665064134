// The commit on screen drawn offscreen with the real renderer and fonts, compared with stored
// images: the details panel with an open inline diff and the status bar, and the side-by-side
// view of a patch with changed, added and removed runs. TESK_UPDATE_REFERENCE_IMAGES=1 rewrites
// the stored images instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "domain/diff/diff_line_classifier.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"
#include "platform/gl/image_file.hpp"
#include "platform/gl/offscreen_platform.hpp"
#include "support/ui/offscreen_view.hpp"
#include "presentation/app/tesk.hpp"
#include "support/pixel_compare.hpp"
#include "presentation/content/split_frame.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/app.hpp"

namespace tesk::presentation::app {
namespace {

namespace fs = std::filesystem;


// Renders `body` in a window of `size` and compares it with the stored image `name`.
void expect_matches(const std::string& name, ui::Size size, std::function<ui::Element(ui::Window&, ui::App&)> body) {
    // An ASSERT in this helper returns from the helper alone, not from the test that called it.
    // Both tests call it as their last step, so nothing goes on with an image that was not made.
    auto image = test::render_offscreen(size, std::move(body));
    ASSERT_TRUE(image) << image.error();

    // The result is empty when the image matches, "written" when the stored image was replaced,
    // and otherwise a description of the difference. "written" has to be tested first, or the
    // general check below would report a rewritten image as a failure.
    const auto difference = testing::compare_with_reference(*image, name);
    if (difference == "written") GTEST_SKIP() << "reference image written: " << name;
    if (difference) ADD_FAILURE() << *difference;
}

// Three runs of changes with context lines between them: two removed lines against three added
// ones, two lines that are removed without a replacement, and a single added line that starts with
// a tab. The uneven first run leaves one added line with no partner on the left side. Both stored
// images are drawn from this text, so editing it means rewriting them.
constexpr std::string_view kPatch =
    "diff --git a/src/lane.cpp b/src/lane.cpp\n"
    "index 3b18e51..a8f2c10 100644\n"
    "--- a/src/lane.cpp\n"
    "+++ b/src/lane.cpp\n"
    "@@ -10,9 +10,10 @@ namespace tesk::domain {\n"
    " // Lanes are assigned from left to right.\n"
    " std::uint64_t first_free_lane(const Lanes& lanes) {\n"
    "-    for (std::size_t i = 0; i < lanes.size(); ++i) {\n"
    "-        if (!lanes[i]) return i;\n"
    "+    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {\n"
    "+        if (!lanes[lane]) return lane;\n"
    "+        // an occupied lane keeps its colour\n"
    "     }\n"
    "     return lanes.size();\n"
    " }\n"
    "-// Unused since the packing rewrite.\n"
    "-int legacy_lane_count = 0;\n"
    " \n"
    " void release_lane(Lanes& lanes, std::uint64_t lane) {\n"
    "+\tlanes[lane].reset();\n"
    " }\n"
    "\\ No newline at end of file\n";

// A main view outside any window holding a selected commit with its details and open patch.
Tesk sample_view() {
    // The view gets no reader and no repository. Whatever the render functions read is set by hand
    // below, which keeps the images independent of git and of load timing.
    TeskArgs args;
    args.open_last = false;
    Tesk view({}, std::move(args));
    // The theme is fixed by name because the tests take their colours from view->theme, and
    // another theme would change both images.
    view.theme = theme::theme_by_name(std::string_view("One Dark"), theme::kDarkFallback);
    domain::RepositorySnapshot snapshot;
    snapshot.root = "/work/projects/tesk";
    snapshot.branch = "main";
    snapshot.head = "5d0c4e8a91f37b2c6e4d8a0f1b3c5e7d9f2a4c6e";
    view.snapshot = snapshot;
    // The id equals snapshot.head, and the two parents make this a merge commit.
    domain::Commit commit{"5d0c4e8a91f37b2c6e4d8a0f1b3c5e7d9f2a4c6e",
                          {"a7c3e9f1b5d2048c6e8a0b2d4f6e8c0a2b4d6f8e", "1e3c5a7b9d0f2e4c6a8b0d2f4e6c8a0b2d4f6e8c"},
                          "Ada Lovelace",
                          "ada@example.com",
                          "2024-03-14T09:26:53+01:00",
                          "Merge lane packing"};
    view.history_page =
        std::make_shared<const domain::LoadedCommits>(domain::LoadedCommits{domain::CommitList({commit}), true});
    // The graph gets one row for the one commit in history_page. The row carries the branch
    // labels, and lane_count is set by hand because no layout step runs here.
    domain::GraphRow row;
    row.decorations = {{"HEAD -> main", domain::DecorationKind::Head}, {"origin/main", domain::DecorationKind::RemoteBranch}};
    view.graph = domain::CommitGraph();
    view.graph.push_back(row);
    view.graph.lane_count = 1;
    // The selection is held as an id, not as a position, so it has to be the id of the commit
    // placed in history_page above.
    view.selected_commit = commit.id;
    // The files cover four kinds of change. The renamed one carries its old path as the second
    // value, while the others leave it empty.
    view.commit_details = domain::CommitDetails{
        "Merge lane packing\n\nLanes are packed from the left and keep their colours.",
        {{"README.md", std::nullopt, domain::ChangeKind::Modified},
         {"docs/graph.md", std::nullopt, domain::ChangeKind::Added},
         {"src/lane.cpp", std::nullopt, domain::ChangeKind::Modified},
         {"src/packing.cpp", "src/old_packing.cpp", domain::ChangeKind::Renamed},
         {"tests/legacy_test.cpp", std::nullopt, domain::ChangeKind::Deleted}}};
    // This is the third file of the list above and also the file kPatch is about, so the selected
    // row, the diff title and the diff lines belong together.
    view.selected_file = domain::ChangedFile{"src/lane.cpp", std::nullopt, domain::ChangeKind::Modified};
    view.diff_content = domain::parse_patch_lines(kPatch);
    return view;
}

TEST(CommitViewPixels, DetailsPanelWithAnOpenInlineDiff) {
    // The view is shared because the lambda is stored in a std::function, which copies what it
    // captures. Each copy then draws the same view and keeps it alive while the window is
    // rendered.
    auto view = std::make_shared<Tesk>(sample_view());
    expect_matches("commit_details_and_diff.png", {900, 560}, [view](ui::Window& w, ui::App& a) -> ui::Element {
        const theme::ThemeColors c = theme::theme_colors(view->theme);
        // The empty flexible box above the diff pane fills the space where the history would be.
        // The details panel stands to the right of both, and the status bar runs below the whole
        // row.
        return ui::div()
            .size_full()
            .flex_col()
            .bg(c.background)
            .text_color(c.text)
            .font_family("Segoe UI")
            .text_size(ui::px(13))
            .child(ui::div()
                       .flex_row()
                       .flex_1()
                       .min_h(ui::px(0))
                       .overflow_hidden()
                       .child(ui::div()
                                  .flex_col()
                                  .flex_1()
                                  .min_w(ui::px(0))
                                  .min_h(ui::px(0))
                                  .child(ui::div().flex_1())
                                  .child(view->render_diff_pane(w, a, c)))
                       .child(view->render_commit_details(w, a, c)))
            .child(view->render_status_bar(w, a, c));
    });
}

TEST(CommitViewPixels, SideBySideViewOfChangedAddedAndRemovedRuns) {
    auto view = std::make_shared<Tesk>(sample_view());
    // split_diff is empty until this call fills it from the state set up in sample_view, so the
    // two assignments below must come after it.
    view->build_split_diff_state();
    // Changes are counted from zero, so 1 marks the second run of kPatch, the two removed lines.
    // Setting it and the column offset explicitly fixes what the image shows, whatever the build
    // step starts with.
    view->split_diff->current_change = 1;
    view->split_diff->column_offset = 0;
    expect_matches("commit_side_by_side.png", {1000, 460}, [view](ui::Window& w, ui::App& a) -> ui::Element {
        const theme::ThemeColors c = theme::theme_colors(view->theme);
        return ui::div()
            .size_full()
            .flex_col()
            .bg(c.background)
            .text_color(c.text)
            .font_family("Segoe UI")
            .text_size(ui::px(13))
            .child(view->render_split_diff_frame(w, a, c))
            .child(view->render_status_bar(w, a, c));
    });
}

}  // namespace
}  // namespace tesk::presentation::app

namespace tesk::presentation::app {
namespace {

// Not a check: draws the whole main window over a real repository, with a selected commit and
// its inline diff, then side by side, into TESK_SCREENSHOT_DIR for a person to look at.
// Run with --gtest_also_run_disabled_tests.
void screenshots_of(const testing::GitRepo& repo, const std::string& file, const std::string& name) {
    // Without the directory there is nowhere to write, so the helper skips before it creates a
    // platform or a window. The skip also returns from this helper alone, so callers must have
    // nothing left to do after it.
    const char* dir = std::getenv("TESK_SCREENSHOT_DIR");
    if (dir == nullptr) GTEST_SKIP() << "TESK_SCREENSHOT_DIR is not set";
    auto platform = platform::gl::OffscreenPlatform::create({{1280, 800}, 1, {}});
    ASSERT_TRUE(platform) << platform.error();
    ui::App app(*platform, 2);
    // The ctrl-d sent near the end reaches the view through these registrations. Without the
    // actions and the key bindings the last image would not show the side-by-side view.
    register_actions(app.action_registry());
    app.bind_keys(key_bindings());
    // One GitCli object serves as both reader and runner, shared by the two arguments.
    auto git = std::make_shared<infrastructure::git_cli::GitCli>();
    TeskArgs args;
    args.repository_arg = repo.root();
    args.reader = git;
    args.runner = git;
    args.updater = std::make_shared<testing::FakeUpdater>();
    // args is captured by reference and moved into the view, so this factory is good for a single
    // call.
    auto opened = app.open_window<Tesk>(ui::WindowOptions{}, [&](ui::Window& w, ui::App& a) {
        return Tesk::create(std::move(args), w, a);
    });
    ASSERT_TRUE(opened);
    // Loading finishes in later tasks. The queue is run until idle after each step, because the
    // next step reads what the previous one loaded and an image taken earlier would show a loading
    // state.
    app.run_until_parked();
    Tesk& view = opened->root.upgrade()->get();
    view.select_commit(app, repo.head());
    app.run_until_parked();
    // std::get throws if the details have not arrived or failed to load. The reference points into
    // the view's own state and is used again for the scroll distance, so no other commit may be
    // selected in between.
    const auto& files = std::get<domain::CommitDetails>(view.commit_details).files;
    const auto found = std::ranges::find_if(files, [&](const domain::ChangedFile& f) { return f.path == file; });
    ASSERT_NE(found, files.end());
    view.open_file_diff(app, *found);
    app.run_until_parked();
    auto& window = *(*platform)->headless().last_window();
    auto inline_image = (*platform)->render(window);
    ASSERT_TRUE(inline_image);
    ASSERT_TRUE(platform::gl::write_png(fs::path(dir) / (name + "_inline.png"), *inline_image));
    // The changed files scrolled by the wheel to about their middle (22 px a file row).
    const auto list = app.window(opened->id)->bounds_of(ui::ElementId("changed-files"));
    // The distance below is half of 22 px for each file. With 2001 files that is 22,011 px, about
    // the middle of the file rows; directory rows are not counted, which is why it is approximate.
    ASSERT_TRUE(list.has_value());
    window.scroll(list->center(), {0, -11.0f * static_cast<float>(files.size())});
    app.run_until_parked();
    auto middle_image = (*platform)->render(window);
    ASSERT_TRUE(middle_image);
    ASSERT_TRUE(platform::gl::write_png(fs::path(dir) / (name + "_files_middle.png"), *middle_image));
    // The file is already open here, so the key turns its inline diff into the side-by-side view.
    window.key_down("ctrl-d");
    app.run_until_parked();
    auto split_image = (*platform)->render(window);
    ASSERT_TRUE(split_image);
    ASSERT_TRUE(platform::gl::write_png(fs::path(dir) / (name + "_split.png"), *split_image));
}

std::string numbered_lines(int count, const std::string& tag) {
    std::string out;
    for (int i = 0; i < count; ++i) out += fmt::format("    value_{} = compute(\"{}\", {});\t// ärger {}\n", i, tag, i * 7, i);
    return out;
}

TEST(CommitViewScreenshots, DISABLED_SmallRepository) {
    testing::GitRepo repo;
    repo.commit("Add the lane code", {{"src/lane.cpp", numbered_lines(40, "a")}, {"README.md", "# Lanes\n"}});
    std::string changed = numbered_lines(40, "a");
    // The length 7 is that of "value_7", and find stops at the first match. With 40 lines the
    // numbers end at 39, so no value_70 can be meant, and one line changes.
    changed.replace(changed.find("value_7"), 7, "renamed_7");
    repo.commit("Rename value 7 and document it\n\nThe body of the message says why.",
                {{"src/lane.cpp", changed}, {"README.md", "# Lanes\n\nPacked from the left.\n"}});
    screenshots_of(repo, "src/lane.cpp", "small");
}

TEST(CommitViewScreenshots, DISABLED_LargeRepository) {
    testing::GitRepo repo;
    std::map<std::string, std::string> first, second;
    // A hundred files go into each of 20 directories: file 1234 becomes
    // src/module_12/file_1234.cpp. Both maps use the same paths with different contents, so the
    // second commit modifies every one of them.
    for (int i = 0; i < 2000; ++i) {
        first[fmt::format("src/module_{:02}/file_{:04}.cpp", i / 100, i)] = fmt::format("int v{} = 0;\n", i);
        second[fmt::format("src/module_{:02}/file_{:04}.cpp", i / 100, i)] = fmt::format("int v{} = 1;\n", i);
    }
    first["big.cpp"] = numbered_lines(20000, "old");
    std::string big = numbered_lines(20000, "old");
    // Replaces one "old", then searches on from 9000 bytes further, which scatters single changed
    // lines about 160 lines apart. The two words are equally long, so positions do not shift, and
    // a start past the end yields npos and ends the loop.
    for (std::size_t at = big.find("old"); at != std::string::npos; at = big.find("old", at + 9000)) big.replace(at, 3, "new");
    second["big.cpp"] = big;
    repo.commit("Generate the tree", first);
    repo.commit("Touch every file", second);
    screenshots_of(repo, "big.cpp", "large");
}

// Lets a plain function act as the root view of a window: open_window needs a type with a render
// method, and this one passes the call on to body.
struct PanelView {
    std::function<ui::Element(ui::Window&, ui::App&)> body;
    ui::Element render(ui::Window& w, ui::App& a) { return body(w, a); }
};

// The details panel alone for a commit touching 100,000 files, at the top of the changed files
// and scrolled by the wheel to their middle.
TEST(CommitViewScreenshots, DISABLED_HundredThousandChangedFiles) {
    const char* dir = std::getenv("TESK_SCREENSHOT_DIR");
    if (dir == nullptr) GTEST_SKIP() << "TESK_SCREENSHOT_DIR is not set";
    auto view = std::make_shared<Tesk>(sample_view());
    // The reference points into the sample view's details, whose five files are replaced before
    // the window is opened and draws them.
    auto& details = std::get<domain::CommitDetails>(view->commit_details);
    details.files.clear();
    for (std::size_t i = 0; i < 100000; ++i) {
        // File 50,020 becomes src/module_050/part_00/file_050020.cpp, since 50020 / 50 is 1000 and
        // 1000 % 20 is 0. Parts hold 50 files and modules 1000.
        details.files.push_back({fmt::format("src/module_{:03}/part_{:02}/file_{:06}.cpp", i / 1000, (i / 50) % 20, i),
                                 std::nullopt, i % 7 == 3 ? domain::ChangeKind::Added : domain::ChangeKind::Modified});
    }
    // Selecting a file near the middle puts the highlighted row into the second image, as a mark
    // that the scroll ended where it should.
    view->selected_file = details.files[50020];
    auto platform = platform::gl::OffscreenPlatform::create({{480, 800}, 1, {}});
    ASSERT_TRUE(platform) << platform.error();
    ui::App app(*platform, 1);
    auto opened = app.open_window<PanelView>(ui::WindowOptions{}, [&](ui::Window&, ui::App& a) {
        return a.new_entity<PanelView>([&](ui::WeakEntity<PanelView>) {
            return PanelView{[view](ui::Window& w, ui::App& a2) -> ui::Element {
                const theme::ThemeColors c = theme::theme_colors(view->theme);
                return ui::div()
                    .size_full()
                    .flex_row()
                    .bg(c.background)
                    .text_color(c.text)
                    .font_family("Segoe UI")
                    .text_size(ui::px(13))
                    .child(ui::div().flex_1())
                    .child(view->render_commit_details(w, a2, c));
            }};
        });
    });
    ASSERT_TRUE(opened) << opened.error().to_string();
    app.run_until_parked();
    auto& window = *(*platform)->headless().last_window();
    auto top = (*platform)->render(window);
    ASSERT_TRUE(top);
    ASSERT_TRUE(platform::gl::write_png(fs::path(dir) / "hundred_thousand_top.png", *top));
    // The scroll below adds up to 1,128,980 px: 50,020 rows of 22 and 1,100 rows of 26, less 60 so
    // that the selected file does not end up above the visible part.
    const auto list = app.window(opened->id)->bounds_of(ui::ElementId("changed-files"));
    ASSERT_TRUE(list.has_value());
    // File 50,020 sits about halfway down: 22 px a file row, directory rows in between.
    window.scroll(list->center(), {0, -50020.0f * 22 - 1100 * 26 + 60});
    app.run_until_parked();
    auto middle = (*platform)->render(window);
    ASSERT_TRUE(middle);
    ASSERT_TRUE(platform::gl::write_png(fs::path(dir) / "hundred_thousand_middle.png", *middle));
}

}  // namespace
}  // namespace tesk::presentation::app
