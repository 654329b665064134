/*
 * Turns one row of the split state into elements each time it is asked, keeping nothing between
 * calls. split_row decides whether a row spans the full width or has two halves, and whether it is
 * changed or current. It then prepares both texts and hands each half to split_cell, which gets
 * the other side's text as well so that it can highlight the difference.
 */
#include "presentation/split_diff/split_view.hpp"

#include <string>

#include "presentation/split_diff/split_diff_texts.hpp"
#include "presentation/split_diff/split_text.hpp"

namespace tesk::presentation::split_diff {

namespace {

constexpr float kRowHeight = 22;
constexpr float kFullWidthAlpha = 0.55f;
// A changed cell gets the stronger of these two tints when its row starts the change the user is
// on.
constexpr float kCurrentTint = 0.22f;
constexpr float kChangedTint = 0.12f;
constexpr float kHighlightAlpha = 0.32f;

// The old side takes accent 1 and the new side accent 3, so the order of a theme's accents
// matters: in "One Dark" they are 0xD07277 and 0xA1C181.
ui::Rgba side_color(const theme::ThemeColors& colors, Side side) {
    return side == Side::Old ? colors.accents[1] : colors.accents[3];
}

}  // namespace

// Each header takes half the width, so two of them fill the row above the cells. Label and
// revision keep their size, and the path gives way and is truncated. A missing path becomes an
// empty text.
ui::Element split_column_header(ui::Rgba border, ui::Rgba label_color, ui::Rgba revision_color, std::string_view label,
                                std::string_view revision, std::optional<std::string_view> path) {
    return ui::div()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.75))
        .px(ui::rems(0.75))
        .w(ui::percent(50))
        .h_full()
        .border_r(1)
        .border_color(border)
        .child(ui::text(std::string(label)).flex_shrink_0().whitespace_nowrap().text_color(label_color))
        .child(ui::text(std::string(revision))
                   .flex_shrink_0()
                   .whitespace_nowrap()
                   .font_family("Consolas")
                   .text_color(revision_color))
        .child(ui::text(std::string(path.value_or(""))).min_w(ui::px(0)).truncate());
}

ui::Element split_cell(const theme::ThemeColors& colors, Side side, const std::optional<domain::SplitCell>& cell,
                       std::string_view display, std::optional<std::string_view> other, const CellLook& look) {
    // A side without a line still fills its half, which keeps the other cell in its own column.
    if (!cell) {
        return ui::div().w(ui::percent(50)).h_full().border_r(1).border_color(colors.border).bg(colors.title_bar);
    }
    const ui::Rgba tint = side_color(colors, side);
    auto box = ui::div()
                   .flex_row()
                   .w(ui::percent(50))
                   .h_full()
                   .items_center()
                   .min_w(ui::px(0))
                   .overflow_hidden()
                   .border_r(1)
                   .border_color(colors.border);
    // The returned value is dropped and box is used again below, so this relies on the builder
    // calls changing the object in place.
    if (look.changed) std::move(box).bg(tint.with_alpha(look.current ? kCurrentTint : kChangedTint));

    // A context line is passed without its counterpart, so no highlight is worked out for it. The
    // highlight offsets count from the start of the shown text, not of the full line.
    const ShownCellText shown = shown_cell_text(display, look.changed ? other : std::nullopt, look.column_offset);
    auto text = ui::text(std::string(shown.text)).flex_shrink_0();
    if (shown.highlight) {
        std::move(text).highlights({ui::TextHighlight{shown.highlight->start, shown.highlight->end,
                                                      tint.with_alpha(kHighlightAlpha)}});
    }
    std::string_view marker;
    // split_line_text has removed the diff sign from the text, so it is drawn again in a box of
    // its own, which stays put when the columns scroll. Context lines keep an empty box, so their
    // text lines up.
    if (look.changed) marker = side == Side::New ? kAddedMarker : kRemovedMarker;
    std::move(box)
        .child(ui::text(std::to_string(cell->number))
                   .w(ui::px(60))
                   .flex_shrink_0()
                   .text_right()
                   .pr(ui::rems(0.5))
                   .text_color(look.current ? colors.accent : colors.muted_text))
        .child(ui::text(std::string(marker)).w(ui::px(18)).flex_shrink_0().text_color(tint))
        .child(std::move(text));
    if (cell->no_newline) {
        std::move(box).child(ui::text(std::string(kNoNewline))
                                 .flex_shrink_0()
                                 .pl(ui::rems(0.5))
                                 .text_color(colors.muted_text));
    }
    return box;
}

std::optional<ui::Element> split_row(const theme::ThemeColors& colors, const app::SplitDiffState& state,
                                     std::span<const domain::DiffLine> lines, std::size_t index) {
    const auto& rows = state.split.rows;
    if (index >= rows.size()) return std::nullopt;
    // The size check comes first, so a diff without changes has no current row. Only the first row
    // of a change matches, not the rows that follow it.
    const bool current = state.current_change < state.split.change_starts.size() &&
                         state.split.change_starts[state.current_change] == index;
    auto row = ui::div()
                   .flex_row()
                   .w_full()
                   .h(ui::px(kRowHeight))
                   .items_center()
                   .font_family("Consolas")
                   .text_size(ui::px(13))
                   .whitespace_nowrap();
    const domain::SplitRow& split_row = rows[index];
    if (const auto* full = split_row.full_width()) {
        // A line index beyond the given lines draws an empty row instead of reading out of bounds.
        const domain::DiffLine* line = full->line < lines.size() ? &lines[full->line] : nullptr;
        const bool hunk = line && line->kind == domain::DiffLineKind::Hunk;
        return std::move(row)
            .px(ui::rems(0.75))
            .bg(colors.title_bar.with_alpha(kFullWidthAlpha))
            .overflow_hidden()
            .child(ui::text(line ? line->text : std::string())
                       .flex_shrink_0()
                       .text_color(hunk ? colors.accent : colors.muted_text));
    }
    // Dereferenced without a check: a row that is not full width has to be a pair.
    const domain::SplitRow::Pair& pair = *split_row.pair();
    const bool changed = !(pair.old && pair.new_ && pair.old->line == pair.new_->line);
    // These strings own the text that split_cell receives as views, so they must live until both
    // cells are built.
    const std::string old_text = pair.old ? split_line_text(lines, pair.old->line) : std::string();
    const std::string new_text = pair.new_ ? split_line_text(lines, pair.new_->line) : std::string();
    const CellLook look{changed, current, state.column_offset};
    return std::move(row)
        .child(split_cell(colors, Side::Old, pair.old, old_text,
                          pair.new_ ? std::optional<std::string_view>(new_text) : std::nullopt, look))
        .child(split_cell(colors, Side::New, pair.new_, new_text,
                          pair.old ? std::optional<std::string_view>(old_text) : std::nullopt, look));
}

}  // namespace tesk::presentation::split_diff
