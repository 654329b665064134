#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The banner that says why loading or re-reading the repository failed.
ui::Element Tesk::render_error_banner(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return ui::div().bg(colors.panel).border_b(1).border_color(colors.border);
}

}  // namespace tesk::presentation::app
