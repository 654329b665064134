#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The left column of references; filled in with the sidebar.
ui::Element Tesk::render_sidebar(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return ui::div().flex_col().w(ui::px(220)).flex_shrink_0().bg(colors.panel).border_r(1).border_color(colors.border);
}

}  // namespace tesk::presentation::app
