#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The filters panel above the history; filled in with the filters.
ui::Element Tesk::render_filters_panel(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().flex_col().flex_shrink_0();
}

}  // namespace tesk::presentation::app
