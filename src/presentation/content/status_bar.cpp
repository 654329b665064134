#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The status bar at the bottom of the window.
ui::Element Tesk::render_status_bar(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .h(ui::px(24))
        .flex_shrink_0()
        .px(ui::rems(0.75f))
        .bg(colors.title_bar)
        .border_t(1)
        .border_color(colors.border)
        .text_size(ui::px(12));
}

}  // namespace tesk::presentation::app
