// The operation panels drawn offscreen with the real renderer and fonts, compared with stored
// images. TESK_UPDATE_REFERENCE_IMAGES=1 rewrites the stored images instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/gl/image_file.hpp"
#include "support/ui/offscreen_view.hpp"
#include "presentation/app/tesk.hpp"
#include "support/pixel_compare.hpp"
#include "presentation/operations/operation_panels.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/app.hpp"

namespace tesk::presentation::operations {
namespace {

namespace fs = std::filesystem;


// The theme is fixed by name, because the stored images hold the exact colours.
theme::ThemeColors colors() { return theme::theme_colors(theme::theme_by_name(std::string_view("One Dark"), theme::kDarkFallback)); }

// The window's root as the main view draws it: background, text colour, font and size.
ui::Div root(const theme::ThemeColors& c) {
    // The font family and size are part of the stored images too, so a change here alters the text
    // in each of them.
    return ui::div().size_full().flex_col().bg(c.background).text_color(c.text).font_family("Segoe UI").text_size(ui::px(13));
}

// Renders `body` in a window of `size` and compares it with the stored image `name`.
void expect_matches(const std::string& name, ui::Size size, std::function<ui::Element()> body) {
    // The body is moved into the callback and builds its elements when the renderer asks for them,
    // so whatever it uses must be captured by value.
    auto image = test::render_offscreen(size, [body = std::move(body)](ui::Window&, ui::App&) { return body(); });
    ASSERT_TRUE(image) << image.error();

    // An empty result means the images match. "written" has to be tested before the general case,
    // or rewriting an image would be reported as a failure. The skip returns from this helper, not
    // from its caller, so the tests call it last.
    const auto difference = testing::compare_with_reference(*image, name);
    if (difference == "written") GTEST_SKIP() << "reference image written: " << name;
    if (difference) ADD_FAILURE() << *difference;
}

// Plain data in place of a repository on disk: the panels draw from the snapshot, so the path need
// not exist.
domain::RepositorySnapshot sample_snapshot() {
    domain::RepositorySnapshot snapshot;
    snapshot.root = "/work/projects/tesk";
    snapshot.branch = "main";
    snapshot.head = std::string(40, 'a');
    return snapshot;
}

TEST(OperationPanelsPixels, ConfirmationWithANameBox) {
    const auto c = colors();
    app::ContextMenu menu;
    menu.snapshot = sample_snapshot();
    menu.target = "3f9a1c27d04be5a8c61f0e2d7b9c4a18e5f60d3b";
    menu.label = "3f9a1c27d04b";
    menu.kinds = {domain::OperationKind::CreateBranch};
    // `pending` holds the kind as a small integer, hence the cast. Setting it selects the
    // confirmation panel instead of the list of operations.
    menu.pending = static_cast<std::uint8_t>(domain::OperationKind::CreateBranch);
    menu.name = "feature/login";
    menu.position = {24, 20};
    // `[=]` copies the menu and the colours into the body. The empty braces stand for the
    // handlers, which a still image does not need.
    expect_matches("operations_confirmation.png", {440, 280},
                   [=] { return root(c).child(context_menu_overlay(menu, c, {})); });
}

// `pending` is left at its default, so the list is drawn. The label "origin/main" differs from the
// target "origin", as it does for the remote that holds the upstream.
TEST(OperationPanelsPixels, OperationListOfTheUpstreamRemote) {
    const auto c = colors();
    app::ContextMenu menu;
    menu.snapshot = sample_snapshot();
    menu.target = "origin";
    menu.label = "origin/main";
    menu.kinds = {domain::OperationKind::Fetch, domain::OperationKind::Pull, domain::OperationKind::Push};
    menu.position = {24, 20};
    expect_matches("operations_remote_list.png", {320, 240},
                   [=] { return root(c).child(context_menu_overlay(menu, c, {})); });
}

TEST(OperationPanelsPixels, ConflictDetailsWithTheSummaryAndAnError) {
    const auto c = colors();
    domain::OperationState rebase{"rebase", {"src/app/main.cpp", "src/domain/lane.cpp", "README.md"}};
    // The line break gives the output panel more than one line of error text to lay out.
    const app::StatusLine status{true, "Conflict during git rebase. Resolve and stage the files, then run git rebase "
                                       "--continue, or run git rebase --abort.\nCONFLICT (content): Merge conflict in "
                                       "README.md"};
    expect_matches("operations_conflict_details.png", {640, 300}, [=] {
        // The growing spacer takes up the free height, which keeps the output at the top and
        // pushes the conflict details and the bar to the bottom. The bar is built by hand to give
        // the summary a 24 px strip to sit in.
        return root(c)
            .child(git_output_panel(status, false, c, {}))
            .child(ui::div().flex_1())
            .child(conflict_details_panel(rebase, c))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_end()
                       .h(ui::px(24))
                       .px(ui::rems(0.75f))
                       .bg(c.title_bar)
                       .border_t(1)
                       .border_color(c.border)
                       .text_size(ui::px(12))
                       .child(conflict_summary(rebase, true, c, {})));
    });
}

}  // namespace
}  // namespace tesk::presentation::operations
