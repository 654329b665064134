#include "presentation/app/tesk.hpp"
#include "presentation/update/update_elements.hpp"

namespace tesk::presentation::app {

// The update notice row, when the update state has something to say.
std::optional<ui::Element> Tesk::render_update_notice(ui::Window& /*window*/, ui::App& /*app*/,
                                                       const theme::ThemeColors& colors) {
    return update::update_notice(update_state, colors, m_self);
}

}  // namespace tesk::presentation::app
