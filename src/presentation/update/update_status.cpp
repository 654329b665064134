#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The update status and its buttons in the title bar.
ui::Element Tesk::render_update_status(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().flex_row().items_center().h_full().flex_shrink_0();
}

// Starts an update check; `manual` when the user asked for it.
void Tesk::check_for_updates(ui::App& /*app*/, bool /*manual*/) {}

}  // namespace tesk::presentation::app
