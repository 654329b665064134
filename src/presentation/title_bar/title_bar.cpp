/*
 * Builds the bar from left to right out of the mark, the menu, an empty stretch, the update status
 * and the caption buttons. Neither the buttons nor the drag areas have click handlers; each is
 * tagged with a window control area instead.
 */
#include "presentation/title_bar/title_bar.hpp"

#include "presentation/elements/builders.hpp"

namespace tesk::presentation::title_bar {

ui::Element caption_button(ui::ElementId id, std::string glyph, ui::WindowControlArea area,
                           const theme::ThemeColors& colors) {
    // Must be made before the chain below, which moves id away.
    auto hover = elements::title_button_hover(id, colors.hover);
    return ui::div()
        .id(std::move(id))
        .flex_row()
        .items_center()
        .justify_center()
        .w(ui::px(kCaptionButtonWidth))
        .h_full()
        .text_size(ui::px(10))
        .occlude()
        .window_control_area(area)
        .hover(std::move(hover))
        .child(ui::text(std::move(glyph)));
}

ui::Element title_bar(ui::Window& window, const theme::ThemeColors& colors, ui::Element title_menu,
                      ui::Element update_status) {
    auto mark = ui::div()
                    .flex_row()
                    .w(ui::px(kMarkWidth))
                    .h_full()
                    .flex_shrink_0()
                    .items_center()
                    .justify_center()
                    .window_control_area(ui::WindowControlArea::Caption)
                    .child(ui::text("Tesk"));
    // Takes all the width left over, which pushes the update status and the buttons to the right
    // edge. The zero minimum lets it shrink away when the menu needs the room.
    auto stretch = ui::div().flex_1().min_w(ui::px(0)).h_full().window_control_area(ui::WindowControlArea::Caption);
    // The icon font is set on the group because caption_button sets none itself, so a button
    // placed elsewhere needs its own. The middle button swaps its glyph when the window is
    // maximized but keeps the Maximize area in both states.
    auto buttons = ui::div()
                       .flex_row()
                       .h_full()
                       .flex_shrink_0()
                       .font_family("Segoe MDL2 Assets")
                       .child(caption_button("minimize", kMinimizeGlyph, ui::WindowControlArea::Minimize, colors))
                       .child(caption_button("maximize", window.is_maximized() ? kRestoreGlyph : kMaximizeGlyph,
                                             ui::WindowControlArea::Maximize, colors))
                       .child(caption_button("close", kCloseGlyph, ui::WindowControlArea::Close, colors));
    return ui::div()
        .flex_row()
        .items_center()
        .h(ui::px(kHeight))
        .flex_shrink_0()
        .bg(colors.title_bar)
        .border_b(1)
        .border_color(colors.border)
        .child(std::move(mark))
        .child(std::move(title_menu))
        .child(std::move(stretch))
        .child(std::move(update_status))
        .child(std::move(buttons));
}

}  // namespace tesk::presentation::title_bar
