#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The Git output panel under the title bar while the status line has a text.
ui::Element Tesk::render_git_output(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return ui::div().flex_row().items_center().bg(colors.panel);
}

}  // namespace tesk::presentation::app
