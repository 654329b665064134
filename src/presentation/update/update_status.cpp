#include "presentation/app/tesk.hpp"
#include "presentation/update/update_elements.hpp"

namespace tesk::presentation::app {

// The update status and its buttons in the title bar.
ui::Element Tesk::render_update_status(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return update::update_status_bar(update_state, colors, m_self);
}

}  // namespace tesk::presentation::app
