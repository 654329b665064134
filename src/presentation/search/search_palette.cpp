// The search palette of the main view: opening it, its keys, accepting a row, the theme preview
// and its drawing over the whole window.

#include <fmt/format.h>

#include "presentation/app/tesk.hpp"
#include "presentation/search/search_model.hpp"
#include "presentation/search/search_texts.hpp"

namespace tesk::presentation::app {

namespace {

using search::SearchMode;
using search::SearchResult;

// A radius far beyond half of the 10 px side makes the square a circle.
ui::Element swatch(ui::Rgba color) { return ui::div().size(ui::px(10)).flex_shrink_0().rounded(9999.0f).bg(color); }

// The click handler keeps the row's index, not the row. It is looked up in the results as they are
// at the click, and accept_search_result ignores an index that is out of range by then.
ui::Element result_row(const SearchResult& row, std::size_t index, bool selected, const theme::Theme& current,
                       const theme::ThemeColors& colors, const ui::WeakEntity<Tesk>& view) {
    auto element = ui::div()
                       .id(ui::ElementId(std::string(search::kResultId), index))
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(0.5))
                       .h(ui::px(30))
                       .flex_shrink_0()
                       .px(ui::rems(0.5))
                       .rounded(ui::rems(0.25))
                       .cursor_pointer()
                       .hover([&](ui::HoverStyle& s) { s.background = colors.hover; })
                       .when(selected, [&](ui::Div&& d) { return std::move(d).bg(colors.hover); })
                       .on_click([view, index](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                           view.update([&](Tesk& v) { v.accept_search_result(w, a, index); });
                       });
    if (row.is_theme()) {
        // The swatches show the colours of the row's own theme, while the text and hover colours
        // come from the theme being drawn.
        const theme::ThemeColors swatches = theme::theme_colors(row.theme);
        // The current theme is marked as such whether it is light or dark, so that test comes
        // first.
        const std::string_view tag = row.theme == current ? search::kCurrent
                                     : row.theme.is_light ? search::kLight
                                                          : search::kDark;
        return std::move(element)
            .child(swatch(swatches.background))
            .child(swatch(swatches.accent))
            .child(swatch(swatches.accents[1]))
            .child(swatch(swatches.accents[3]))
            .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::text(std::string(row.theme.name)).whitespace_nowrap()))
            .child(ui::text(std::string(tag)).text_color(colors.muted_text).whitespace_nowrap());
    }
    // The label takes the free width and, with a minimum of 0, may shrink below its text, which
    // keeps the shortcut at the right edge.
    return std::move(element)
        .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::text(row.item.label).whitespace_nowrap()))
        .child(ui::text(row.item.shortcut).text_color(colors.muted_text).whitespace_nowrap());
}

bool command_key(const ui::Modifiers& m) { return m.control || m.super; }

}  // namespace

// View items come before File items, and that order survives except for the Themes command, which
// is moved to the front.
std::vector<menu::MenuItem> Tesk::search_commands() const {
    std::vector<menu::MenuItem> rows = menu_items(TitleMenuKind::View);
    auto file = menu_items(TitleMenuKind::File);
    rows.insert(rows.end(), file.begin(), file.end());
    return search::order_search_commands(std::move(rows));
}

// Does nothing while a context menu is open. Otherwise it replaces any palette already shown, so
// the query starts empty each time.
void Tesk::open_search(ui::Window& window, search::SearchMode mode) {
    if (context_menu) return;
    close_title_menu();
    window.focus(history_focus);
    SearchPalette palette;
    palette.mode = mode;
    search::match_search_query(palette, search_commands());
    // Has to follow match_search_query, which sets selected to 0. The table index also fits the
    // results only because the empty query has just listed every built-in theme in table order.
    if (mode == SearchMode::Themes) palette.selected = search::builtin_theme_index(theme);
    search_palette = std::move(palette);
    notify();
}

void Tesk::open_search_everywhere(ui::Window& window, ui::App& /*app*/) { open_search(window, SearchMode::SearchEverywhere); }
void Tesk::open_theme_search(ui::Window& window, ui::App& /*app*/) { open_search(window, SearchMode::Themes); }

// While the palette is open it stops each key from propagating, including the keys it does nothing
// with. Branches that change the query set rematch, and the rows are rebuilt once at the end.
void Tesk::on_search_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app) {
    if (!search_palette) return;
    window.stop_propagation();
    // This refers into search_palette, so it dangles after a reset: the escape branch leaves
    // rematch false, and the enter branch returns at once.
    SearchPalette& palette = *search_palette;
    const ui::Keystroke& key = event.keystroke;
    const std::size_t count = palette.results.size();
    bool rematch = false;
    if (key.key == "up") {
        if (count == 0) return;
        // Adding count first keeps the unsigned value from going below zero: with 5 rows and row 0
        // selected, (0 + 5 - 1) % 5 gives 4, the last row. The early return above avoids a modulo
        // by zero.
        palette.selected = (palette.selected + count - 1) % count;
    } else if (key.key == "down") {
        if (count == 0) return;
        palette.selected = (palette.selected + 1) % count;
    } else if (key.key == "enter") {
        // With no results the index check in accept_search_result fails, and the palette stays
        // open.
        accept_search_result(window, app, palette.selected);
        return;
    } else if (key.key == "escape") {
        search_palette.reset();
    } else if (key.key == "backspace" && command_key(key.modifiers)) {
        // Tested before plain backspace, which would otherwise take this key and remove a single
        // character.
        palette.query.clear();
        rematch = true;
    } else if (key.key == "backspace") {
        (void)search::remove_last_scalar(palette.query);
        rematch = true;
    } else if (key.key == "v" && command_key(key.modifiers)) {
        if (auto pasted = app.clipboard().read_text()) {
            (void)search::append_to_query(palette.query, search::pasted_query_text(*pasted));
        }
        rematch = true;
    } else if (!key.modifiers.control && !key.modifiers.super && !key.modifiers.alt) {
        // Prefers the character the key produced and falls back to a one-byte key name. Longer
        // names with no character leave typed empty, so such a key changes nothing. Shift is not
        // excluded above, so capitals get through.
        std::string typed;
        if (key.key_char) {
            typed = *key.key_char;
        } else if (key.key.size() == 1) {
            typed = key.key;
        }
        // Returning here when the query is full also keeps the selected row, which a rematch would
        // set back to the first.
        if (typed.empty() || !search::append_to_query(palette.query, typed)) return;
        rematch = true;
    } else {
        return;
    }
    // The commands are collected again for each change, so the rows follow the enabled flags of
    // that moment.
    if (rematch) search::match_search_query(palette, search_commands());
    notify();
}

// Shared by the enter key and a row click. This is where a chosen theme becomes the view's theme;
// moving through the list only previews it, so closing without accepting leaves the theme as it
// was.
void Tesk::accept_search_result(ui::Window& window, ui::App& app, std::size_t index) {
    if (!search_palette || index >= search_palette->results.size()) return;
    // Moved out first, because the reset below destroys the results that hold the row.
    SearchResult row = std::move(search_palette->results[index]);
    // Closed before the command runs: a reset afterwards would also discard a palette that the
    // command had opened.
    search_palette.reset();
    if (row.is_theme()) {
        theme = row.theme;
        sync_session();
    } else {
        run_menu_command(window, app, row.item.command);
    }
    notify();
}

void Tesk::on_search_outside_click() {
    search_palette.reset();
    notify();
}

// Gives a theme only in Themes mode; a theme row selected in the general search is not previewed.
std::optional<theme::Theme> Tesk::previewed_theme() const {
    if (!search_palette || search_palette->mode != SearchMode::Themes) return std::nullopt;
    // Covers the empty list too: selected is 0 and so is the size.
    if (search_palette->selected >= search_palette->results.size()) return std::nullopt;
    const SearchResult& row = search_palette->results[search_palette->selected];
    if (!row.is_theme()) return std::nullopt;
    return row.theme;
}

ui::Element Tesk::render_search_palette(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    if (!search_palette) return ui::empty();
    const SearchPalette& palette = *search_palette;
    // The handlers outlive this call, so they hold a weak handle to the view rather than this
    // pointer or references to the palette.
    const ui::WeakEntity<Tesk> view = m_self;
    const bool themes = palette.mode == SearchMode::Themes;

    auto query_box = ui::div().bg(colors.background).rounded(ui::rems(0.25)).p(ui::rems(0.5)).mb(ui::rems(0.25));
    if (palette.query.empty()) {
        query_box = std::move(query_box).child(
            ui::text(std::string(themes ? search::kFilterThemes : search::kSearchActions)).text_color(colors.muted_text).truncate());
    } else {
        query_box = std::move(query_box).child(
            ui::text(fmt::format(fmt::runtime(search::kQueryWithCaret), palette.query)).truncate());
    }

    auto panel = ui::div()
                     .id(ui::ElementId(std::string(search::kPanelId)))
                     .w(ui::px(500))
                     .flex_col()
                     .rounded(ui::rems(0.5))
                     .shadow({{ui::black().with_alpha(0.1f), {0, 10}, 15, -3}, {ui::black().with_alpha(0.1f), {0, 4}, 6, -4}})
                     .border(1)
                     .border_color(colors.border)
                     .bg(colors.panel)
                     .p(ui::rems(0.5))
                     .occlude()
                     .child(ui::div()
                                .flex_row()
                                .justify_between()
                                .py(ui::rems(0.25))
                                .px(ui::rems(0.5))
                                .text_color(colors.muted_text)
                                .child(ui::text(std::string(themes ? search::kThemesTitle : search::kSearchEverywhereTitle)))
                                .child(ui::text(std::string(search::kKeyHelp)).whitespace_nowrap()))
                     .child(std::move(query_box));
    // A press of any button outside the panel closes the palette.
    for (const auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle}) {
        panel = std::move(panel).on_mouse_down_out(button, [view](const ui::MouseDownEvent&, ui::Window&, ui::App&) {
            view.update([](Tesk& v) { v.on_search_outside_click(); });
        });
    }
    if (palette.results.empty()) {
        panel = std::move(panel).child(
            ui::div().p(ui::rems(0.5)).text_color(colors.muted_text).child(ui::text(std::string(search::kNoMatches))));
    } else {
        // The rows get the view's applied theme, not the previewed one, so the "current" tag stays
        // in place while the selection moves.
        for (std::size_t i = 0; i < palette.results.size(); ++i)
            panel = std::move(panel).child(result_row(palette.results[i], i, i == palette.selected, theme, colors, view));
    }
    // The backdrop fills its parent and occludes what lies beneath, with the panel centred
    // horizontally and 52 px from the top.
    return ui::div()
        .absolute()
        .inset_0()
        .occlude()
        .bg(ui::rgba(0x00000045))
        .flex_row()
        .justify_center()
        .items_start()
        .pt(ui::px(52))
        .child(std::move(panel));
}

}  // namespace tesk::presentation::app
