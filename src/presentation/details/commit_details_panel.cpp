#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The details of the selected commit at the right of the main row; filled in with the panel.
ui::Element Tesk::render_commit_details(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().flex_col().flex_shrink_0();
}

}  // namespace tesk::presentation::app
