/*
 * Checks the structure of the main view's frame: which rows, actions and key listeners its root
 * element carries in a given state, and where the title bar's parts end up. Most tests set fields
 * of the view, call render() and inspect the returned nodes without drawing; the title and title
 * bar tests use the drawn window. The last two tests look at the shared element builders on their
 * own. Children are addressed by index, so a new row in the frame shifts what these tests read.
 */
#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "presentation/elements/builders.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::app {
namespace {

using ui::ElementNode;

// Keeps the order in which the node holds its actions, because the test compares the order as well
// as the names.
std::vector<std::string> action_names(const ElementNode& n) {
    std::vector<std::string> names;
    for (const auto& [name, handler] : n.actions) names.push_back(name);
    return names;
}

// Counts by phase, since capture listeners see a key on its way down to the focused element and
// bubble listeners on its way back up.
std::size_t key_listeners(const ElementNode& n, ui::DispatchPhase phase) {
    return static_cast<std::size_t>(std::ranges::count_if(n.key_down, [&](const auto& l) { return l.phase == phase; }));
}

class FrameLayoutTest : public ::testing::Test {
protected:
    Tesk& open(TeskArgs args = {}) { return h.open(std::move(args)); }
    // Builds a fresh element tree from the view's present fields. The caller has to keep the
    // returned element in a variable while it uses references to its nodes.
    ui::Element render() { return h.view().render(h.window(), h.app()); }
    testing::FrameHarness h;
};

TEST_F(FrameLayoutTest, BareRunRendersOnlyTheBackground) {
    TeskArgs args;
    args.open_last = false;
    open(std::move(args));
    // Taken after opening, so that only the render below is measured.
    const int pushes = h.input().title_pushes();
    ui::Element root = render();
    const ElementNode& n = root.node();
    // With open_last off and no repository given, the root has nothing but its background: no
    // rows, no shortcuts and no listeners.
    EXPECT_TRUE(n.children.empty());
    EXPECT_TRUE(n.actions.empty());
    EXPECT_TRUE(n.key_down.empty());
    EXPECT_TRUE(n.mouse_down.empty());
    EXPECT_FALSE(n.key_context);
    EXPECT_EQ(n.style.background, theme::theme_colors(theme::BUILTIN_THEMES[0]).background);
    EXPECT_EQ(h.input().title_pushes(), pushes) << "the bare run leaves the title alone";
}

TEST_F(FrameLayoutTest, RootCarriesTheFourteenActionsInOrder) {
    open();
    ui::Element root = render();
    // The comparison is exact, so an action added, removed or moved in the root has to be changed
    // here as well.
    EXPECT_EQ(action_names(root.node()),
              (std::vector<std::string>{"tesk::Quit", "tesk::ToggleSplitDiff", "tesk::OpenFileMenu",
                                        "tesk::OpenViewMenu", "tesk::CloseMenu", "tesk::MenuNext",
                                        "tesk::MenuPrevious", "tesk::MenuAccept", "tesk::ToggleSidebar",
                                        "tesk::Themes", "tesk::Search", "tesk::ToggleFilters",
                                        "tesk::OpenRepository", "tesk::RefreshRepository"}));
    const ElementNode& n = root.node();
    EXPECT_EQ(n.style.text.family, "Segoe UI");
    EXPECT_EQ(n.style.text.size, 13);
    EXPECT_EQ(n.focus, h.view().history_focus);
    // Gesture canvas, title bar, main row, status bar.
    ASSERT_EQ(n.children.size(), 4u);
    EXPECT_EQ(n.children[0].node().kind, ui::NodeKind::Canvas);
    EXPECT_EQ(n.children[1].node().style.height, ui::px(36));
    EXPECT_EQ(n.children[2].node().style.flex_grow, 1);
    // A zero minimum lets the main row shrink below the height of its content, so the fixed title
    // and status bars keep their place.
    EXPECT_EQ(n.children[2].node().style.min_height, ui::px(0));
    EXPECT_EQ(n.children[3].node().style.height, ui::px(24));
}

TEST_F(FrameLayoutTest, RowsAppearUnderTheirConditionsInTheirOrder) {
    open();
    Tesk& v = h.view();
    EXPECT_EQ(render().node().children.size(), 4u);
    struct Step {
        const char* what;
        std::function<void(Tesk&)> set;
        std::size_t children;
    };
    // The steps add up: each one keeps what the earlier ones set, and the number is the total so
    // far. A flag without its data adds no row, and the poll error shares the banner's row, so the
    // count stays at 7 until a snapshot with an operation brings the conflict details.
    const std::vector<Step> steps{
        {"usage prompt", [](Tesk& t) { t.usage.prompt_visible = true; }, 5},
        {"git output", [](Tesk& t) { t.set_status("done", false); }, 6},
        {"update notice flag without a notice", [](Tesk& t) { t.update_notice_visible = true; }, 6},
        {"error banner", [](Tesk& t) { t.error_banner = "bad"; }, 7},
        {"poll error behind the banner", [](Tesk& t) { t.poll_error = "gone"; }, 7},
        {"conflict details need an operation", [](Tesk& t) { t.conflict_details_expanded = true; }, 7},
        {"conflict details", [](Tesk& t) {
             t.snapshot = domain::RepositorySnapshot{};
             t.snapshot->operation = domain::OperationState{};
         }, 8},
        {"search palette", [](Tesk& t) { t.search_palette = SearchPalette{}; }, 9},
        {"context menu", [](Tesk& t) { t.context_menu = ContextMenu{}; }, 10},
    };
    for (const auto& step : steps) {
        step.set(v);
        EXPECT_EQ(render().node().children.size(), step.children) << step.what;
    }
    // The context menu's overlay comes right after the gesture canvas; the status bar is
    // followed only by the palette.
    ui::Element root = render();
    const auto& c = root.node().children;
    EXPECT_EQ(c[0].node().kind, ui::NodeKind::Canvas);
    EXPECT_EQ(c[1].node().style.position, ui::Position::Absolute);
    EXPECT_EQ(c[2].node().style.height, ui::px(36));
    // With ten children this is index 8, just before the palette at 9.
    EXPECT_EQ(c[c.size() - 2].node().style.height, ui::px(24));
}

TEST_F(FrameLayoutTest, KeyListenersFollowWhatIsInFront) {
    open();
    Tesk& v = h.view();
    using P = ui::DispatchPhase;
    struct Case {
        const char* what;
        std::function<void(Tesk&)> set;
        std::size_t bubble, capture;
        bool menu_context;
    };
    // The columns are bubble listeners, capture listeners and whether a key context is set. The
    // palette trades the bubble listener for a capture one, so it gets keys first. An open title
    // menu has no listeners and sets a context instead. Usage activity adds a capture listener
    // beside the normal one.
    const std::vector<Case> cases{
        {"history in front", [](Tesk&) {}, 1, 0, false},
        {"side-by-side in front", [](Tesk& t) { t.split_diff = SplitDiffState{}; }, 1, 0, false},
        {"palette swallows keys", [](Tesk& t) { t.search_palette = SearchPalette{}; }, 0, 1, false},
        {"menu open", [](Tesk& t) { t.menu_phase = MenuPhase::Open; }, 0, 0, true},
        {"menu switched by hover", [](Tesk& t) { t.menu_phase = MenuPhase::SwitchedByHover; }, 0, 0, true},
        {"context menu names", [](Tesk& t) { t.context_menu = ContextMenu{}; }, 1, 0, false},
        {"usage activity", [](Tesk& t) { t.usage.enabled = true; }, 1, 1, false},
    };
    for (const auto& c : cases) {
        // The states are cleared before each case, because here, unlike in the row test, a case
        // must not inherit what the one before it put in front.
        v.split_diff.reset();
        v.search_palette.reset();
        v.context_menu.reset();
        v.menu_phase = MenuPhase::Closed;
        v.usage.enabled = false;
        c.set(v);
        ui::Element root = render();
        EXPECT_EQ(key_listeners(root.node(), P::Bubble), c.bubble) << c.what;
        EXPECT_EQ(key_listeners(root.node(), P::Capture), c.capture) << c.what;
        EXPECT_EQ(root.node().key_context.has_value(), c.menu_context) << c.what;
        if (c.menu_context) {
            EXPECT_EQ(*root.node().key_context, "TitleMenu");
        }
        // The mouse listener belongs to usage activity alone, so the count is 1 in the last case
        // and 0 in the others.
        EXPECT_EQ(root.node().mouse_down.size(), v.usage.enabled ? 1u : 0u) << c.what;
    }
}

TEST_F(FrameLayoutTest, WindowTitleIsPushedOnlyWhenItChanges) {
    tesk::testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    TeskArgs args;
    args.repository_arg = repo.root();
    open(std::move(args));
    // The title ends with the repository's folder name, not its full path.
    const std::string expected = "Tesk — " + repo.root().filename().string();
    EXPECT_EQ(h.view().window_title, expected);
    EXPECT_EQ(h.input().title(), expected);
    const int pushes = h.input().title_pushes();
    // Three forced redraws with an unchanged title must not push it again.
    for (int i = 0; i < 3; ++i) {
        h.view().notify();
        h.settle();
    }
    EXPECT_EQ(h.input().title_pushes(), pushes);
}

TEST_F(FrameLayoutTest, FrameColoursFollowTheTheme) {
    open();
    for (const auto& row : theme::BUILTIN_THEMES) {
        // Setting the field is enough here, because render() reads the theme anew on each call.
        h.view().theme = row;
        const theme::ThemeColors colors = theme::theme_colors(row);
        ui::Element root = render();
        const ElementNode& n = root.node();
        EXPECT_EQ(n.style.background, colors.background) << row.name;
        EXPECT_EQ(n.style.text.color, colors.text) << row.name;
        // Index 1 is the title bar as long as no context menu is open; its overlay would take that
        // place.
        const ElementNode& bar = n.children[1].node();
        EXPECT_EQ(bar.style.background, colors.title_bar) << row.name;
        EXPECT_EQ(bar.style.border_color, colors.border) << row.name;
        EXPECT_EQ(bar.style.border_widths.bottom, 1) << row.name;
    }
}

TEST_F(FrameLayoutTest, TitleBarPlacesMarkMenusStretchAndCaptionButtons) {
    open();
    h.settle();
    ui::Window& w = h.window();
    EXPECT_EQ(w.window_control_at({20, 18}), ui::WindowControlArea::Caption) << "product mark";
    EXPECT_EQ(w.window_control_at({70, 18}), ui::WindowControlArea::None) << "the File button beats the caption";
    EXPECT_EQ(w.window_control_at({700, 18}), ui::WindowControlArea::Caption) << "drag stretch";
    // The buttons are 46 px wide and line up from the right edge of the 1280 px window, starting
    // at 1234, 1188 and 1142. The height is 35 because the 36 px bar gives 1 px to its bottom
    // border.
    EXPECT_EQ(h.bounds_of("close"), ui::Bounds::from_xywh(1280 - 46, 0, 46, 35));
    EXPECT_EQ(h.bounds_of("maximize").left(), 1280 - 2 * 46);
    EXPECT_EQ(h.bounds_of("minimize").left(), 1280 - 3 * 46);
    EXPECT_EQ(w.window_control_at(h.center_of("close")), ui::WindowControlArea::Close);
    EXPECT_EQ(w.window_control_at(h.center_of("maximize")), ui::WindowControlArea::Maximize);
    EXPECT_EQ(w.window_control_at(h.center_of("minimize")), ui::WindowControlArea::Minimize);
    EXPECT_TRUE(w.bounds_of_text("\uE922"));
    w.maximize();
    // Asks for a redraw, so that the button is drawn again with the window's new state.
    h.view().notify();
    h.settle();
    EXPECT_TRUE(w.bounds_of_text("\uE923")) << "the restore glyph while maximized";
    EXPECT_FALSE(w.bounds_of_text("\uE922"));
    EXPECT_TRUE(w.bounds_of_text("Open project"));
}

TEST(ElementBuilders, HoverStylesAndTheCloseButton) {
    const ui::Rgba colour = ui::rgb(0x336699);
    ui::HoverStyle s;
    // Each builder returns a function that fills in a HoverStyle. The style is emptied between the
    // calls, so that a value left by one builder cannot pass for the work of the next.
    elements::hover_background(colour)(s);
    EXPECT_EQ(s.background, colour);
    s = {};
    elements::hover_tint(colour)(s);
    EXPECT_EQ(s.background, colour.with_alpha(0.28f));
    s = {};
    elements::hover_underline()(s);
    EXPECT_EQ(s.underline, true);
    s = {};
    elements::title_button_hover("close", colour)(s);
    // The id "close" selects fixed colours and ignores the one passed in; "minimize" uses the
    // passed colour and leaves the text colour unset.
    EXPECT_EQ(s.background, ui::rgb(0xE81120));
    EXPECT_EQ(s.text_color, ui::white());
    s = {};
    elements::title_button_hover("minimize", colour)(s);
    EXPECT_EQ(s.background, colour);
    EXPECT_FALSE(s.text_color);
}

TEST(ElementBuilders, ButtonHeaderAndMonospaceRowsHaveTheirLook) {
    // The index needs at least ten built-in themes.
    const auto colors = theme::theme_colors(theme::BUILTIN_THEMES[9]);
    ui::Element button = elements::action_button("confirm-git", "Confirm", colors);
    const ElementNode& b = button.node();
    EXPECT_EQ(b.id, ui::ElementId("confirm-git"));
    EXPECT_EQ(b.style.padding.top, ui::rems(0.25f));
    EXPECT_EQ(b.style.padding.left, ui::rems(0.5f));
    EXPECT_EQ(b.style.corner_radii, ui::Corners::all(4));
    EXPECT_EQ(b.style.cursor, ui::CursorStyle::PointingHand);
    // Fatal, because the next line reads the optional hover style.
    ASSERT_TRUE(b.hover);
    EXPECT_EQ(b.hover->background, colors.hover);
    ASSERT_EQ(b.children.size(), 1u);
    EXPECT_EQ(b.children[0].node().text, "Confirm");

    ui::Element header = elements::label_row("Tags", colors);
    const ElementNode& l = header.node();
    EXPECT_EQ(l.style.height, ui::px(32));
    // Without shrinking, the header keeps its 32 px even when the column around it runs out of
    // space.
    EXPECT_EQ(l.style.flex_shrink, 0);
    EXPECT_EQ(l.style.align_items, ui::Align::Center);
    EXPECT_EQ(l.style.background, colors.panel);
    EXPECT_EQ(l.style.border_widths.bottom, 1);
    EXPECT_EQ(l.style.border_color, colors.border);

    auto rows = elements::monospace_rows({"a.txt", "b.txt"});
    // One row for each string, in the given order; the size is asserted before the second row is
    // read.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].node().style.text.family, "Consolas");
    EXPECT_EQ(rows[1].node().style.min_height, ui::px(22));
}

}  // namespace
}  // namespace tesk::presentation::app
