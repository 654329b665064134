/*
 * Builds the clickable rows of the sidebar from names, the applied reference and the snapshot.
 * Both builders start from row_frame, then add colours, text and mouse handlers. The handlers keep
 * copies of the names and a weak handle to the view, through which a click or press reaches the
 * view's own methods. Reference rows are built for a range, whereas remote rows are built for the
 * whole list, since the upstream line makes one of them taller.
 */
#include "presentation/sidebar/reference_rows.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "presentation/app/tesk.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/sidebar/reference_row_state.hpp"
#include "presentation/sidebar/sidebar_texts.hpp"

namespace tesk::presentation::sidebar {
namespace {

// The padding, cursor and hover shared by reference and remote rows.
ui::Div row_frame(ui::ElementId id, const theme::ThemeColors& colors) {
    return ui::div()
        .id(std::move(id))
        .flex_shrink_0()
        .px(ui::rems(0.75f))
        .py(ui::rems(0.25f))
        .cursor_pointer()
        .hover(elements::hover_background(colors.hover));
}

}  // namespace

std::vector<ui::Element> sidebar_reference_rows(std::size_t section, const std::vector<std::string>& names,
                                                std::size_t start, std::size_t end,
                                                const std::optional<std::string>& applied_reference,
                                                const domain::RepositorySnapshot& snapshot,
                                                const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view) {
    // The range may reach past the list: with 10 names, [8, 14) yields rows 8 and 9, and [12, 14)
    // yields none.
    end = std::min(end, names.size());
    std::vector<ui::Element> rows;
    // Must come before the subtraction below: the sizes are unsigned, so start 12 with end 10
    // would wrap round to a huge reserve.
    if (start >= end) return rows;
    rows.reserve(end - start);
    for (std::size_t index = start; index < end; ++index) {
        const std::string& name = names[index];
        // The full name serves as comparison key, element id and click argument; it is moved into
        // the click handler last, after the other two uses.
        std::string full = full_reference_name(section, name);
        const bool selected = reference_row_selected(full, applied_reference);
        const bool current = reference_row_current(section, name, snapshot);
        auto row = row_frame(ui::ElementId(full), colors);
        // A row that is both selected and current takes this branch, which already includes the
        // accent colour, so the mark of the current branch loses nothing but its distinction.
        if (selected) {
            row = std::move(row).bg(colors.title_bar).text_color(colors.accent);
        } else if (current) {
            row = std::move(row).text_color(colors.accent);
        }
        // The handler owns its strings because names belongs to the caller and need not outlive
        // this call. While the view is busy, select_sidebar_reference drops the click.
        row = std::move(row).on_click([view, full = std::move(full)](const ui::ClickEvent&, ui::Window&, ui::App& app) {
            view.update([&](app::Tesk& v) { v.select_sidebar_reference(app, full); });
        });
        if (section == kLocalSection) {
            row = std::move(row).on_mouse_down(
                ui::MouseButton::Right, [view, name](const ui::MouseDownEvent& event, ui::Window& window, ui::App&) {
                    // The menu gets the short name, "main", unlike the click above, which passes
                    // "refs/heads/main".
                    view.update([&](app::Tesk& v) { v.open_branch_menu(window, name, event.position); });
                });
        }
        // The name takes the row's whole width, so it is cut only where the row ends.
        rows.push_back(std::move(row).child(ui::text(name).truncate().flex_1().min_w(ui::px(0))));
    }
    return rows;
}

std::vector<ui::Element> sidebar_remote_rows(const std::vector<std::string>& remote_names,
                                             const domain::RepositorySnapshot& snapshot,
                                             const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view) {
    std::vector<ui::Element> rows;
    rows.reserve(remote_names.size());
    for (const std::string& name : remote_names) {
        // The "remote-" in the id keeps a remote's row apart from the reference rows and section
        // headers, whose ids start with "refs/".
        auto row = row_frame(ui::ElementId(fmt::format(fmt::runtime(kRemoteRowId), name)), colors)
                       .flex_col()
                       .on_mouse_down(ui::MouseButton::Left,
                                      [view, name](const ui::MouseDownEvent& event, ui::Window& window, ui::App&) {
                                          view.update([&](app::Tesk& v) { v.open_remote_menu(window, name, event.position); });
                                      })
                       .child(ui::div().overflow_hidden().child(
                           ui::text(fmt::format(fmt::runtime(kRemoteRowName), name)).whitespace_nowrap()));
        // Without an upstream no remote gets the second line. With ahead 2, behind 1 and branch
        // main it reads "↑ 2  ↓ 1  ·  main".
        if (snapshot.upstream && snapshot.upstream->remote == name) {
            const domain::UpstreamStatus& upstream = *snapshot.upstream;
            row = std::move(row).child(
                ui::div().overflow_hidden().text_color(colors.muted_text).child(
                    ui::text(fmt::format(fmt::runtime(kUpstreamLine), upstream.ahead, upstream.behind, upstream.branch))
                        .whitespace_nowrap()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tesk::presentation::sidebar
