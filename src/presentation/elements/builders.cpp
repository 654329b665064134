/*
 * Builds styled elements and hover callbacks as plain values, with no state shared between calls.
 * The element functions return a Div that the caller can go on styling, and the hover functions
 * return closures that hold their colours by value, so a closure does not depend on the theme
 * reference it was made from.
 */
#include "presentation/elements/builders.hpp"

namespace tesk::presentation::elements {

ui::Div action_button(ui::ElementId id, std::string label, const theme::ThemeColors& colors) {
    return ui::div()
        .id(std::move(id))
        .py(ui::rems(0.25f))
        .px(ui::rems(0.5f))
        .rounded(ui::rems(0.25f))
        .cursor_pointer()
        .hover(hover_background(colors.hover))
        .child(ui::text(std::move(label)));
}

ui::Div label_row(std::string text, const theme::ThemeColors& colors) {
    // Without flex_shrink_0 a column short of space could squeeze the row below its 32 px.
    return ui::div()
        .flex_row()
        .items_center()
        .h(ui::px(32))
        .flex_shrink_0()
        .px(ui::rems(0.75f))
        .border_b(1)
        .border_color(colors.border)
        .bg(colors.panel)
        .child(ui::text(std::move(text)));
}

std::vector<ui::Element> monospace_rows(const std::vector<std::string>& texts) {
    std::vector<ui::Element> rows;
    rows.reserve(texts.size());
    for (const auto& line : texts) {
        rows.push_back(ui::div().font_family("Consolas").min_h(ui::px(22)).child(ui::text(line)));
    }
    return rows;
}

HoverFn hover_background(ui::Rgba color) {
    return [color](ui::HoverStyle& style) { style.background = color; };
}

HoverFn hover_underline() {
    return [](ui::HoverStyle& style) { style.underline = true; };
}

HoverFn hover_tint(ui::Rgba color) {
    // The tint is computed once, here, not on each hover.
    return [tint = color.with_alpha(kTintAlpha)](ui::HoverStyle& style) { style.background = tint; };
}

HoverFn title_button_hover(const ui::ElementId& id, ui::Rgba color) {
    // The id alone decides: for "close" the passed colour goes unused.
    if (id == ui::ElementId("close")) {
        return [](ui::HoverStyle& style) {
            style.background = kCloseHoverBackground;
            style.text_color = ui::white();
        };
    }
    return hover_background(color);
}

}  // namespace tesk::presentation::elements
