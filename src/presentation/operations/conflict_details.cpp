#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The list of conflicting paths above the status bar.
ui::Element Tesk::render_conflict_details(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return ui::div().flex_col().flex_shrink_0().bg(colors.panel).border_t(1).border_color(colors.border);
}

}  // namespace tesk::presentation::app
