/*
 * Draws a patch as a header with two buttons above a body that is either a list of lines or a
 * single message. Tesk::render_diff_pane gathers the view's state and calls diff_pane, which
 * chooses the body from the content. The list then asks diff_line_rows for an index range, and the
 * colours of each row come from diff_row_look. Button clicks return to the view through the weak
 * handle.
 */
#include "presentation/changes/diff_pane.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "presentation/app/tesk.hpp"
#include "presentation/changes/changes_texts.hpp"

namespace tesk::presentation::changes {

namespace {

// Opacity of the backgrounds behind added and removed lines. They reuse the accent of their text,
// so a much higher value would make the text hard to read.
constexpr float kTintAlpha = 0.12f;

ui::Element muted_body(const theme::ThemeColors& colors, std::string text) {
    return ui::text(std::move(text)).p(ui::rems(0.75)).text_color(colors.muted_text);
}

// Returns a Div rather than an Element so that the caller can still chain a text colour and a
// click handler onto it.
ui::Div header_button(ui::ElementId id, std::string_view label, const theme::ThemeColors& colors) {
    return ui::div()
        .id(std::move(id))
        .flex_row()
        .items_center()
        .h_full()
        .px(ui::rems(0.5))
        .flex_shrink_0()
        .cursor_pointer()
        .hover([&](ui::HoverStyle& s) { s.background = colors.hover; })
        .child(ui::text(std::string(label)).whitespace_nowrap());
}

}  // namespace

DiffRowLook diff_row_look(const theme::ThemeColors& colors, domain::DiffLineKind kind) {
    switch (kind) {
        case domain::DiffLineKind::Added:
            return {colors.accents[3], colors.accents[3].with_alpha(kTintAlpha)};
        case domain::DiffLineKind::Removed:
            return {colors.accents[1], colors.accents[1].with_alpha(kTintAlpha)};
        case domain::DiffLineKind::Hunk:
            return {colors.accent, std::nullopt};
        case domain::DiffLineKind::Context:
            return {colors.text, std::nullopt};
        // Both kinds leave the switch for the muted look below, as would a value outside the enum.
        // With no default label, a compiler that warns about unhandled enumerators can point out a
        // newly added kind.
        case domain::DiffLineKind::Header:
        case domain::DiffLineKind::Binary:
            break;
    }
    return {colors.muted_text, std::nullopt};
}

std::vector<ui::Element> diff_line_rows(const theme::ThemeColors& colors, std::span<const domain::DiffLine> lines,
                                        std::size_t start, std::size_t end) {
    std::vector<ui::Element> rows;
    // Clamping keeps the index within the lines: for 10 lines and the range 8 to 12, rows 8 and 9
    // are built. A start at or past the end gives no rows.
    end = std::min(end, lines.size());
    for (std::size_t i = start; i < end; ++i) {
        const DiffRowLook look = diff_row_look(colors, lines[i].kind);
        // The list in diff_pane gets a line count and no row kinds, so the rows need one common
        // height. The text may not shrink, which keeps a long line at full width for horizontal
        // scrolling.
        auto row = ui::div()
                       .flex_row()
                       .items_center()
                       .h(ui::px(20))
                       .px(ui::rems(0.5))
                       .font_family("Consolas")
                       .text_size(ui::px(12))
                       .whitespace_nowrap()
                       .text_color(look.text)
                       .child(ui::text(lines[i].text).flex_shrink_0());
        if (look.background) std::move(row).bg(*look.background);
        rows.push_back(std::move(row));
    }
    return rows;
}

ui::Element diff_pane(const DiffPaneInput& input, const ui::WeakEntity<app::Tesk>& view) {
    const theme::ThemeColors& colors = input.colors;
    // The title takes the space left over and is truncated, while the buttons refuse to shrink and
    // stay readable beside a long path. The title is a format argument, so braces in a file name
    // are shown as they are.
    auto header =
        ui::div()
            .flex_row()
            .items_center()
            .justify_between()
            .h(ui::px(32))
            .flex_shrink_0()
            .px(ui::rems(0.5))
            .bg(colors.panel)
            .child(ui::text(fmt::format(fmt::runtime(kDiffTitle), input.title)).flex_1().min_w(ui::px(0)).truncate())
            .child(header_button(ui::ElementId(std::string(kOpenSplitId)), kOpenSplit, colors)
                       .text_color(colors.accent)
                       .on_click([view](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
                           view.update([&](app::Tesk& v) { v.on_open_split_click(w, app); });
                       }))
            .child(header_button(ui::ElementId(std::string(kCloseDiffId)), kCloseDiff, colors)
                       .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App&) {
                           view.update([](app::Tesk& v) { v.on_close_diff_click(); });
                       }));

    ui::Element body;
    // The null check has to come first, because the branches below dereference the content. A null
    // pointer and DiffEmpty both mean that the patch has not arrived.
    if (!input.content || std::holds_alternative<app::DiffEmpty>(*input.content)) {
        body = muted_body(colors, std::string(kLoadingDiff));
    } else if (const auto* error = std::get_if<app::DiffError>(input.content)) {
        body = muted_body(colors, error->message);
    } else {
        // The other two alternatives are ruled out above, so this std::get cannot throw.
        const auto& lines = std::get<std::vector<domain::DiffLine>>(*input.content);
        // Only file headers (a mode change, a rename without edits) are no textual difference.
        const bool textual = std::ranges::any_of(lines, [](const domain::DiffLine& line) {
            return line.kind != domain::DiffLineKind::Header;
        });
        if (!textual) {
            body = muted_body(colors, std::string(kNoTextualDifferences));
        } else {
            const std::span<const domain::DiffLine> shown(lines);
            // The callback runs after this function has returned, so it holds its own copy of the
            // colours, while the span still refers to the caller's lines. The scroll handle
            // belongs to the caller, so the position is not tied to this one list element.
            auto list = ui::list(ui::ElementId(std::string(kDiffLinesId)), lines.size(),
                                         [colors, shown](std::size_t start, std::size_t end, ui::Window&, ui::App&) {
                                             return diff_line_rows(colors, shown, start, end);
                                         })
                            .flex_1()
                            .min_h(ui::px(0))
                            .w_full()
                            .overflow_x_scroll()
                            .track_scroll(input.list_state);
            // Rows are built by range, so the widest line may lie outside the one in view. Naming
            // it lets the content width follow the whole patch instead of the rows at hand.
            if (input.widest_line) std::move(list).horizontal_sizing_item(*input.widest_line);
            body = std::move(list);
        }
    }
    return ui::div()
        .flex_col()
        .h(ui::percent(46))
        .min_h(ui::px(0))
        .flex_shrink_0()
        .border_t(1)
        .border_color(colors.border)
        .child(std::move(header))
        .child(std::move(body));
}

}  // namespace tesk::presentation::changes

namespace tesk::presentation::app {

ui::Element Tesk::render_diff_pane(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    // A comparison title wins over the path of the selected file. With neither, the title is empty
    // and the header shows just its fixed part.
    const std::string_view title = compare_title ? std::string_view(*compare_title)
                                   : selected_file ? std::string_view(selected_file->path)
                                                   : std::string_view();
    // DiffEmpty becomes null, the form in which DiffPaneInput expresses a loading patch. An error
    // is passed on as content, so its message is shown.
    const DiffContent* content = std::holds_alternative<DiffEmpty>(diff_content) ? nullptr : &diff_content;
    // The input holds references and views into this object and lasts for this call, but the list
    // keeps its span into diff_content afterwards. Replacing diff_content before the frame is laid
    // out would leave that span dangling.
    return changes::diff_pane(changes::DiffPaneInput{colors, title, content, diff_list_state, widest_diff_line()},
                              m_self);
}

}  // namespace tesk::presentation::app
