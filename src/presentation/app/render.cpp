/*
 * Builds the window's element tree from the view's current state. The colours are settled first,
 * and without open_last the result is a bare background with no listeners or children. Otherwise
 * listeners are attached according to what is open, then the rows are appended from the title bar
 * down to the status bar. Listeners hold a weak reference to the view and pass control to its on_
 * handlers; the fields those change decide which listeners and rows the next render produces.
 */
#include <string>

#include "presentation/app/actions.hpp"
#include "presentation/app/display_name.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/menu/title_menu.hpp"
#include "presentation/title_bar/title_bar.hpp"
#include "presentation/window_gestures/window_gestures.hpp"

namespace tesk::presentation::app {

namespace {

// Wraps a member call for an action listener on the root.
template <class A, class F>
auto act(ui::WeakEntity<Tesk> weak, F f) {
    // A occurs only in the listener's parameter and cannot be deduced, so callers spell it out, as
    // in act<Quit>. The listener is not mutable, so f must be callable as const.
    return [weak, f](const A&, ui::Window& w, ui::App& a) { weak.update([&](Tesk& v) { f(v, w, a); }); };
}

template <class F>
auto key_listener(ui::WeakEntity<Tesk> weak, F f) {
    return [weak, f](const ui::KeyDownEvent& e, ui::Window& w, ui::App& a) {
        weak.update([&](Tesk& v) { f(v, e, w, a); });
    };
}

}  // namespace

theme::ThemeColors Tesk::frame_colors() const {
    // A previewed theme counts only while the search palette is open; with the palette closed, or
    // with no preview, the colours come from the view's own theme.
    if (search_palette) {
        if (auto preview = previewed_theme()) return theme::theme_colors(*preview);
    }
    return theme::theme_colors(theme);
}

// The root is moved into each building step and assigned back. A step that leaves out the
// assignment would lose the element built so far.
ui::Element Tesk::render(ui::Window& window, ui::App& app) {
    // 1. Frame colours.
    const theme::ThemeColors colors = frame_colors();

    // 2. The root.
    auto root = ui::div()
                    .track_focus(history_focus)
                    .size_full()
                    .flex_col()
                    .bg(colors.background)
                    .text_color(colors.text)
                    .font_family("Segoe UI")
                    .text_size(ui::px(13));

    // 3. "--empty" and start-up check runs show the bare background.
    if (!open_last) return root;

    // 4. The window title, pushed only when it changes.
    const std::string wanted = snapshot ? "Tesk — " + folder_display_name(snapshot->root) : "Tesk";
    // window_title remembers the last text pushed. With a snapshot rooted at "/work/demo" the
    // first render sets "Tesk — demo", and later ones compare equal and skip the call until the
    // root changes.
    if (wanted != window_title) {
        window.set_title(wanted);
        window_title = wanted;
    }

    // 5. The Alt-drag gestures come first.
    root = std::move(root).child(window_gestures::resize_gesture_element());

    // 6. Listeners; the key handlers only while their part of the window is in front.
    const ui::WeakEntity<Tesk> weak = m_self;
    // Attached after the early return above, so the bare background answers no action, Quit
    // included.
    root = std::move(root).on_action<Quit>(act<Quit>(weak, [](Tesk& v, ui::Window&, ui::App& a) { v.on_quit(a); }));
    // Both listeners drop the event's content and report only that a left click or a key press
    // happened.
    if (usage.enabled) {
        root = std::move(root)
                   .on_mouse_down(ui::MouseButton::Left,
                                  [weak](const ui::MouseDownEvent&, ui::Window& w, ui::App& a) {
                                      weak.update([&](Tesk& v) { v.on_usage_activity(w, a); });
                                  })
                   .capture_key_down(key_listener(weak, [](Tesk& v, const ui::KeyDownEvent&, ui::Window& w, ui::App& a) {
                       v.on_usage_activity(w, a);
                   }));
    }
    root = std::move(root).on_action<ToggleSplitDiff>(
        act<ToggleSplitDiff>(weak, [](Tesk& v, ui::Window& w, ui::App& a) { v.on_toggle_split_diff(w, a); }));
    // At most one of the next two key handlers is attached. With split_diff set and nothing open
    // it is on_split_diff_key, without split_diff it is on_history_key, and an open palette, title
    // menu or context menu removes both so that keys meant for it do not also move the view
    // behind.
    const bool in_front = !search_palette && menu_phase == MenuPhase::Closed && !context_menu;
    if (in_front && split_diff) {
        root = std::move(root).on_key_down(key_listener(
            weak, [](Tesk& v, const ui::KeyDownEvent& e, ui::Window& w, ui::App& a) { v.on_split_diff_key(e, w, a); }));
    }
    if (in_front && !split_diff) {
        root = std::move(root).on_key_down(key_listener(
            weak, [](Tesk& v, const ui::KeyDownEvent& e, ui::Window& w, ui::App& a) { v.on_history_key(e, w, a); }));
    }
    // The palette takes its keys through the capture listener, unlike the split diff and history
    // handlers, which use on_key_down.
    if (search_palette) {
        root = std::move(root).capture_key_down(key_listener(
            weak, [](Tesk& v, const ui::KeyDownEvent& e, ui::Window& w, ui::App& a) { v.on_search_key(e, w, a); }));
    }
    // Enables the escape, down, up and enter bindings made for this context. Any phase other than
    // Closed counts, the same test that fills the menu rows below.
    if (menu_phase != MenuPhase::Closed) root = std::move(root).key_context(std::string(kTitleMenuContext));
    if (context_menu) {
        root = std::move(root).on_key_down(key_listener(
            weak, [](Tesk& v, const ui::KeyDownEvent& e, ui::Window& w, ui::App& a) { v.on_name_key(e, w, a); }));
    }

    // 7. The context menu draws last although it is placed early.
    if (context_menu) root = std::move(root).child(render_context_menu(window, app, colors));

    // 8. The other actions.
    root = std::move(root)
               .on_action<OpenFileMenu>(act<OpenFileMenu>(weak, [](Tesk& v, ui::Window&, ui::App&) { v.on_open_file_menu(); }))
               .on_action<OpenViewMenu>(act<OpenViewMenu>(weak, [](Tesk& v, ui::Window&, ui::App&) { v.on_open_view_menu(); }))
               .on_action<CloseMenu>(act<CloseMenu>(weak, [](Tesk& v, ui::Window&, ui::App&) { v.on_close_menu(); }))
               .on_action<MenuNext>(act<MenuNext>(weak, [](Tesk& v, ui::Window&, ui::App&) { v.on_menu_next(); }))
               .on_action<MenuPrevious>(act<MenuPrevious>(weak, [](Tesk& v, ui::Window&, ui::App&) { v.on_menu_previous(); }))
               .on_action<MenuAccept>(
                   act<MenuAccept>(weak, [](Tesk& v, ui::Window& w, ui::App& a) { v.on_menu_accept(w, a); }))
               .on_action<ToggleSidebar>(act<ToggleSidebar>(weak, [](Tesk& v, ui::Window&, ui::App&) { v.on_toggle_sidebar(); }))
               .on_action<Themes>(act<Themes>(weak, [](Tesk& v, ui::Window& w, ui::App& a) { v.on_themes(w, a); }))
               .on_action<Search>(act<Search>(weak, [](Tesk& v, ui::Window& w, ui::App& a) { v.on_search(w, a); }))
               .on_action<ToggleFilters>(
                   act<ToggleFilters>(weak, [](Tesk& v, ui::Window& w, ui::App&) { v.on_toggle_filters(w); }))
               .on_action<OpenRepository>(
                   act<OpenRepository>(weak, [](Tesk& v, ui::Window&, ui::App& a) { v.on_open_repository(a); }))
               .on_action<RefreshRepository>(
                   act<RefreshRepository>(weak, [](Tesk& v, ui::Window&, ui::App& a) { v.on_refresh_repository(a); }));

    // 9. The rows, top to bottom.
    std::vector<menu::MenuItem> rows;
    // The title menu element is built in every phase; while it is closed it receives an empty row
    // list.
    if (menu_phase != MenuPhase::Closed) rows = menu_items(open_menu);
    const std::string projects_label = snapshot ? folder_display_name(snapshot->root) : menu::texts::kOpenProject;
    ui::Element menus = menu::title_menu(colors, menu::TitleMenuState{menu_phase, open_menu, highlighted}, rows,
                                         projects_label, recent_projects, weak);
    root = std::move(root).child(
        title_bar::title_bar(window, colors, std::move(menus), render_update_status(window, app, colors)));
    if (usage.prompt_visible) root = std::move(root).child(render_usage_prompt(window, app, colors));
    if (status.text) root = std::move(root).child(render_git_output(window, app, colors));
    // The flag alone is not enough: render_update_notice may return nothing, and then no row is
    // added.
    if (update_notice_visible) {
        if (auto notice = render_update_notice(window, app, colors)) root = std::move(root).child(std::move(*notice));
    }
    // Either error is enough, and both together still give a single banner.
    if (error_banner || poll_error) root = std::move(root).child(render_error_banner(window, app, colors));
    // The split diff replaces the main row. The same flag picks the key handler above, so keys and
    // visible content stay matched.
    root = std::move(root).child(split_diff ? render_split_diff_frame(window, app, colors)
                                            : render_main_row(window, app, colors));
    // The snapshot test has to come first because operation is read through it. The details sit
    // between the main content and the status bar.
    if (snapshot && snapshot->operation && conflict_details_expanded) {
        root = std::move(root).child(render_conflict_details(window, app, colors));
    }
    root = std::move(root).child(render_status_bar(window, app, colors));
    // Added after all the rows. Its colours come from frame_colors like the rest, so a theme
    // preview recolours the whole window and the palette alike.
    if (search_palette) root = std::move(root).child(render_search_palette(window, app, colors));
    return root;
}

}  // namespace tesk::presentation::app
