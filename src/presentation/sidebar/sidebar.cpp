// The sidebar: the left column of the main row, listing the open repository's references so that
// the history can be filtered by one of them.

#include <fmt/format.h>

#include "presentation/app/tesk.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/scrollbar/scrollbar.hpp"
#include "presentation/sidebar/reference_rows.hpp"
#include "presentation/sidebar/reference_tree.hpp"
#include "presentation/sidebar/repository_labels.hpp"
#include "presentation/sidebar/sidebar_texts.hpp"

namespace tesk::presentation::app {

namespace {

namespace sb = sidebar;

// The fixed rows above the sections: All refs, HEAD, the remotes and the auto-fetch setting.
void add_repository_header(ui::Div& content, const domain::RepositorySnapshot& snapshot,
                           const std::optional<std::string>& applied_reference,
                           const std::optional<AutoFetch>& auto_fetch, const theme::ThemeColors& colors,
                           const ui::WeakEntity<Tesk>& weak) {
    auto all_refs = ui::div()
                        .id(ui::ElementId(sb::kAllRefsId))
                        .flex_shrink_0()
                        .px(ui::rems(0.75f))
                        .py(ui::rems(0.25f))
                        .cursor_pointer()
                        .hover(elements::hover_background(colors.hover))
                        .on_click([weak](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                            weak.update([&](Tesk& v) { v.on_all_refs(app); });
                        })
                        .child(ui::text(std::string(sb::kAllRefs)));
    // No applied reference means the history is not narrowed to one, which is what this row stands
    // for, so it carries the mark then.
    if (!applied_reference) all_refs = std::move(all_refs).bg(colors.title_bar);
    // content belongs to the caller, so each extended div has to be assigned back to it; the rows
    // appear in the order of these assignments.
    content = std::move(content).child(std::move(all_refs));

    content = std::move(content).child(elements::label_row(std::string(sb::kHeadTitle), colors));
    auto head_filter = ui::div()
                           .id(ui::ElementId(sb::kHeadFilterId))
                           .text_color(colors.accent)
                           .cursor_pointer()
                           .on_click([weak](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                               weak.update([&](Tesk& v) { v.on_head_filter(app); });
                           })
                           .child(ui::text(sb::branch_label(snapshot)).truncate());
    // Only the literal "HEAD" marks this row. With main checked out and the filter set to
    // "refs/heads/main", the mark goes to the branch's row and its section header instead.
    if (applied_reference && *applied_reference == sb::kHeadReference) {
        head_filter = std::move(head_filter).bg(colors.title_bar);
    }
    auto head_block = ui::div().flex_col().flex_shrink_0().px(ui::rems(0.75f)).py(ui::rems(0.5f)).child(std::move(head_filter));
    // An unborn branch has no head, so the block then holds the label alone. On a detached HEAD
    // the label shows the first 12 digits and this line the full value.
    if (snapshot.head) {
        head_block = std::move(head_block).child(ui::text(*snapshot.head).truncate().text_color(colors.muted_text));
    }
    content = std::move(content).child(std::move(head_block));

    // Everything below needs at least one remote, the auto-fetch line included: a setting without
    // remotes is not shown. A row that has nothing to do with remotes must be added above this
    // return.
    if (snapshot.remote_names.empty()) return;
    content = std::move(content)
                  .child(elements::label_row(std::string(sb::kRemotesTitle), colors))
                  .children(sb::sidebar_remote_rows(snapshot.remote_names, snapshot, colors, weak));
    if (auto_fetch) {
        // Formatted in two steps: remote origin and 5 minutes give "origin · 5m", then
        // "Auto-fetch: origin · 5m". The first result is passed as an argument, not as a pattern,
        // so braces in a remote's name do no harm.
        const std::string setting = fmt::format(fmt::runtime(sb::kAutoFetchSetting), auto_fetch->remote, auto_fetch->minutes);
        content = std::move(content).child(ui::div()
                                               .flex_shrink_0()
                                               .px(ui::rems(0.75f))
                                               .py(ui::rems(0.25f))
                                               .text_color(colors.accent)
                                               .child(ui::text(fmt::format(fmt::runtime(sb::kAutoFetchLine), setting))));
    }
}

}  // namespace

// Builds the column anew from the view's state on each call, so a handler that changes that state
// has to call notify for the change to show.
ui::Element Tesk::render_sidebar(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    // The click handlers and row callbacks store this handle; being weak, it does not let the
    // elements keep the view alive.
    const ui::WeakEntity<Tesk> weak = m_self;
    // The scroll area is the content column itself: its rows are its direct children, which the
    // framework lays out and paints only while they are in view; each expanded section's
    // reference rows are one run that builds only the rows in view.
    auto content = ui::div()
                       .id(ui::ElementId(sb::kScrollId))
                       .flex_col()
                       .flex_1()
                       .min_h(ui::px(0))
                       .overflow_y_scroll()
                       .track_scroll(sidebar_scroll);
    // Without a repository the message takes the place of all rows, while the title and the scroll
    // frame stay.
    if (!snapshot) {
        content = std::move(content).child(
            ui::div().p(ui::rems(0.75f)).text_color(colors.muted_text).child(ui::text(std::string(sb::kNoRepository))));
    } else {
        // The marks follow applied_filter, not filter_input: select_sidebar_reference writes the
        // input first, and a row is marked only once the filter has been applied.
        add_repository_header(content, *snapshot, applied_filter.reference, auto_fetch, colors, weak);
        // The index selects from both kSections and expanded_sections, so the two arrays must keep
        // the same length and order.
        for (std::size_t section = 0; section < sb::kSections.size(); ++section) {
            content = std::move(content).children(
                sb::reference_tree(section, *snapshot, expanded_sections, applied_filter.reference, colors, weak));
        }
    }

    // The scrollbar is a sibling of the content, not a child, so it does not scroll away with the
    // rows; both share sidebar_scroll, which ties the thumb to the column's position. The zero
    // minimum height lets the frame become shorter than its content, without which the column
    // would grow instead of scrolling.
    auto scroll_frame = ui::div()
                            .flex_col()
                            .flex_1()
                            .min_h(ui::px(0))
                            .relative()
                            .child(std::move(content))
                            .child(scrollbar::scrollbar(ui::ElementId(sb::kThumbId), sidebar_scroll, colors));
    // The width is fixed and may not shrink, so long names are cut and a narrow window takes its
    // space from elsewhere. The title sits outside the scroll frame and stays in place while the
    // rows move.
    return ui::div()
        .flex_col()
        .w(ui::px(220))
        .flex_shrink_0()
        .bg(colors.panel)
        .border_r(1)
        .border_color(colors.border)
        .child(elements::label_row(std::string(sb::kReferencesTitle), colors))
        .child(std::move(scroll_frame));
}

}  // namespace tesk::presentation::app
