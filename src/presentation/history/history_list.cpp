/*
 * Builds the history pane: a column header above either an empty state or a virtual list of
 * commits. history_list_pane runs on render and stores a HistoryListContext in the list's
 * callback; the list later calls history_list_items with a range of rows, and that builds each one
 * through history_row. The context carries the count, colours and sizes of the render, while
 * commits and graph are read from the view when a row is built. The two can therefore disagree, so
 * history_row checks its index against the live data.
 */
#include "presentation/history/history_list.hpp"

#include <fmt/format.h>

#include <limits>
#include <utility>

#include "presentation/app/tesk.hpp"
#include "presentation/history/graph_paint.hpp"
#include "presentation/history/history_texts.hpp"
#include "presentation/history/key_scroll.hpp"
#include "presentation/scrollbar/scrollbar.hpp"
#include "ui/window.hpp"

namespace tesk::presentation::history {

namespace {

constexpr float kHeaderHeight = 32;
constexpr float kAuthorWidth = 102;
constexpr float kDateWidth = 130;
constexpr float kHashWidth = 88;
constexpr float kChipHeight = 18;
constexpr float kChipMaxWidth = 134;
constexpr float kChipTextSize = 11;
constexpr float kChipTint = 0.14f;
constexpr std::size_t kHashLength = 12;
constexpr std::size_t kChipsShown = 2;

// The five cells share one column layout in the header and in every row.
ui::Div columns() { return ui::div().flex_row().w_full().items_center().px(ui::rems(0.5)).gap(ui::rems(0.5)); }

// A fixed cell keeps its width when the pane gets narrow and clips its text; the subject column,
// the only one that stretches, takes up the difference.
ui::Div fixed_cell(float width) {
    return ui::div().w(ui::px(width)).flex_shrink_0().overflow_hidden().whitespace_nowrap();
}

// The graph caption gets the same column_width as the canvas of each row, since both come from one
// GraphGeometry. With different widths the captions would no longer stand above their columns.
ui::Element header(const theme::ThemeColors& colors, const GraphGeometry& geometry) {
    return columns()
        .h(ui::px(kHeaderHeight))
        .flex_shrink_0()
        .bg(colors.panel)
        .text_color(colors.muted_text)
        .border_b(1)
        .border_color(colors.border)
        .child(ui::div()
                   .w(ui::px(geometry.column_width))
                   .h_full()
                   .flex_shrink_0()
                   .flex()
                   .items_center()
                   // One line even where a single lane leaves the column narrower than the word;
                   // the gap beside it has room for the rest.
                   .whitespace_nowrap()
                   .child(ui::text(std::string(texts::kGraphHeader))))
        .child(ui::div().flex_1().min_w(ui::px(0)).overflow_hidden().whitespace_nowrap().child(
            ui::text(std::string(texts::kSubjectHeader))))
        .child(fixed_cell(kAuthorWidth).child(ui::text(std::string(texts::kAuthorHeader))))
        .child(fixed_cell(kDateWidth).child(ui::text(std::string(texts::kDateHeader))))
        .child(fixed_cell(kHashWidth).child(ui::text(std::string(texts::kHashHeader))));
}

// Loading takes precedence over the other two titles, while the hint depends on repository_open
// alone.
ui::Element empty_state(const HistoryPaneInputs& inputs) {
    const std::string_view title = inputs.busy              ? texts::kLoadingHistory
                                   : !inputs.repository_open ? texts::kNoRepository
                                                             : texts::kNoCommits;
    const std::string_view hint = inputs.repository_open ? texts::kNoReachable : texts::kOpenHint;
    return ui::div()
        .flex_1()
        .flex_col()
        .items_center()
        .justify_center()
        .gap(ui::rems(0.5))
        .px(ui::rems(0.75))
        .child(ui::text(std::string(title)).text_size(ui::px(18)))
        .child(ui::text(std::string(hint)).text_color(inputs.colors.muted_text));
}

// Tag leaves the switch and shares the last return with any value not listed. There is no default
// label, so a compiler can warn when a new kind is left out.
ui::Rgba chip_color(domain::DecorationKind kind, const theme::ThemeColors& colors) {
    switch (kind) {
        case domain::DecorationKind::Head:
            return colors.accent;
        case domain::DecorationKind::LocalBranch:
            return colors.accents[3];
        case domain::DecorationKind::RemoteBranch:
            return colors.accents[4];
        case domain::DecorationKind::Tag:
            break;
    }
    return colors.accents[6];
}

ui::Element subject_cell(const domain::Commit& commit, const domain::Decorations& decorations,
                         const theme::ThemeColors& colors) {
    auto cell = ui::div().flex_row().items_center().gap(ui::rems(0.5)).flex_1().min_w(ui::px(0)).overflow_hidden();
    // Without decorations no strip is added at all, as even an empty one would cost a gap before
    // the subject. The limit of 55 percent keeps room for the subject beside long reference names.
    if (!decorations.empty()) {
        auto strip = ui::div()
                         .flex_row()
                         .items_center()
                         .gap(ui::rems(0.25))
                         .max_w(ui::percent(55))
                         .min_w(ui::px(0))
                         .flex_shrink()
                         .overflow_hidden();
        const std::size_t shown = std::min(decorations.size(), kChipsShown);
        for (std::size_t i = 0; i < shown; ++i) strip = std::move(strip).child(ref_chip(decorations[i], colors));
        // Five decorations show as two chips and a count of 3. fmt::runtime puts off the check of
        // the format string, so a malformed kMoreChips throws here instead of failing the build.
        if (decorations.size() > kChipsShown) {
            strip = std::move(strip).child(
                ui::text(fmt::format(fmt::runtime(texts::kMoreChips), decorations.size() - kChipsShown))
                    .text_size(ui::px(kChipTextSize))
                    .text_color(colors.muted_text)
                    .flex_shrink_0()
                    .whitespace_nowrap());
        }
        cell = std::move(cell).child(std::move(strip));
    }
    const std::string& subject = commit.subject;
    return std::move(cell).child(ui::div().flex_1().min_w(ui::px(0)).overflow_hidden().whitespace_nowrap().child(
        ui::text(subject.empty() ? std::string(texts::kNoSubject) : subject)));
}

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. 0xC3 starts a
// character, while 0xA9 masks to 0x80 and continues one.
bool starts_character(unsigned char byte) { return (byte & 0xC0) != 0x80; }

}  // namespace

bool page_trigger_reached(std::size_t visible_end, std::uint64_t count) {
    const std::uint64_t end = visible_end;
    // The sum is capped at the largest value, because a wrapped sum would be small and look far
    // from the end. With 200 commits loaded, a visible end of 159 reaches 199 and does not
    // trigger; 160 reaches 200 and does. A list of 40 or fewer triggers from the first row.
    const std::uint64_t reach =
        end > std::numeric_limits<std::uint64_t>::max() - kPageTriggerRows ? std::numeric_limits<std::uint64_t>::max()
                                                                            : end + kPageTriggerRows;
    return reach >= count;
}

std::string history_date_text(std::string_view author_date, const RelativeDateContext& dates) {
    if (auto relative = format_relative_commit_date(author_date, dates)) return std::move(*relative);
    // An ISO 8601 text is cut just before its T. If the byte at index 10 continues a character, a
    // cut there would leave half of it behind, so the whole text is returned; so is a text of 10
    // bytes or fewer.
    if (author_date.size() > 10 && starts_character(static_cast<unsigned char>(author_date[10]))) {
        return std::string(author_date.substr(0, 10));
    }
    return std::string(author_date);
}

// The result points into the caller's string and must not outlive it; history_row copies it at
// once.
std::string_view short_commit_id(std::string_view id) { return id.substr(0, std::min(id.size(), kHashLength)); }

// The background is the chip's own colour with its alpha scaled by 0.14, so a colour that is
// already translucent gets a proportionally fainter background. The inner box does the clipping,
// so a long name is cut inside the padding.
ui::Element ref_chip(const domain::Decoration& decoration, const theme::ThemeColors& colors) {
    const ui::Rgba color = chip_color(decoration.kind, colors);
    return ui::div()
        .flex()
        .items_center()
        .h(ui::px(kChipHeight))
        .max_w(ui::px(kChipMaxWidth))
        .min_w(ui::px(0))
        .px(ui::rems(0.25))
        .rounded(ui::rems(0.25))
        .bg(color.with_alpha(color.a * kChipTint))
        .text_color(color)
        .text_size(ui::px(kChipTextSize))
        .child(ui::div().overflow_hidden().whitespace_nowrap().min_w(ui::px(0)).child(ui::text(decoration.text)));
}

std::optional<ui::Element> history_row(const HistoryListContext& context, const RelativeDateContext& dates,
                                       std::size_t index) {
    // The strong handle must stay in scope to the end of the function: view, commits and commit
    // are all references into the entity it keeps alive.
    const auto strong = context.view.upgrade();
    if (!strong) return std::nullopt;
    const app::Tesk& view = strong->get();
    // history_page is tested at both levels, since the next line dereferences it twice.
    if (!view.history_page || !*view.history_page) return std::nullopt;
    const auto& commits = (*view.history_page)->commits;
    if (index >= commits.size() || index >= view.graph.size()) return std::nullopt;
    const domain::Commit& commit = commits[index];
    // The selection is compared by commit id, not by row number, so it stays with its commit when
    // the rows shift. The element id below follows the commit in the same way.
    const bool selected = view.selected_commit && *view.selected_commit == commit.id;
    const theme::ThemeColors& colors = context.colors;

    const ui::WeakEntity<app::Tesk> weak = context.view;
    auto element = columns()
                       .id(ui::ElementId(commit.id))
                       .h(ui::px(kHistoryRowHeight))
                       .cursor_pointer()
                       .when(selected, [&](ui::Div&& d) { return std::move(d).bg(colors.title_bar); })
                       .hover([&](ui::HoverStyle& s) { s.background = colors.hover; })
                       .on_click([weak, id = commit.id](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                           // Both mouse handlers own a copy of the commit id. The commit itself
                           // belongs to the loaded page, which may have been replaced by the time
                           // of the click.
                           weak.update([&](app::Tesk& v) { v.on_commit_row_click(w, a, id); });
                       })
                       .on_mouse_down(ui::MouseButton::Right,
                                      [weak, id = commit.id](const ui::MouseDownEvent& e, ui::Window& w, ui::App& a) {
                                          weak.update([&](app::Tesk& v) { v.open_commit_menu(w, a, id, e.position); });
                                      })
                       .child(graph_row_canvas(view.graph, index, commit.parents.size() >= 2, context.geometry, colors))
                       .child(subject_cell(commit, view.graph.decorations(index), colors))
                       .child(fixed_cell(kAuthorWidth).child(ui::text(commit.author_name)))
                       .child(fixed_cell(kDateWidth).child(ui::text(history_date_text(commit.author_date, dates))))
                       .child(fixed_cell(kHashWidth)
                                  .font_family("Consolas")
                                  .text_size(ui::px(11))
                                  .text_color(colors.muted_text)
                                  .child(ui::text(std::string(short_commit_id(commit.id)))));
    return ui::Element(std::move(element));
}

// Builds the rows from start up to but not including end. The result can be shorter than the
// range, because rows that history_row cannot build are left out.
std::vector<ui::Element> history_list_items(const HistoryListContext& context, std::size_t start, std::size_t end,
                                            ui::Window& window, ui::App& app) {
    // 1. The next page, asked for after this layout pass (never a state change inside it).
    if (page_trigger_reached(end, context.count)) {
        // This runs again on each layout pass near the end, so the view is asked whether it wants
        // an older page before anything is deferred. The deferred call carries the count it was
        // made for, as the loaded list may change before it runs, and it holds the view weakly, as
        // the view may be gone.
        if (const auto strong = context.view.upgrade(); strong && strong->get().older_page_wanted(context.count)) {
            window.defer([weak = context.view, count = context.count](ui::Window&, ui::App& a) {
                weak.update([&](app::Tesk& v) { v.on_history_end_reached(a, count); });
            });
        }
    }
    // 2. One clock read and one zone lookup for every row of the pass.
    const RelativeDateContext dates = make_relative_date_context(app.clock().system_now());
    // 3. The visible rows.
    std::vector<ui::Element> rows;
    // Both values are unsigned, so a range with start past end would wrap to a huge reservation;
    // it reserves nothing instead, and the loop does not run.
    rows.reserve(end > start ? end - start : 0);
    for (std::size_t i = start; i < end; ++i) {
        if (auto row = history_row(context, dates, i)) rows.push_back(std::move(*row));
    }
    return rows;
}

ui::Element history_list_pane(const HistoryPaneInputs& inputs) {
    // Computed once here and given to the header and, through the context, to every row, so that
    // all of them agree on the width of the graph column.
    const GraphGeometry geometry = graph_geometry(inputs.lane_count);
    auto pane = ui::div()
                    .flex_col()
                    .flex_1()
                    .min_w(ui::px(0))
                    .min_h(ui::px(0))
                    .overflow_hidden()
                    .child(header(inputs.colors, geometry));
    // A missing history and a loaded one without commits take the same path; the header stays
    // visible in both.
    if (!inputs.commits || inputs.commits->commits.empty()) return std::move(pane).child(empty_state(inputs));

    const std::uint64_t count = inputs.commits->commits.size();
    // The list calls back after this function has returned, so the context holds its own copies
    // and does not refer to inputs. Its count is the one given to the list, which keeps the page
    // trigger in step with the list's length.
    HistoryListContext context{inputs.view, inputs.colors, geometry, count};
    auto list = ui::list(ui::ElementId(texts::kHistoryListId), count,
                                 [context = std::move(context)](std::size_t start, std::size_t end, ui::Window& w,
                                                                ui::App& a) {
                                     return history_list_items(context, start, end, w, a);
                                 })
                    .track_scroll(inputs.scroll)
                    .w_full()
                    .flex_1()
                    .min_h(ui::px(0));
    // The list and the scrollbar share one scroll handle, which is what ties them together. They
    // sit in a box of their own below the header, so the scrollbar spans the rows and not the
    // captions.
    return std::move(pane).child(ui::div()
                                     .relative()
                                     .flex_col()
                                     .flex_1()
                                     .min_h(ui::px(0))
                                     .child(std::move(list))
                                     .child(scrollbar::scrollbar(ui::ElementId(texts::kHistoryThumbId), inputs.scroll,
                                                                 inputs.colors)));
}

}  // namespace tesk::presentation::history
