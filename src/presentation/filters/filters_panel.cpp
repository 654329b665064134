/*
 * Builds the filters panel as a tree of elements from values handed in, with a header of buttons,
 * two rows of paired fields, a path field and a hint. Tesk::render_filters_panel gathers the
 * view's editing state into a FieldState and calls filters_panel, which builds the boxes through
 * filter_text_field. Nothing here edits the filter: the click and key callbacks hold a weak handle
 * to the view and forward to its methods, so an edit shows only once the panel is built again.
 */
#include "presentation/filters/filters_panel.hpp"

#include "presentation/app/tesk.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/filters/filter_display.hpp"
#include "presentation/filters/filter_editing.hpp"
#include "presentation/filters/filter_texts.hpp"

namespace tesk::presentation::filters {
namespace {

constexpr float kSelectedAlpha = 0.22f;

// A header button with the pointer cursor and hover of the action buttons. Its label stays on one
// line, so "Loading…" in place of "Apply" never makes the header taller.
ui::Element header_button(std::string_view id, std::string_view label, const theme::ThemeColors& colors,
                          std::function<void(app::Tesk&, ui::App&)> run, const ui::WeakEntity<app::Tesk>& view) {
    // The click comes after this function has returned, so the handler owns a copy of the weak
    // handle and of run instead of pointing at the parameters.
    return elements::action_button(ui::ElementId(id), std::string(label), colors)
        .flex_shrink_0()
        .whitespace_nowrap()
        .on_click([view, run = std::move(run)](const ui::ClickEvent&, ui::Window&, ui::App& app) {
            view.update([&](app::Tesk& v) { run(v, app); });
        });
}

}  // namespace

ui::Div filter_text_field(app::FilterField field, const domain::HistoryFilter& input, const FieldState& state,
                              const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view) {
    // The enum value is the index into kCaptions, so FilterField's values must run from 0 to 4 in
    // the order of that array.
    const auto index = static_cast<std::size_t>(field);
    // focused_field names a field even while the keyboard focus is elsewhere; without has_focus a
    // caret would stay visible in a panel that gets no keys.
    const bool focused = state.has_focus && state.focused_field == field;
    const std::string& text = field_text(input, field);
    // The caret is a character put into a copy of the text, so the filter itself never contains
    // it. With everything selected there is no caret, and the tint below marks the state instead.
    std::string shown = focused && !state.select_all ? text_with_caret(text, state.cursor) : text;

    ui::Rgba background = colors.background;
    if (focused && state.select_all) background = colors.accent.with_alpha(kSelectedAlpha);
    auto box = ui::div()
                   .id(ui::ElementId(kCaptions[index]))
                   .flex_row()
                   .items_center()
                   .h(ui::px(26))
                   .px(ui::rems(0.5f))
                   .border(1)
                   .rounded(ui::rems(0.25f))
                   .border_color(focused ? colors.accent : colors.border)
                   .bg(background)
                   .overflow_hidden()
                   .cursor(ui::CursorStyle::IBeam)
                   .on_click([view, field](const ui::ClickEvent&, ui::Window& window, ui::App&) {
                       view.update([&](app::Tesk& v) { v.on_filter_field_click(field, window); });
                   })
                   .child(ui::text(std::move(shown)).whitespace_nowrap());
    // A minimum width of 0 lets the column become narrower than its text, which is then clipped;
    // otherwise a long value would widen one field of a pair at the other's cost.
    return ui::div()
        .flex_col()
        .min_w(ui::px(0))
        .gap(ui::px(2))
        .child(ui::div().overflow_hidden().text_size(ui::px(11)).text_color(colors.muted_text).child(
            ui::text(std::string(kCaptions[index])).whitespace_nowrap()))
        .child(std::move(box));
}

ui::Element filters_panel(const theme::ThemeColors& colors, const domain::HistoryFilter& input, const FieldState& state,
                          const ui::FocusHandle& focus, bool busy, const ui::WeakEntity<app::Tesk>& view) {
    using app::FilterField;
    // Only the reference text stretches and clips. The buttons do not shrink, so a long reference
    // name is cut off before it can push them out of the header.
    auto header = ui::div()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5f))
                      .child(ui::text(std::string(kTitle)).text_color(colors.muted_text))
                      .child(ui::div().flex_1().min_w(ui::px(0)).overflow_hidden().child(
                          ui::text(reference_display(input.reference)).whitespace_nowrap()))
                      .child(header_button(kResetReferenceId, kAllRefs, colors,
                                           [](app::Tesk& v, ui::App& app) { v.on_filter_reset_reference(app); }, view))
                      .child(header_button(kResetId, kReset, colors,
                                           [](app::Tesk& v, ui::App& app) { v.on_filter_reset_all(app); }, view))
                      .child(header_button(kApplyId, busy ? kApplying : kApply, colors,
                                           [](app::Tesk& v, ui::App& app) { v.apply_filters(app); }, view));
    auto pair = [&](FilterField left, FilterField right) {
        return ui::div()
            .flex_row()
            .gap(ui::rems(0.5f))
            .child(filter_text_field(left, input, state, colors, view).flex_1())
            .child(filter_text_field(right, input, state, colors, view).flex_1());
    };
    // One focus handle and one key handler on the outer box serve all the fields. A box has no
    // focus of its own; which one counts as focused is decided by the FieldState alone.
    return ui::div()
        .flex_col()
        .flex_shrink_0()
        .p(ui::rems(0.5f))
        .gap(ui::rems(0.375f))
        // A rule between the panel and the history below it.
        .border_b(1)
        .border_color(colors.border)
        .track_focus(focus)
        .on_key_down([view](const ui::KeyDownEvent& event, ui::Window& window, ui::App& app) {
            view.update([&](app::Tesk& v) { v.handle_filter_key(event, window, app); });
        })
        .child(std::move(header))
        .child(pair(FilterField::Query, FilterField::Author))
        .child(pair(FilterField::Since, FilterField::Until))
        .child(filter_text_field(FilterField::Path, input, state, colors, view))
        .child(ui::div().text_size(ui::px(11)).text_color(colors.muted_text).child(ui::text(std::string(kHint))));
}

}  // namespace tesk::presentation::filters

namespace tesk::presentation::app {

// The keyboard focus is read from the window on each render instead of being kept in the view. The
// initialiser is positional, so it must follow the member order of FieldState.
ui::Element Tesk::render_filters_panel(ui::Window& window, ui::App& /*app*/, const theme::ThemeColors& colors) {
    const filters::FieldState state{focused_field, filter_cursor, select_all, window.is_focused(filter_focus)};
    return filters::filters_panel(colors, filter_input, state, filter_focus, busy, m_self);
}

}  // namespace tesk::presentation::app
