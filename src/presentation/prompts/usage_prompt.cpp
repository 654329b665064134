#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The usage-statistics prompt under the title bar.
ui::Element Tesk::render_usage_prompt(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return ui::div().flex_row().items_center().bg(colors.panel).border_b(1).border_color(colors.border);
}

}  // namespace tesk::presentation::app
