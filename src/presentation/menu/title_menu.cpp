/*
 * Builds the menu bar and, while a menu is open, its popup, from values passed in by the caller.
 * No menu state is kept here: clicks, hovers and presses outside the popup go to the Tesk
 * handlers, which change the phase, the open menu or the highlight, and the next drawing shows the
 * result. title_menu is the entry point; it places the buttons and fills the popup through
 * menu_rows, which takes each row's frame and behaviour from menu_row and then adds the content.
 */
#include "presentation/menu/title_menu.hpp"

#include "domain/text/utf8.hpp"
#include "presentation/app/display_name.hpp"
#include "presentation/elements/builders.hpp"

namespace tesk::presentation::menu {

namespace {

using app::TitleMenuKind;

// Adds the two lines of a recent project, folder name above path, to a row that menu_row has
// already prepared, and replaces its height of 28 with 46 so that both lines fit.
ui::Element recent_row_content(ui::Div row, const MenuItem& item, const std::filesystem::path& path,
                               const theme::ThemeColors& colors) {
    // The column takes the free width, and its minimum width of zero lets it shrink below the
    // length of its text, so that a long path is truncated instead of widening the row.
    auto lines = ui::div()
                     .flex_col()
                     .flex_1()
                     .min_w(ui::px(0))
                     .child(ui::text(app::folder_display_name(path)).truncate())
                     .child(ui::text(recent_path_text(path)).truncate().text_size(ui::px(12)).text_color(colors.muted_text));
    row = std::move(row).h(ui::px(kRecentRowHeight)).gap(ui::rems(0.5f)).child(std::move(lines));
    // In the Projects menu a recent row is disabled exactly when its repository is open, so the
    // flag doubles as the "current" mark.
    if (!item.enabled) row = std::move(row).child(ui::text(texts::kCurrentProject).text_color(colors.accent));
    return row;
}

}  // namespace

// The x positions depend on the button widths: View starts at 56 + 44 = 100 and Projects at 100 +
// 48 = 148. Changing a width means moving the positions after it, or the popup no longer lines up
// with its button.
float popup_x(TitleMenuKind kind) {
    switch (kind) {
        case TitleMenuKind::File: return kFileX;
        case TitleMenuKind::View: return kViewX;
        case TitleMenuKind::Projects: return kProjectsX;
    }
    return kFileX;
}

std::string recent_path_text(const std::filesystem::path& path) {
    // A path need not be valid UTF-8, so the conversion is lossy: the result is for display and
    // must not be turned back into a path.
    return domain::text::decode_utf8_lossy(path.string());
}

ui::Element menu_button(TitleMenuKind kind, const theme::ThemeColors& colors, const TitleMenuState& state,
                        const ui::WeakEntity<app::Tesk>& view) {
    // Any kind other than File is drawn as View; title_menu calls this with those two only and
    // builds the Projects button itself.
    const bool file = kind == TitleMenuKind::File;
    return ui::div()
        .id(file ? texts::kFile : texts::kView)
        .flex_row()
        .h_full()
        .w(ui::px(file ? kFileWidth : kViewWidth))
        .flex_shrink_0()
        .items_center()
        .justify_center()
        .cursor_pointer()
        .hover(elements::hover_background(colors.hover))
        .when(state.is_open(kind), [&](ui::Div&& d) { return std::move(d).bg(colors.hover); })
        .on_click([view, kind](const ui::ClickEvent&, ui::Window&, ui::App&) {
            view.update([&](app::Tesk& v) { v.on_menu_button_click(kind); });
        })
        .on_hover([view, kind](bool entered, ui::Window&, ui::App&) {
            view.update([&](app::Tesk& v) { v.on_menu_button_hover(kind, entered); });
        })
        .child(ui::text(file ? texts::kFile : texts::kView));
}

// The index is both the element id and the value reported on hover, so it must be the row's
// position in the list that menu_items returns.
ui::Div menu_row(std::uint64_t index, const MenuItem& item, bool highlighted, const theme::ThemeColors& colors,
                 const ui::WeakEntity<app::Tesk>& view) {
    auto row = ui::div()
                   .id(ui::ElementId::integer(index))
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .flex_shrink_0()
                   .h(ui::px(kRowHeight))
                   .px(ui::rems(0.5f))
                   .rounded(ui::rems(0.25f));
    // A disabled row leaves here without hover or click handlers, so the mouse can neither
    // highlight it nor run its command.
    if (!item.enabled) return std::move(row).text_color(colors.muted_text);
    // Copied because the click handler runs after this call, when the item behind the reference
    // may be gone.
    const MenuCommand command = item.command;
    return std::move(row)
        .text_color(colors.text)
        .when(highlighted, [&](ui::Div&& d) { return std::move(d).bg(colors.hover); })
        .hover(elements::hover_background(colors.hover))
        .cursor_pointer()
        .on_hover([view, index](bool entered, ui::Window&, ui::App&) {
            view.update([&](app::Tesk& v) { v.on_menu_item_hover(index, entered); });
        })
        .on_click([view, command](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
            view.update([&](app::Tesk& v) { v.on_menu_item_click(w, a, command); });
        });
}

std::vector<ui::Element> menu_rows(const std::vector<MenuItem>& rows, const TitleMenuState& state,
                                   const std::vector<std::filesystem::path>& recent, const theme::ThemeColors& colors,
                                   const ui::WeakEntity<app::Tesk>& view) {
    std::vector<ui::Element> out;
    out.reserve(rows.size());
    for (std::uint64_t i = 0; i < rows.size(); ++i) {
        const MenuItem& item = rows[i];
        ui::Div row = menu_row(i, item, i == state.highlighted, colors, view);
        // The parameter selects the path, not the row index, which is one higher because of the
        // leading "Open repository" row. A parameter past the end of the list falls through to the
        // plain form.
        if (item.command.tag == MenuCommandTag::OpenRecent && item.command.parameter < recent.size()) {
            out.push_back(recent_row_content(std::move(row), item, recent[item.command.parameter], colors));
            continue;
        }
        out.push_back(std::move(row)
                          .child(ui::text(item.label))
                          .child(ui::div().text_size(ui::px(12)).text_color(colors.muted_text).child(ui::text(item.shortcut))));
    }
    return out;
}

ui::Element title_menu(const theme::ThemeColors& colors, const TitleMenuState& state,
                       const std::vector<MenuItem>& rows, const std::string& projects_label,
                       const std::vector<std::filesystem::path>& recent, const ui::WeakEntity<app::Tesk>& view) {
    const bool projects_open = state.is_open(TitleMenuKind::Projects);
    auto projects = ui::div()
                        .id("projects")
                        .flex_row()
                        .h_full()
                        .items_center()
                        .px(ui::rems(0.75f))
                        .gap(ui::rems(0.5f))
                        .max_w(ui::px(kProjectsMaxWidth))
                        .cursor_pointer()
                        .hover(elements::hover_background(colors.hover))
                        .child(ui::div().min_w(ui::px(0)).child(ui::text(projects_label).truncate()))
                        .child(ui::text(projects_open ? texts::kMenuOpen : texts::kMenuClosed)
                                   .flex_shrink_0()
                                   .text_color(colors.muted_text));
    if (projects_open) {
        projects = std::move(projects).bg(colors.hover);
    } else {
        // Attached only while the Projects menu is not open. When it is open, a press on the
        // button counts as outside the popup and on_title_menu_outside_click closes the menu, so a
        // click handler would toggle it a second time.
        projects = std::move(projects).on_click([view](const ui::ClickEvent&, ui::Window& w, ui::App&) {
            view.update([&](app::Tesk& v) { v.on_projects_click(w); });
        });
    }

    auto bar = ui::div()
                   .flex_row()
                   .h_full()
                   .flex_shrink_0()
                   .child(menu_button(TitleMenuKind::File, colors, state, view))
                   .child(menu_button(TitleMenuKind::View, colors, state, view))
                   .child(std::move(projects));
    // The phase decides, not open_menu: toggle_menu closes by phase alone and leaves open_menu at
    // the last menu.
    if (state.phase == app::MenuPhase::Closed) return bar;

    // Shared by the three mouse buttons; the position is passed on because a press on "File" or
    // "View" is treated differently.
    auto outside = [view](const ui::MouseDownEvent& e, ui::Window&, ui::App&) {
        view.update([&](app::Tesk& v) { v.on_title_menu_outside_click(e.position); });
    };
    auto popup = ui::div()
                     .id("title-menu-popup")
                     .flex_col()
                     .w(ui::px(state.open_menu == TitleMenuKind::Projects ? kProjectsMenuWidth : kMenuWidth))
                     .p(ui::rems(0.25f))
                     .rounded(ui::rems(0.25f))
                     .bg(colors.panel)
                     .border(1)
                     .border_color(colors.border)
                     .occlude()
                     .on_mouse_down_out(ui::MouseButton::Left, outside)
                     .on_mouse_down_out(ui::MouseButton::Right, outside)
                     .on_mouse_down_out(ui::MouseButton::Middle, outside)
                     .children(menu_rows(rows, state, recent, colors, view));
    // The popup is anchored at a fixed point below the bar and drawn deferred, so it takes no room
    // in the bar's row and later content does not cover it.
    return std::move(bar).child(
        ui::deferred(ui::anchored().position(ui::Point{popup_x(state.open_menu), kPopupTop}).child(std::move(popup)))
            .priority(1));
}

}  // namespace tesk::presentation::menu
