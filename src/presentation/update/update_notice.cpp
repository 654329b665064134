#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The update notice row, when the update state has something to say.
std::optional<ui::Element> Tesk::render_update_notice(ui::Window& /*window*/, ui::App& /*app*/,
                                                       const theme::ThemeColors& /*colors*/) {
    return std::nullopt;
}

}  // namespace tesk::presentation::app
